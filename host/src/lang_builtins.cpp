// zeros(r, c), ones(r, c), eye(n) and logical(x), registered with the host by name.
#include "lang_builtins.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tessel/host.hpp"

namespace tessel {

namespace {

// The most elements an array may have: plug-ins count extents in int32.
constexpr int64_t kMaxElements = std::numeric_limits<int32_t>::max();

// Shared arity check of the four functions. Zero outputs pass, because a bare call such as eye(3)
// on its own line asks for none and its result still becomes ans; asking for two or more is an
// error.
void check_counts(const char *name, size_t want_in, int n_out, const std::vector<Value> &args)
{
    if (args.size() != want_in) raise("TQRT:runTime:WrongNumberOfInputs", {std::to_string(want_in), name});
    if (n_out > 1) raise("TQRT:runTime:TooManyOutputArguments", {name});
}

// A size input: a real double or logical scalar holding a whole number >= 0.
int64_t size_input(const char *fn, const char *input, const Value &v)
{
    bool numeric = v && (v.cls() == ClassId::Double || v.cls() == ClassId::Logical);
    if (!numeric || v.numel() != 1) raise("Tessel:lang:SizeInput", {fn, input});
    double d = v.scalar();
    // Written as !(d >= 0) so that NaN, which fails every ordered comparison, is rejected too; Inf
    // equals its own floor and is caught by the upper limit instead. Past this check the cast to
    // int64_t is exact.
    if (!(d >= 0) || d != std::floor(d) || d > static_cast<double>(kMaxElements))
        raise("Tessel:lang:SizeInput", {fn, input});
    return static_cast<int64_t>(d);
}

// Bounds r * c by dividing, so callers form the product only once it is known to fit; r is tested
// first to avoid dividing by zero. With r = 46341 the quotient is 46340, so eye(46341) is refused
// while eye(46340) passes.
void check_total(const char *fn, int64_t r, int64_t c)
{
    if (r != 0 && c > kMaxElements / r) raise("Tessel:lang:TooLarge", {fn, std::to_string(r), std::to_string(c)});
}

Value filled(const char *fn, int n_out, const std::vector<Value> &args, double fill)
{
    check_counts(fn, 2, n_out, args);
    int64_t r = size_input(fn, "r", args[0]);
    int64_t c = size_input(fn, "c", args[1]);
    check_total(fn, r, c);
    Value v = make_double(r, c); // zero-filled
    if (fill != 0.0) std::fill_n(v.doubles_mut(), r * c, fill);
    return v;
}

Value identity(int n_out, const std::vector<Value> &args)
{
    check_counts("eye", 1, n_out, args);
    int64_t n = size_input("eye", "n", args[0]);
    check_total("eye", n, n);
    Value v = make_double(n, n); // zero-filled
    double *d = v.doubles_mut();
    // Element (k, k) of a column-major n-by-n array sits at k * n + k: for n = 3 the ones land at
    // 0, 4 and 8.
    for (int64_t k = 0; k < n; ++k) d[k * n + k] = 1.0;
    return v;
}

// Nonzero is true; NaN has no truth value.
Value to_logical(int n_out, const std::vector<Value> &args)
{
    check_counts("logical", 1, n_out, args);
    const Value &x = args[0];
    if (!x) raise("Tessel:lang:LogicalClass", {"none"});
    // A logical input is handed back as it is, with no pass over its elements.
    if (x.cls() == ClassId::Logical) return x;
    if (x.cls() != ClassId::Double) raise("Tessel:lang:LogicalClass", {class_name(x.cls())});
    const double *d = x.doubles();
    // The results are gathered in b first, so a NaN anywhere raises before an output array is
    // made.
    std::vector<bool> b(static_cast<size_t>(x.numel()));
    for (size_t k = 0; k < b.size(); ++k) {
        if (std::isnan(d[k])) raise("Tessel:lang:LogicalNaN");
        b[k] = d[k] != 0;
    }
    return make_logical(x.rows(), x.cols(), b);
}

} // namespace

void register_language_functions(Host &host)
{
    host.register_function("zeros", [](int n_out, const std::vector<Value> &args) {
        return std::vector<Value>{filled("zeros", n_out, args, 0.0)};
    });
    host.register_function("ones", [](int n_out, const std::vector<Value> &args) {
        return std::vector<Value>{filled("ones", n_out, args, 1.0)};
    });
    host.register_function("eye", [](int n_out, const std::vector<Value> &args) {
        return std::vector<Value>{identity(n_out, args)};
    });
    host.register_function("logical", [](int n_out, const std::vector<Value> &args) {
        return std::vector<Value>{to_logical(n_out, args)};
    });
}

} // namespace tessel

// Every deliverable against hostile inputs: each input in turn replaced by a value of
// the wrong class or shape, an empty array, NaN or Inf data, or one infinite entry among
// finite ones. A call must either return or raise an error that names what is wrong; it
// never crashes, hangs or leaks (the sanitizer tree runs this too).
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>

#include "../host/src/graphics.hpp"
#include "harness.hpp"
#include "sim_cases.hpp"
#include "svd.h"
#include "xgesvd.h"

using tessel::Value;

namespace {

using th::kInf;
using th::kNaN;


struct Entry {
    const char *name;
    int n_out;
    std::vector<Value> (*args)();
};

// closedsim with valid data for every mode; the flags pick the mode.
std::vector<Value> closedsim_args(bool openloop, bool isexplicit)
{
    sim::Inputs in = sim::integrator(4);
    sim::set_saturated_law(in, {0.6, 1.2}, 0.5, 100);
    sim::set_mpc(in, 3, 1.0, 0.1, 0.5);
    in["openloop"] = tessel::make_bool(openloop);
    in["isexplicit"] = tessel::make_bool(isexplicit);
    return in.args;
}

std::vector<Value> box2() { return {th::mat_rows({{1, 0}, {0, 1}, {-1, 0}, {0, -1}}), th::col({1, 1, 1, 1})}; }

const Entry kEntries[] = {
    {"posfit", 3, [] { return std::vector<Value>{th::mat_rows({{1, 2}, {3, 4}, {5, 6}}), th::col({1, -1, 2}), th::num(50), th::num(1e-9)}; }},
    {"mixfit", 3, [] { return std::vector<Value>{th::mat_rows({{1, 0}, {0, 1}, {1, 1}}), th::col({1, 2, 0}), th::col({1, -1, 2}), th::num(50), th::num(1e-9)}; }},
    {"regionvoid", 1, [] { auto p = box2(); p.push_back(th::num(1e-9)); p.push_back(th::num(50)); return p; }},
    {"regionseed", 1, [] { auto p = box2(); p.push_back(th::num(1e-9)); p.push_back(th::num(50)); return p; }},
    {"regionsolid", 2, [] { auto p = box2(); p.push_back(th::num(0.5)); p.push_back(th::col({0, 0})); p.push_back(th::num(1e-9)); p.push_back(th::num(50)); p.push_back(th::num(20)); return p; }},
    {"regionprune", 3, [] { auto p = box2(); p.push_back(th::num(1e-4)); p.push_back(th::num(1e-9)); p.push_back(th::num(50)); p.push_back(th::num(2)); return p; }},
    {"regionshadow", 3, [] { return std::vector<Value>{th::mat_rows({{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}}), th::col({1, 1, 1, 1, 1, 1}), th::col({3})}; }},
    {"regiondraw", 1, [] { auto p = box2(); p.push_back(th::mat(1, 3, {1, 0, 0})); p.push_back(th::num(0.5)); return p; }},
    {"closedsim", 6, [] { return closedsim_args(false, false); }},
    {"closedsim", 6, [] { return closedsim_args(false, true); }},
    {"closedsim", 6, [] { return closedsim_args(true, false); }},
};

// Replacements tried for every input.
std::vector<Value> hostile_values(const Value &good)
{
    std::vector<Value> v = {
        tessel::make_char("x"), tessel::make_bool(true), th::mat(0, 0, {}), th::num(kNaN), th::num(kInf),
        th::num(-kInf), th::num(0), th::num(-1), th::mat(2, 3, {1, 2, 3, 4, 5, 6}), th::col({1, kNaN, 3}),
        th::col({kInf, 1, -kInf, 2, 0}), tessel::make_struct({{"a", th::num(1)}}),
    };
    // The right shape with poisoned entries.
    Value nan_copy = tessel::make_double(good.rows(), good.cols(), std::vector<double>(static_cast<size_t>(good.numel()), kNaN));
    v.push_back(nan_copy);
    Value inf_copy = tessel::make_double(good.rows(), good.cols(), std::vector<double>(static_cast<size_t>(good.numel()), kInf));
    v.push_back(inf_copy);
    // One more row or column than the others expect.
    v.push_back(tessel::make_double(good.rows() + 1, good.cols(), std::vector<double>(static_cast<size_t>((good.rows() + 1) * good.cols()), 1.0)));
    return v;
}

// Makes the call; it must return or raise an identifier of this system that has a
// catalogue text, and leave nothing behind either way.
void expect_named_error_or_result(const Entry &e, const std::vector<Value> &args, const std::string &what)
{
    static const std::set<std::string> allowed_prefixes = {"TQRT:runTime:", "RHC:computation:", "Tessel:graphics:"};
    try {
        tessel::Host::instance().call_plugin(e.name, e.n_out, args);
    } catch (const tessel::Error &err) {
        bool known = false;
        for (const auto &p : allowed_prefixes) known = known || err.id().rfind(p, 0) == 0;
        EXPECT_TRUE(known) << what << ": " << err.id();
        EXPECT_TRUE(tessel::catalogue_has(err.id())) << err.id() << " has no catalogue text";
    }
    const tessel::CallStats &st = tessel::Host::instance().last_stats();
    EXPECT_EQ(st.blocks_left, 0) << what;
    EXPECT_EQ(st.refs_left, 0) << what;
}

TEST(HostileInputs, EveryEntryReturnsOrRaisesANamedError)
{
    tessel::register_graphics_functions(tessel::Host::instance());
    for (const Entry &e : kEntries) {
        const std::vector<Value> good = e.args();
        for (size_t k = 0; k < good.size(); ++k) {
            for (const Value &bad : hostile_values(good[k])) {
                std::vector<Value> args = e.args();
                args[k] = bad;
                expect_named_error_or_result(e, args, std::string(e.name) + " input " + std::to_string(k + 1));
            }
        }
    }
}

// Runs body in a forked child that an alarm ends after `seconds`, so a call that never
// returns fails the test at once instead of holding the run until ctest's time-out. The
// child's standard error (shown when the assertion fails) names the case it was in.
#define ASSERT_RETURNS_WITHIN(seconds, body) \
    ASSERT_EXIT((alarm(seconds), (body)(), std::_Exit(0)), ::testing::ExitedWithCode(0), "")

// A matrix or column input holding one infinity among finite entries, at each place in
// turn (and one -Inf), for every deliverable whose work reaches the pseudo-inverse: the
// SVD under it used to loop for ever on such a matrix.
TEST(HostileInputs, SingleInfiniteEntryAmongFiniteOnes)
{
    struct Case {
        const Entry *entry;
        std::vector<Value> args;
        std::string what;
    };
    std::vector<Case> cases;
    for (const Entry &e : kEntries) {
        const std::string name = e.name;
        const std::set<std::string> reach_pinv = {"mixfit", "regionvoid", "regionseed", "regionsolid", "regionprune", "regionshadow"};
        if (reach_pinv.count(name) == 0) continue;
        const std::vector<Value> good = e.args();
        for (size_t k = 0; k < good.size(); ++k) {
            if (good[k].numel() < 2) continue;
            for (int64_t p = 0; p <= good[k].numel(); ++p) {
                std::vector<double> v = good[k].to_vector();
                // Every place +Inf, then the first one -Inf.
                if (p < good[k].numel()) v[static_cast<size_t>(p)] = kInf;
                else v[0] = -kInf;
                std::vector<Value> args = e.args();
                args[k] = tessel::make_double(good[k].rows(), good[k].cols(), v);
                const std::string where = p < good[k].numel() ? "Inf at entry " + std::to_string(p + 1) : "-Inf at entry 1";
                cases.push_back({&e, args, name + " input " + std::to_string(k + 1) + ": " + where});
            }
        }
    }
    std::function<void()> calls_only = [&] {
        for (const Case &c : cases) {
            std::fprintf(stderr, "%s\n", c.what.c_str());
            try {
                tessel::Host::instance().call_plugin(c.entry->name, c.entry->n_out, c.args);
            } catch (const tessel::Error &) {
            }
        }
    };
    ASSERT_RETURNS_WITHIN(60, calls_only);
    for (const Case &c : cases) expect_named_error_or_result(*c.entry, c.args, c.what);
}

// The reproducers of the hang. Each must come back, and with the result that a NaN in
// the same place gives (LAPACK's argument error: NaN factors, a zero pseudo-inverse);
// a row that regionprune keeps carries its entry as given, Inf where the other has NaN.
TEST(HostileInputs, InfiniteEntryIsTreatedAsNaNBeforeTheSvd)
{
    struct Case {
        const char *name;
        int n_out;
        std::function<std::vector<Value>(double)> args; // the bad entry as its argument
    };
    const Case cases[] = {
        {"regionseed", 1, [](double v) { return std::vector<Value>{th::mat_rows({{v, 0, 0}, {0, 0, 1}, {0, 1, 0}}), th::col({1, 1, 1}), th::num(1e-9), th::num(100)}; }},
        {"regionvoid", 1, [](double v) { return std::vector<Value>{th::mat_rows({{-v, 0, 0}, {0, 0, 1}, {0, 1, 0}}), th::col({1, 1, 1}), th::num(1e-9), th::num(100)}; }},
        {"mixfit", 3, [](double v) { return std::vector<Value>{th::col({1, 1, 1}), th::mat_rows({{v, 1, 0}, {0, 0, 1}, {0, 1, 0}}), th::col({1, 1, 1}), th::num(100), th::num(1e-9)}; }},
        {"mixfit", 3, [](double v) { return std::vector<Value>{th::mat(3, 0, {}), th::mat_rows({{v, 0, 0}, {1, 0, 0}, {0, 1, 0}}), th::col({1, 1, 1}), th::num(100), th::num(1e-9)}; }},
        {"regionsolid", 2, [](double v) { return std::vector<Value>{th::mat_rows({{1, 0}, {0, v}, {-1, 0}, {0, -1}}), th::col({1, 1, 1, 1}), th::num(0.5), th::mat(0, 0, {}), th::num(1e-9), th::num(50), th::num(20)}; }},
        {"regionprune", 3, [](double v) { return std::vector<Value>{th::mat_rows({{1, 0}, {0, v}, {-1, 0}, {0, -1}}), th::col({1, 1, 1, 1}), th::num(1e-4), th::num(1e-9), th::num(50), th::num(2)}; }},
    };
    std::function<void()> calls_only = [&] {
        for (const Case &c : cases) {
            std::fprintf(stderr, "%s\n", c.name);
            tessel::Host::instance().call_plugin(c.name, c.n_out, c.args(kInf));
        }
        // From finite input: an eliminated row overflows to Inf before the pruning.
        std::fprintf(stderr, "regionshadow\n");
        tessel::Host::instance().call_plugin("regionshadow", 3, {th::mat_rows({{1e-8, 1e301, 0, 0}, {-1, 0, 1, 0}, {-1, 0, 0, 1}, {0, 1, 0, 0}, {0, 0, 1, 0}}), th::col({1, 1, 1, 1, 1}), th::col({1})});
    };
    ASSERT_RETURNS_WITHIN(60, calls_only);
    for (const Case &c : cases) {
        const std::vector<Value> inf = th::call(c.name, c.n_out, c.args(kInf));
        const std::vector<Value> nan = th::call(c.name, c.n_out, c.args(kNaN));
        ASSERT_EQ(inf.size(), nan.size()) << c.name;
        for (size_t j = 0; j < inf.size(); ++j) {
            const std::vector<double> a = th::vec(inf[j]), b = th::vec(nan[j]);
            EXPECT_EQ(inf[j].rows(), nan[j].rows()) << c.name << " output " << j + 1;
            ASSERT_EQ(a.size(), b.size()) << c.name << " output " << j + 1;
            for (size_t i = 0; i < a.size(); ++i) {
                EXPECT_TRUE(a[i] == b[i] || (!std::isfinite(a[i]) && std::isnan(b[i])))
                    << c.name << " output " << j + 1 << " entry " << i + 1 << ": " << a[i] << " vs " << b[i];
            }
        }
    }
    const std::vector<Value> shadow = th::call("regionshadow", 3, {th::mat_rows({{1e-8, 1e301, 0, 0}, {-1, 0, 1, 0}, {-1, 0, 0, 1}, {0, 1, 0, 0}, {0, 0, 1, 0}}), th::col({1, 1, 1, 1, 1}), th::col({1})});
    ASSERT_EQ(shadow.size(), 3u);
    EXPECT_EQ(shadow[0].cols(), 3);
    EXPECT_EQ(shadow[2].scalar(), 0.0);
}

// Both SVD roads take a matrix with one infinite entry as LAPACK takes a NaN: an
// argument error, every factor entry NaN, and svd's argument unchanged.
TEST(HostileInputs, BothSvdRoadsRefuseANonFiniteEntry)
{
    const double bad_entries[] = {kInf, -kInf, kNaN};
    std::function<void()> both_roads = [&] {
        for (double bad : bad_entries) {
            th::in_frame([&] {
                const std::vector<double> a = {1, 2, 0, bad, 1, 1};
                th::Borrowed A(3, 2, a);
                tqxArray_real_T *U = nullptr, *S = nullptr, *V = nullptr, *W = nullptr, *s = nullptr;
                th::record(&U, 2, 0, 0, {});
                th::record(&S, 2, 0, 0, {});
                th::record(&V, 2, 0, 0, {});
                th::record(&W, 2, 3, 2, a);
                th::record(&s, 1, 0, 0, {});
                svd(&A, U, S, V);
                for (double v : th::elems(U)) EXPECT_TRUE(std::isnan(v)) << "svd U, bad entry " << bad;
                for (double v : th::elems(V)) EXPECT_TRUE(std::isnan(v)) << "svd V, bad entry " << bad;
                th::expect_same_bits({th::elems(S)[1], th::elems(S)[2]}, {0.0, 0.0}, "S off the diagonal");
                EXPECT_TRUE(std::isnan(S->data[0]) && std::isnan(S->data[3]));
                th::expect_same_bits(A.d, a, "svd's argument");
                int32_t info = 0;
                xgesvd(W, U, s, V, &info);
                EXPECT_LT(info, 0);
                for (double v : th::elems(U)) EXPECT_TRUE(std::isnan(v)) << "xgesvd U, bad entry " << bad;
                for (double v : th::elems(s)) EXPECT_TRUE(std::isnan(v)) << "xgesvd s, bad entry " << bad;
                for (double v : th::elems(V)) EXPECT_TRUE(std::isnan(v)) << "xgesvd V, bad entry " << bad;
                TQX_FREE(&s);
                TQX_FREE(&W);
                TQX_FREE(&V);
                TQX_FREE(&S);
                TQX_FREE(&U);
            });
        }
    };
    ASSERT_RETURNS_WITHIN(60, both_roads);
    both_roads();
}

} // namespace

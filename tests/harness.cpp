// Test support: values, plug-in calls through the host, and leak checks.
#include "harness.hpp"

#include <cstring>

#include "frame.h"


namespace th {

Value mat(int64_t rows, int64_t cols, const std::vector<double> &colmajor)
{
    return tessel::make_double(rows, cols, colmajor);
}

// The column count comes from the first row, so no later row may be shorter; no rows give a 0-by-0
// value. Entries are stored by column: {{1, 2}, {3, 4}} becomes 1, 3, 2, 4.
Value mat_rows(const std::vector<std::vector<double>> &rows)
{
    const int64_t r = static_cast<int64_t>(rows.size());
    const int64_t c = r == 0 ? 0 : static_cast<int64_t>(rows[0].size());
    std::vector<double> v(static_cast<size_t>(r * c));
    for (int64_t i = 0; i < r; ++i)
        for (int64_t j = 0; j < c; ++j) v[static_cast<size_t>(i + j * r)] = rows[static_cast<size_t>(i)][static_cast<size_t>(j)];
    return mat(r, c, v);
}

Value col(const std::vector<double> &v) { return tessel::make_column(v); }
Value num(double v) { return tessel::make_scalar(v); }
// A failed EXPECT doesn't stop the function, so the return tests class and count again before
// reading the element; a mismatch gives false.
bool flag(const Value &v)
{
    EXPECT_EQ(tessel::ClassId::Logical, v.cls());
    EXPECT_EQ(1, v.numel());
    return v.cls() == tessel::ClassId::Logical && v.numel() == 1 && v.logicals()[0];
}

std::vector<double> vec(const Value &v) { return v.to_vector(); }

// Reads the statistics of the host's latest call, so it must run before another call replaces
// them.
static void expect_clean(const std::string &what)
{
    const tessel::CallStats &st = tessel::Host::instance().last_stats();
    EXPECT_EQ(st.blocks_left, 0) << what << " left allocator blocks behind";
    EXPECT_EQ(st.refs_left, 0) << what << " left array references behind";
}

// An error becomes a test failure and the result stays empty, so check its size before indexing.
// The leak check runs on both paths.
std::vector<Value> call(const std::string &name, int n_out, const std::vector<Value> &args)
{
    std::vector<Value> out;
    try {
        out = tessel::Host::instance().call_plugin(name, n_out, args);
    } catch (const tessel::Error &e) {
        ADD_FAILURE() << name << " raised " << e.id() << ": " << e.what();
    }
    expect_clean(name);
    return out;
}

// For calls expected to fail: the error is returned only after the leak check, so cleanup on the
// error path is tested too. Without an error, the test fails and the id is "none".
tessel::Error call_error(const std::string &name, int n_out, const std::vector<Value> &args)
{
    try {
        tessel::Host::instance().call_plugin(name, n_out, args);
    } catch (const tessel::Error &e) {
        expect_clean(name);
        return e;
    }
    ADD_FAILURE() << name << " did not raise";
    return tessel::Error("none", "no error");
}

// Makes allocation 1, 2, 3, ... fail in turn, each in a fresh call. A call that needs three
// allocations ends the loop at n = 4, where the failure point is never reached.
void expect_clean_unwinding(const std::string &name, int n_out, const std::vector<Value> &args)
{
    tessel::Host &h = tessel::Host::instance();
    for (int64_t n = 1; n < 1000000; ++n) {
        h.fail_allocation_at(n);
        std::string id = "none";
        try {
            h.call_plugin(name, n_out, args);
        } catch (const tessel::Error &e) {
            id = e.id();
        }
        // Comes before the break so that the final, complete run is checked for leaks as well.
        expect_clean(name + " failing allocation " + std::to_string(n));
        // Fewer allocations than n: the call ran to its end (or its own error).
        if (h.last_stats().allocations < n) break;
        EXPECT_EQ(id, "TQRT:runTime:OutOfMemory") << "at allocation " << n;
    }
    // The host instance is shared, so the last n must not stay set for later calls.
    h.fail_allocation_at(0);
}

void in_call(const std::function<void()> &body)
{
    tessel::Host::instance().run_in_call(&root_tls, body);
    expect_clean("internal call");
}

// Enter and leave both run inside in_call, so its leak check comes after the frame is closed.
void in_frame(const std::function<void()> &body)
{
    in_call([&] {
        tqrtHeapReferenceStackEnterFcnKv1(root_tls);
        body();
        tqrtHeapReferenceStackLeaveFcnKv1(root_tls);
    });
}

// Values are copied in storage order, column by column; v must not hold more than rows * cols
// entries.
void record(tqxArray_real_T **pp, int nd, int32_t rows, int32_t cols, const std::vector<double> &v)
{
    TQX_INIT(pp, nd);
    tqx_resize(*pp, rows, cols);
    for (size_t i = 0; i < v.size(); i++) (*pp)->data[i] = v[i];
}

std::vector<double> elems(const tqxArray_real_T *X)
{
    const int32_t n = tqx_numel(X->size, X->ndims);
    return std::vector<double>(X->data, X->data + n);
}

std::vector<int32_t> ielems(const tqxArray_int32_T *X)
{
    const int32_t n = tqx_numel(X->size, X->ndims);
    return std::vector<int32_t>(X->data, X->data + n);
}

// Comparing bytes tells -0.0 from +0.0 and accepts a NaN only with the same payload. A size
// mismatch leaves just this helper; the calling test goes on.
void expect_same_bits(const std::vector<double> &got, const std::vector<double> &want, const std::string &what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); i++) {
        EXPECT_EQ(0, std::memcmp(&got[i], &want[i], sizeof(double)))
            << what << ": entry " << i << " is " << got[i] << ", want " << want[i];
    }
}

// The tolerance is absolute, and a NaN entry fails even where NaN is wanted.
void expect_near(const std::vector<double> &got, const std::vector<double> &want, double tol, const std::string &what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], tol) << what << " entry " << i;
}

} // namespace th

// Test support: build values, call plug-ins through the host, and check that every
// call leaves no allocator block and no array reference behind.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "tessel/host.hpp"
#include "tqxArray.h"

namespace th {

using tessel::Value;

inline const double kNaN = std::numeric_limits<double>::quiet_NaN();
inline const double kInf = std::numeric_limits<double>::infinity();

Value mat(int64_t rows, int64_t cols, const std::vector<double> &colmajor);
// Row-major convenience: mat_rows({{1, 2}, {3, 4}}).
Value mat_rows(const std::vector<std::vector<double>> &rows);
Value col(const std::vector<double> &v);
Value num(double v);
std::vector<double> vec(const Value &v);
// The value of a logical scalar; fails the test for any other value.
bool flag(const Value &v);

// Calls a plug-in (or host function) through the host. Fails the test when the call
// raises, or leaves a block or a reference behind.
std::vector<Value> call(const std::string &name, int n_out, const std::vector<Value> &args);
// Expects the call to raise; returns the error. Fails the test on a leak.
tessel::Error call_error(const std::string &name, int n_out, const std::vector<Value> &args);
// Fails allocation N = 1, 2, ... of the call until it succeeds: each failure must be
// the host's out-of-memory error and leave nothing behind.
void expect_clean_unwinding(const std::string &name, int n_out, const std::vector<Value> &args);
// Runs body as a plug-in call's body (root_tls set) for unit tests of internal
// routines; fails the test on a leak. Errors propagate as tessel::Error.
void in_call(const std::function<void()> &body);
// in_call with a heap-reference frame of its own around body, for bodies that make
// records with record(): they must free them (TQX_FREE) before they return.
void in_frame(const std::function<void()> &body);

// *pp becomes a double record of nd extents (rows-by-cols; rows*cols for nd 1) holding
// v in column order, registered on the current heap-reference frame under pp, so that
// an error raised later frees it. Inside in_call only.
void record(tqxArray_real_T **pp, int nd, int32_t rows, int32_t cols, const std::vector<double> &v);
// The elements of a record, numel of them.
std::vector<double> elems(const tqxArray_real_T *X);
// The elements of an int32 record, numel of them.
std::vector<int32_t> ielems(const tqxArray_int32_T *X);
// Fails unless got and want hold the same doubles bit for bit (sign of zero, NaN).
void expect_same_bits(const std::vector<double> &got, const std::vector<double> &want,
                      const std::string &what = "");
// Fails unless got and want have the same length and agree entry by entry within tol.
void expect_near(const std::vector<double> &got, const std::vector<double> &want, double tol,
                 const std::string &what = "");

// A record borrowing a vector's elements, as the entry layer wraps a host input:
// owns_data false, capacity the element count. &b gives the record.
struct Borrowed {
    std::vector<double> d;
    int32_t sz[2];
    tqxArray_real_T rec;
    Borrowed(int32_t rows, int32_t cols, std::vector<double> v) : d(std::move(v)), sz{rows, cols}
    {
        rec = {d.data(), sz, rows * cols, 2, false};
    }
    explicit Borrowed(std::vector<double> v) : d(std::move(v)), sz{static_cast<int32_t>(d.size()), 1}
    {
        rec = {d.data(), sz, sz[0], 1, false};
    }
    Borrowed(const Borrowed &) = delete;
    tqxArray_real_T *operator&() { return &rec; }
};

} // namespace th

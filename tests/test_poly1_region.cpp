// regionvoid, regionseed and regionsolid through the host: worked cases, agreement
// with the partial solver, the in/out start point, size errors and clean unwinding.
#include "harness.hpp"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "regionvoid.h"

using th::col;
using th::flag;
using th::mat;
using th::mat_rows;
using th::num;
using th::Value;

namespace {

using th::kInf;

// The unit square 0 <= x1, x2 <= 1.
Value square_A() { return mat_rows({{1, 0}, {0, 1}, {-1, 0}, {0, -1}}); }
Value square_b() { return col({1, 1, 0, 0}); }

} // namespace

TEST(Poly1Regionvoid, WorkedCases)
{
    struct Case {
        const char *what;
        Value A, b;
        double zerotol, maxiter;
        bool empty;
    } cases[] = {
        {"no rows", mat(0, 2, {}), col({}), 1e-9, 100, false},
        {"no rows, maxiter 0", mat(0, 3, {}), col({}), 0, 0, false},
        {"x <= 1, x >= 2", mat_rows({{1}, {-1}}), col({1, -2}), 1e-9, 100, true},
        {"1 <= x <= 2", mat_rows({{1}, {-1}}), col({2, -1}), 1e-9, 100, false},
        {"the single point x = 1", mat_rows({{1}, {-1}}), col({1, -1}), 1e-9, 100, false},
        {"no columns, 0 <= (1, 2)", mat(2, 0, {}), col({1, 2}), 1e-9, 100, false},
        {"no columns, 0 <= -1", mat(2, 0, {}), col({1, -1}), 1e-9, 100, true},
        // The residual norm 0.25 equals zerotol: the test is strict, so not empty.
        {"residual norm at zerotol", mat(1, 0, {}), col({-0.25}), 0.25, 100, false},
        {"residual norm just above zerotol", mat(1, 0, {}), col({-0.25}), 0.24999999999999997, 100, true},
        // maxiter 0: the slack stays 0, so the answer is whether b lies farther than
        // zerotol from the range of A, even for a polyhedron that is not empty.
        {"maxiter 0, b off the range", mat_rows({{1}, {-1}}), col({1, 1}), 1e-9, 0, true},
        {"maxiter 0, b in the range", mat_rows({{1}, {-1}}), col({1, -1}), 1e-9, 0, false},
        {"unit square", square_A(), square_b(), 1e-9, 100, false},
        // Empty by 1e-7: empty at zerotol 1e-9, not at 1e-6.
        {"gap 1e-7, zerotol 1e-9", mat_rows({{1}, {-1}}), col({0, -1e-7}), 1e-9, 100, true},
        {"gap 1e-7, zerotol 1e-6", mat_rows({{1}, {-1}}), col({0, -1e-7}), 1e-6, 1000, false},
        // A NaN threshold compares false: not empty.
        {"NaN zerotol", mat_rows({{1}, {-1}}), col({1, -2}), std::nan(""), 100, false},
    };
    for (const Case &c : cases) {
        auto out = th::call("regionvoid", 1, {c.A, c.b, num(c.zerotol), num(c.maxiter)});
        ASSERT_EQ(1u, out.size()) << c.what;
        EXPECT_EQ(c.empty, flag(out[0])) << c.what;
    }
}

// The test's internal form also tells whether its answer stands, for the callers that take
// an uncertified "empty" as undecided; its answer is always regionvoid's. maxiter 0 stops
// every solve at once: -1 <= x <= 1 then reads as empty, undecided.
TEST(Poly1Regionvoid, TheInternalFormTellsWhetherItDecided)
{
    struct Case {
        const char *what;
        int32_t rows, cols;
        std::vector<double> A, b;
        double maxiter;
        bool empty, decided;
    };
    const Case cases[] = {
        {"no rows", 0, 1, {}, {}, 0, false, true},
        {"x <= 1, x >= 2", 2, 1, {1, -1}, {1, -2}, 100, true, true},
        {"1 <= x <= 2", 2, 1, {1, -1}, {2, -1}, 100, false, true},
        // No solve ran: the residual is b itself, no certificate.
        {"-1 <= x <= 1, maxiter 0", 2, 1, {1, -1}, {1, 1}, 0, true, false},
        {"x = 1, maxiter 0", 2, 1, {1, -1}, {1, -1}, 0, false, true},
        {"-1 <= x <= 1, maxiter 1", 2, 1, {1, -1}, {1, 1}, 1, false, true},
        {"no columns, b = (1, -1)", 2, 0, {}, {1, -1}, 100, true, true},
    };
    for (const Case &c : cases) {
        th::in_call([&] {
            th::Borrowed A(c.rows, c.cols, c.A), b(c.b);
            boolean_T decided = !c.decided;
            EXPECT_EQ(regionvoid_test(&A, &b, 1e-9, c.maxiter, &decided), c.empty) << c.what;
            EXPECT_EQ(decided, c.decided) << c.what;
            EXPECT_EQ(regionvoid(&A, &b, 1e-9, c.maxiter), c.empty) << c.what;
        });
    }
}

// regionshadow runs the same test with its tolerance fixed at 1e-6: a gap of 1e-7 between
// x1 <= 0 and x1 >= 1e-7 is not seen, one of 1e-5 is.
TEST(Poly1Regionvoid, InsideRegionshadowTheToleranceIsFixed)
{
    Value A = mat_rows({{1, 0}, {-1, 0}, {0, 1}, {0, -1}});
    for (double gap : {1e-7, 1e-5}) {
        auto out = th::call("regionshadow", 3, {A, col({0, -gap, 1, 1}), col({2})});
        ASSERT_EQ(3u, out.size());
        EXPECT_EQ(gap > 1e-6 ? 1.0 : 0.0, out[2].scalar()) << "gap " << gap;
    }
}

TEST(Poly1Regionseed, WorkedCases)
{
    // 1 <= x <= 2: a point of [1, 2].
    auto in = th::call("regionseed", 1, {mat_rows({{1}, {-1}}), col({2, -1}), num(1e-9), num(100)});
    ASSERT_EQ(1u, in.size());
    ASSERT_EQ(1, in[0].rows());
    EXPECT_EQ(1, in[0].cols());
    EXPECT_GE(in[0].scalar(), 1.0 - 1e-12);
    EXPECT_LE(in[0].scalar(), 2.0 + 1e-12);

    // The empty x <= 1, x >= 2: the least-squares compromise 1.5, with no sign.
    auto mid = th::call("regionseed", 1, {mat_rows({{1}, {-1}}), col({1, -2}), num(1e-9), num(100)});
    EXPECT_NEAR(1.5, mid[0].scalar(), 1e-12);

    // No rows: n zeros. No columns: an empty point.
    auto zeros = th::call("regionseed", 1, {mat(0, 3, {}), col({}), num(1e-9), num(100)});
    EXPECT_EQ(3, zeros[0].rows());
    EXPECT_EQ(1, zeros[0].cols());
    th::expect_same_bits(th::vec(zeros[0]), {0, 0, 0});
    auto none = th::call("regionseed", 1, {mat(2, 0, {}), col({1, 2}), num(1e-9), num(100)});
    EXPECT_EQ(0, none[0].numel());

    // maxiter 0: the slack stays 0 and x = pinv(A) b: here the least-squares solution
    // of x = 1, x = -1, y = 3, that is (0, 3).
    auto ls = th::call("regionseed", 1,
                       {mat_rows({{1, 0}, {-1, 0}, {0, 1}}), col({1, 1, 3}), num(1e-9), num(0)});
    std::vector<double> x = th::vec(ls[0]);
    ASSERT_EQ(2u, x.size());
    EXPECT_NEAR(0.0, x[0], 1e-15);
    EXPECT_NEAR(3.0, x[1], 1e-14);
}

// The interior point is the free block of the partial solver with the identity as the
// non-negative block, bit for bit.
TEST(Poly1Regionseed, IsTheFreeBlockOfMixfit)
{
    std::vector<std::vector<std::vector<double>>> As = {
        {{1, 0}, {0, 1}, {-1, 0}, {0, -1}},
        {{1, 2}, {-3, 1}, {0.5, -4}, {2, 2}, {-1, -1}},
        {{1, 1, 1}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {1, -2, 0.25}},
    };
    std::vector<std::vector<double>> bs = {{1, 1, 0, 0}, {3, 1, 2, -0.5, 0.7}, {1, 0, 0, 0, 0.3}};
    for (size_t t = 0; t < As.size(); t++) {
        Value A = mat_rows(As[t]);
        Value b = col(bs[t]);
        const int64_t m = A.rows();
        std::vector<double> I(static_cast<size_t>(m * m), 0.0);
        for (int64_t i = 0; i < m; i++) I[static_cast<size_t>(i + i * m)] = 1.0;
        for (double maxiter : {0.0, 2.0, 100.0}) {
            auto seed = th::call("regionseed", 1, {A, b, num(1e-9), num(maxiter)});
            auto mix = th::call("mixfit", 2, {mat(m, m, I), A, b, num(maxiter), num(1e-9)});
            ASSERT_EQ(2u, mix.size());
            th::expect_same_bits(th::vec(seed[0]), th::vec(mix[1]));
        }
    }
}

TEST(Poly1Regionsolid, WorkedCases)
{
    const double tol = 1e-9, itn = 100, itb = 50;
    Value seg_A = mat_rows({{1}, {-1}});
    Value seg_b = col({1, 1});
    struct Case {
        const char *what;
        Value A, b;
        double radius;
        Value x0;
        double maxiterBS;
        bool full;
        std::vector<double> x; // checked exactly when not empty
    } cases[] = {
        // x0 deep enough inside: no bisection, x = x0.
        {"-1 <= x <= 1, radius 0.5", seg_A, seg_b, 0.5, col({0}), itb, true, {0}},
        // Bisection from lo = 1, hi = 3: mid 2 and 1.5 fail, hi drops below 2.
        {"-1 <= x <= 1, radius 2", seg_A, seg_b, 2, col({0}), itb, false, {}},
        // Two nearly active faces, d = (1, 1), t = 1, estimate 0.25 at (0.25, 0.25).
        {"square from a corner, radius 0.25", square_A(), square_b(), 0.25, col({0, 0}), itb, true,
         {0.5, 0.5}},
        // Estimate 0.25 < 0.3: bisection, mid 0.65 fails, 0.325 fits.
        {"square from a corner, radius 0.3", square_A(), square_b(), 0.3, col({0, 0}), itb, true, {}},
        {"square from a corner, radius 0.6", square_A(), square_b(), 0.6, col({0, 0}), itb, false, {}},
        // A segment in the plane: opposite nearly active normals, no direction leaves both.
        {"segment in the plane", mat_rows({{1, 0}, {-1, 0}, {0, 1}, {0, -1}}), col({1, 1, 0, 0}), 0.1,
         col({0, 0}), itb, false, {0, 0}},
        // maxiterBS 0: the bisection runs no pass and answers true.
        {"maxiterBS 0", seg_A, seg_b, 2, col({0}), 0, true, {0}},
        // A start point outside: its negative slack counts as nearly active.
        {"x0 outside, radius 0.5", seg_A, seg_b, 0.5, col({5}), itb, true, {}},
        {"x0 outside, radius 1.5", seg_A, seg_b, 1.5, col({5}), itb, false, {}},
        // No constraints: every ball fits; x is x0, or the zero point when none is given.
        {"no rows, x0 given", mat(0, 2, {}), col({}), 3, col({3, 4}), itb, true, {3, 4}},
        {"no rows, x0 empty", mat(0, 2, {}), col({}), 3, col({}), itb, true, {0, 0}},
    };
    for (const Case &c : cases) {
        auto out = th::call("regionsolid", 2,
                            {c.A, c.b, num(c.radius), c.x0, num(tol), num(itn), num(c.maxiterBS)});
        ASSERT_EQ(2u, out.size()) << c.what;
        EXPECT_EQ(c.full, flag(out[0])) << c.what;
        EXPECT_EQ(1, out[1].cols()) << c.what;
        EXPECT_EQ(c.A.cols(), out[1].rows()) << c.what;
        if (!c.x.empty()) {
            SCOPED_TRACE(c.what);
            th::expect_same_bits(th::vec(out[1]), c.x);
        }
    }
}

// Each threshold of the certificate met exactly (all values exact in binary): near
// activity and the fit of the distance are non-strict, the ratio and norm tests of the
// step strict. The returned point shows which road was taken.
TEST(Poly1Regionsolid, ComparisonsAtTheirBounds)
{
    struct Case {
        const char *what;
        Value A, b;
        double radius, x0, nnlstol;
        double x; // the answer is true in every case
    } cases[] = {
        // slack(1) = 0.25 = nnlstol: nearly active, so x = x0 + (t/2) d with d = -1, t = 1.75.
        {"slack at nnlstol", mat_rows({{1}, {-1}}), col({1, 1}), 0.2, 0.75, 0.25, -0.125},
        // No row nearly active and the nearest face exactly at the radius: x stays x0.
        {"distance at the radius", mat_rows({{1}, {-1}}), col({1, 1}), 1, 0, 1e-9, 0},
        // Row 2 has Ad = 0.25 and norm 0.25, both at nnlstol: neither shortens the step
        // (t = 1/nnlstol = 4) nor the estimate (1.25 >= 1.1), so x = 0.75 - 2.
        {"Ad and row norm at nnlstol", mat_rows({{1}, {-0.25}}), col({1, 0.3125}), 1.1, 0.75, 0.25, -1.25},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto out = th::call("regionsolid", 2, {c.A, c.b, num(c.radius), col({c.x0}), num(c.nnlstol), num(100), num(50)});
        ASSERT_EQ(2u, out.size());
        EXPECT_TRUE(flag(out[0]));
        th::expect_same_bits(th::vec(out[1]), {c.x});
    }
}

// The point after a bisection is the free block of its last pass: the partial solver on
// every face moved inward by that pass's midpoint, with the NNLS limit and tolerance of
// the call. Which pass was last shows how many ran and why the loop stopped.
TEST(Poly1Regionsolid, BisectionReturnsTheLastPassesFreeBlock)
{
    Value seg_A = mat_rows({{1}, {-1}});
    Value seg_b = col({1, 1});
    struct Case {
        const char *what;
        Value A;
        std::vector<double> b;
        double radius, maxiterNNLS, maxiterBS;
        bool full;
        double last_mid; // row norms are all 1 here, so the last pass solved b - last_mid
    } cases[] = {
        // lo = 1, hi = 3: mid 2 fails, mid 1.5 fails, hi = 1.5 < 2 stops the loop.
        {"segment, radius 2", seg_A, {1, 1}, 2, 100, 50, false, (2.0 + 1.0) / 2.0},
        // One pass allowed: mid 2 fails, hi = 2 is not below the radius, so true.
        {"segment, radius 2, one pass", seg_A, {1, 1}, 2, 100, 1, true, (3.0 + 1.0) / 2.0},
        // lo = 0, hi = 1.3: mid 0.65 fails, mid 0.325 fits and lo exceeds the radius.
        {"square, radius 0.3", square_A(), {1, 1, 0, 0}, 0.3, 100, 50, true, ((0.3 + 1.0) / 2.0) / 2.0},
        {"square, radius 0.3, one pass", square_A(), {1, 1, 0, 0}, 0.3, 100, 1, true, (0.3 + 1.0) / 2.0},
        // No NNLS iteration: the slack stays 0, so every pass fails: 0.65, 0.325, then
        // 0.1625 brings hi below the radius.
        {"square, radius 0.3, maxiterNNLS 0", square_A(), {1, 1, 0, 0}, 0.3, 0, 50, false,
         (((0.3 + 1.0) / 2.0) / 2.0) / 2.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const int64_t m = c.A.rows();
        auto out = th::call("regionsolid", 2,
                            {c.A, col(c.b), num(c.radius), col(std::vector<double>(static_cast<size_t>(c.A.cols()), 0.0)),
                             num(1e-9), num(c.maxiterNNLS), num(c.maxiterBS)});
        ASSERT_EQ(2u, out.size());
        EXPECT_EQ(c.full, flag(out[0]));
        std::vector<double> I(static_cast<size_t>(m * m), 0.0);
        std::vector<double> d(c.b);
        for (int64_t i = 0; i < m; i++) {
            I[static_cast<size_t>(i + i * m)] = 1.0;
            d[static_cast<size_t>(i)] = c.b[static_cast<size_t>(i)] - 1.0 * c.last_mid;
        }
        auto mix = th::call("mixfit", 2, {mat(m, m, I), c.A, col(d), num(c.maxiterNNLS), num(1e-9)});
        ASSERT_EQ(2u, mix.size());
        th::expect_same_bits(th::vec(out[1]), th::vec(mix[1]));
    }
}

// With no start point the interior point is computed and used exactly as a given one
// would be; the caller's empty x0 stays empty.
TEST(Poly1Regionsolid, EmptyStartPointIsTheInteriorPoint)
{
    Value A = mat_rows({{1, 2}, {-3, 1}, {0.5, -4}, {2, 2}, {-1, -1}});
    Value b = col({3, 1, 2, 5, 0.7});
    Value x0 = col({});
    // The interior point gets the NNLS limit, not the bisection's: with a limit of 0 or
    // 1 it is not yet the converged point.
    for (double itn : {0.0, 1.0, 100.0}) {
        auto seed = th::call("regionseed", 1, {A, b, num(1e-9), num(itn)});
        for (double radius : {0.05, 0.3, 0.6, 5.0}) {
            auto from_empty = th::call("regionsolid", 2, {A, b, num(radius), x0, num(1e-9), num(itn), num(50)});
            auto from_seed = th::call("regionsolid", 2, {A, b, num(radius), seed[0], num(1e-9), num(itn), num(50)});
            EXPECT_EQ(flag(from_seed[0]), flag(from_empty[0])) << "radius " << radius << " maxiterNNLS " << itn;
            th::expect_same_bits(th::vec(from_empty[1]), th::vec(from_seed[1]));
            EXPECT_EQ(0, x0.numel());
        }
    }
    // A given x0 is protected too: the caller's value never changes.
    Value given = col({0.1, 0.2});
    th::call("regionsolid", 2, {A, b, num(0.3), given, num(1e-9), num(100), num(50)});
    th::expect_same_bits(th::vec(given), {0.1, 0.2});
}

// The bisection ends even with no pass limit: at the resolution of doubles (nnlstol 0)
// or with an infinite radius the midpoint stops moving the bounds.
TEST(Poly1Regionsolid, BisectionEndsWithoutAPassLimit)
{
    Value A = mat_rows({{1}, {-1}});
    Value b = col({1, 1});
    // Inradius exactly 1 from x0 = 0.5: lo and hi close in on 1 from both sides.
    auto at = th::call("regionsolid", 2, {A, b, num(1.0), col({0.5}), num(0.0), num(100), num(kInf)});
    ASSERT_EQ(2u, at.size());
    auto inf = th::call("regionsolid", 2, {A, b, num(kInf), col({0.5}), num(1e-9), num(100), num(kInf)});
    ASSERT_EQ(2u, inf.size());
    // The answers agree with a large finite pass limit.
    auto at_lim = th::call("regionsolid", 2, {A, b, num(1.0), col({0.5}), num(0.0), num(100), num(5000)});
    EXPECT_EQ(flag(at_lim[0]), flag(at[0]));
    th::expect_same_bits(th::vec(at[1]), th::vec(at_lim[1]));
}

TEST(Poly1Errors, SizesThatDisagreeNameTheInputs)
{
    Value A = mat_rows({{1, 0}, {0, 1}});
    Value b3 = col({1, 2, 3});
    struct Case {
        const char *name;
        std::vector<Value> args;
        const char *id;
        std::vector<std::string> words; // each must appear in the text
    } cases[] = {
        {"regionvoid", {A, b3, num(1e-9), num(100)}, "RHC:computation:SizeMismatch", {"\"b\"", "3", "\"A\"", "2"}},
        {"regionvoid", {mat(0, 2, {}), col({1}), num(1e-9), num(100)}, "RHC:computation:SizeMismatch",
         {"\"b\"", "\"A\""}},
        {"regionseed", {A, b3, num(1e-9), num(100)}, "RHC:computation:SizeMismatch", {"\"b\"", "3", "\"A\"", "2"}},
        {"regionsolid", {A, b3, num(0.1), col({}), num(1e-9), num(100), num(50)},
         "RHC:computation:SizeMismatch", {"\"b\"", "\"A\""}},
        {"regionsolid", {A, col({1, 1}), num(0.1), col({0, 0, 0}), num(1e-9), num(100), num(50)},
         "RHC:computation:ColumnCountMismatch", {"\"x0\"", "3", "\"A\"", "2"}},
        {"regionsolid", {mat(0, 2, {}), col({}), num(0.1), col({1}), num(1e-9), num(100), num(50)},
         "RHC:computation:ColumnCountMismatch", {"\"x0\"", "\"A\""}},
        // The host's own checks name the input: a matrix for the column "x0", a column
        // for the scalar "maxiterBS".
        {"regionsolid", {A, col({1, 1}), num(0.1), mat(2, 2, {0, 0, 0, 0}), num(1e-9), num(100), num(50)},
         nullptr, {"x0"}},
        {"regionsolid", {A, col({1, 1}), num(0.1), col({}), num(1e-9), num(100), col({1, 2})}, nullptr,
         {"maxiterBS"}},
        {"regionvoid", {A, col({1, 1}), col({1, 2}), num(100)}, nullptr, {"zerotol"}},
        {"regionseed", {A, col({1, 1}), num(1e-9), tessel::make_char("x")}, nullptr, {"maxiter"}},
    };
    for (const Case &c : cases) {
        tessel::Error e = th::call_error(c.name, 1, c.args);
        if (c.id) {
            EXPECT_EQ(c.id, e.id()) << c.name;
        }
        for (const std::string &w : c.words)
            EXPECT_NE(std::string::npos, std::string(e.what()).find(w)) << c.name << ": " << e.what();
    }
}

TEST(Poly1Unwinding, EveryAllocationFailureIsClean)
{
    Value A = mat_rows({{1, 2}, {-3, 1}, {0.5, -4}, {2, 2}, {-1, -1}});
    Value b = col({3, 1, 2, 5, 0.7});
    th::expect_clean_unwinding("regionvoid", 1, {A, b, num(1e-9), num(100)});
    th::expect_clean_unwinding("regionseed", 1, {A, b, num(1e-9), num(100)});
    // Empty x0 (interior point, grown start point) and a radius that needs the bisection.
    th::expect_clean_unwinding("regionsolid", 2, {A, b, num(0.6), col({}), num(1e-9), num(100), num(50)});
    // From a corner of the square: the inward direction through mldivide.
    th::expect_clean_unwinding("regionsolid", 2,
                               {square_A(), square_b(), num(0.3), col({0, 0}), num(1e-9), num(100), num(50)});
}

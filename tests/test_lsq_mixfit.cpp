// mixfit through the host: the worked problems, empty blocks, iteration limits,
// output counts, size errors and optimality of the whole problem on random data.
#include <cmath>
#include <limits>
#include <random>

#include "harness.hpp"

using tessel::Value;

namespace {

using th::kInf;
using th::kNaN;


// The three results of one call in output order: x is the sign-constrained block, y the free
// block. iter counts solves of the sub-problem, inner ones included, and stays a double because
// the host returns a scalar.
struct Fit {
    std::vector<double> x, y;
    double iter;
};

// Asks for all three outputs. This function returns a value, so a fatal ASSERT_* cannot be used
// here; a wrong result count is recorded as a non-fatal failure and the caller gets empty vectors
// and iter 0.
Fit mixfit(const Value &A, const Value &B, const Value &c, double maxiter, double tol)
{
    std::vector<Value> r = th::call("mixfit", 3, {A, B, c, th::num(maxiter), th::num(tol)});
    if (r.size() != 3) {
        ADD_FAILURE() << "mixfit returned " << r.size() << " results";
        return {};
    }
    return {th::vec(r[0]), th::vec(r[1]), r[2].scalar()};
}

TEST(LsqMixfit, WorkedProblems)
{
    struct Case {
        const char *what;
        Value A, B, c;
        double maxiter;
        std::vector<double> x, y;
        double iter;
    };
    // How the count of 3 in the third row arises: at x = 0 both gradient entries are -2 and column
    // 1 enters, giving x = (0.2, 0). Column 2 then enters and the joint solve gives (-1, 3), so
    // column 1 leaves. The last solve, on column 2 alone, gives 2 / 2 = 1. In the last two rows B
    // absorbs row 3, so y = 5 - x(2), which is 5 both times.
    const Case cases[] = {
        {"both blocks used", th::col({1, 0}), th::col({0, 1}), th::col({3, 2}), 100, {3}, {2}, 1},
        {"x held at zero", th::col({1, 0}), th::col({0, 1}), th::col({-1, 2}), 100, {0}, {2}, 0},
        // No free block: plain NNLS, y empty.
        {"B with no columns", th::mat_rows({{3, 1}, {1, 1}}), th::mat(2, 0, {}), th::col({0, 2}), 100, {0, 1}, {}, 3},
        // No sign-constrained block: x empty, y = pinv(B) c.
        {"A with no columns", th::mat(3, 0, {}), th::col({1, 1, 1}), th::col({1, 2, 6}), 100, {}, {3}, 0},
        // maxiter 0: x is the start value and y = pinv(B)(c - A x).
        {"maxiter 0", th::mat_rows({{1, 1}, {2, 0}, {0, 1}}), th::col({0, 0, 1}), th::col({1, 2, 5}), 0, {0, 0}, {5}, 0},
        {"maxiter 1", th::mat_rows({{1, 1}, {2, 0}, {0, 1}}), th::col({0, 0, 1}), th::col({1, 2, 5}), 1, {1, 0}, {5}, 1},
    };
    for (const Case &c : cases) {
        Fit f = mixfit(c.A, c.B, c.c, c.maxiter, 1e-9);
        th::expect_near(f.x, c.x, 1e-14, std::string(c.what) + " x");
        th::expect_near(f.y, c.y, 1e-14, std::string(c.what) + " y");
        // Compared exactly, since a solve count is a small whole number that a double holds
        // without rounding.
        EXPECT_EQ(f.iter, c.iter) << c.what;
    }
    // With the free block absorbing row 2, x = +0 exactly when held at zero.
    Fit f = mixfit(th::col({1, 0}), th::col({0, 1}), th::col({-1, 2}), 100, 1e-9);
    // -0.0 == 0.0 is true, so only the sign bit can tell the two zeros apart.
    EXPECT_FALSE(std::signbit(f.x[0]));
    // A negative first-row entry of the projected A gives the start value -0.
    f = mixfit(th::col({-1, 0}), th::col({0, 1}), th::col({1, 2}), 0, 1e-9);
    ASSERT_EQ(f.x.size(), 1u);
    EXPECT_TRUE(std::signbit(f.x[0]));
    EXPECT_EQ(f.iter, 0);
}

TEST(LsqMixfit, OutputCountsAndEmptyProblem)
{
    const std::vector<Value> args = {th::col({1, 0}), th::col({0, 1}), th::col({3, 2}), th::num(100), th::num(1e-9)};
    // Asking for no output still yields the first result, as asking for one does.
    for (int n_out : {0, 1}) {
        std::vector<Value> r = th::call("mixfit", n_out, args);
        ASSERT_EQ(r.size(), 1u);
        th::expect_near(th::vec(r[0]), {3}, 1e-14, "x");
    }
    EXPECT_EQ(th::call_error("mixfit", 4, args).id(), "TQRT:runTime:TooManyOutputArguments");

    // Nothing at all: 0 rows, no columns on either side.
    std::vector<Value> r = th::call("mixfit", 3, {th::mat(0, 0, {}), th::mat(0, 0, {}), th::col({}), th::num(100), th::num(1e-9)});
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].numel(), 0);
    EXPECT_EQ(r[1].numel(), 0);
    EXPECT_EQ(r[2].scalar(), 0.0);
    // No rows but columns: zeros for both blocks.
    Fit f = mixfit(th::mat(0, 2, {}), th::mat(0, 1, {}), th::col({}), 100, 1e-9);
    EXPECT_EQ(f.x, (std::vector<double>{0, 0}));
    EXPECT_EQ(f.y, (std::vector<double>{0}));
}

TEST(LsqMixfit, NonFiniteDataEndsTheCall)
{
    // The free column touches row 3 only, so it cannot absorb the NaN in row 1. The count of 1
    // below shows that the call ended after a single solve, well short of the limit of 100.
    Fit f = mixfit(th::mat_rows({{3, 1}, {1, 1}, {0, 0}}), th::col({0, 0, 1}), th::col({kNaN, 2, 1}), 100, 1e-9);
    ASSERT_EQ(f.x.size(), 2u);
    EXPECT_TRUE(std::isnan(f.x[0]));
    EXPECT_EQ(f.iter, 1);
}

TEST(LsqMixfit, UnboundedRunThatCyclesStillEnds)
{
    // A negative tolerance keeps the active set cycling; with no iteration limit
    // (NaN or Inf) the solver stops after its fixed budget of solves.
    for (double maxiter : {kNaN, kInf}) {
        // At x = 0, y = 0 the residual is (1, 1, 1, 1), so A'r is all ones and B'r is zero. The
        // start is already optimal, and only the tolerance of -1 keeps the solver going.
        std::vector<Value> r = th::call("mixfit", 3,
                                        {th::mat_rows({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}),
                                         th::mat_rows({{1, 0}, {0, 1}, {-1, 0}, {0, -1}}),
                                         th::col({-1, -1, -1, -1}), th::num(maxiter), th::num(-1)});
        ASSERT_EQ(r.size(), 3u);
        EXPECT_EQ(r[2].scalar(), 100000.0);
    }
}

TEST(LsqMixfit, SizeMismatchNamesTheInputs)
{
    struct Case { Value A, B, c; const char *text; };
    // A sets the expected row count even when it has no columns, and a B without columns must
    // still match it: the third row fails on 0 against 2, the fourth on 2 against 0.
    const Case cases[] = {
        {th::col({1, 0}), th::col({0, 1, 1}), th::col({3, 2}), "\"B\" must have as many rows as \"A\" (2); it has 3."},
        {th::col({1, 0}), th::col({0, 1}), th::col({3, 2, 1}), "\"c\" must have as many rows as \"A\" (2); it has 3."},
        {th::mat(2, 0, {}), th::mat(0, 0, {}), th::col({3, 2}), "\"B\" must have as many rows as \"A\" (2); it has 0."},
        {th::mat(0, 0, {}), th::col({0, 1}), th::col({3, 2}), "\"B\" must have as many rows as \"A\" (0); it has 2."},
    };
    for (const Case &c : cases) {
        tessel::Error e = th::call_error("mixfit", 3, {c.A, c.B, c.c, th::num(100), th::num(1e-9)});
        EXPECT_EQ(e.id(), "RHC:computation:SizeMismatch");
        EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << e.what();
    }
}

TEST(LsqMixfit, CleanUnwinding)
{
    th::expect_clean_unwinding("mixfit", 3,
                               {th::mat_rows({{1, 1}, {2, 0}, {0, 1}}), th::col({0, 1, 1}), th::col({1, 2, 5}),
                                th::num(100), th::num(1e-9)});
}

// For r = A x + B y - c: x >= 0, A'r >= -tol, x.*(A'r) ~ 0 and B'r ~ 0, at the data's scale.
TEST(LsqMixfit, RandomProblemsMeetTheOptimalityConditions)
{
    // One generator feeds every trial, so adding a shape or reordering the draws changes all data
    // that follows.
    std::mt19937 gen(777);
    std::normal_distribution<double> nd;
    struct Shape { int m, p, q; };
    // The shapes include more unknowns than rows (8x8 with 1), a square free block that can fit c
    // by itself (5x2 with 5) and no free block at all (6x4 with 0).
    const Shape shapes[] = {{10, 3, 2}, {12, 6, 4}, {30, 10, 5}, {8, 8, 1}, {5, 2, 5}, {6, 4, 0}};
    const double tol = 1e-10;
    for (int trial = 0; trial < 8; ++trial) {
        for (const Shape &s : shapes) {
            const int m = s.m, p = s.p, q = s.q;
            // Column-major storage: entry (i, j) sits at i + j * m, which the index expressions
            // below rely on.
            std::vector<double> a(static_cast<size_t>(m * p)), bm(static_cast<size_t>(m * q)), c(static_cast<size_t>(m));
            for (double &v : a) v = nd(gen);
            for (double &v : bm) v = nd(gen);
            for (double &v : c) v = 3 * nd(gen);
            Fit f = mixfit(th::mat(m, p, a), th::mat(m, q, bm), th::col(c), 10 * p + 50, tol);
            ASSERT_EQ(f.x.size(), static_cast<size_t>(p));
            ASSERT_EQ(f.y.size(), static_cast<size_t>(q));
            std::vector<double> r(static_cast<size_t>(m));
            double nr = 0, nc = 0, nd2 = 0;
            for (int i = 0; i < m; ++i) {
                // The residual is rebuilt from the original data, so the checks do not depend on
                // anything the solver reports about its own fit.
                r[i] = -c[i];
                for (int j = 0; j < p; ++j) r[i] += a[i + j * m] * f.x[j];
                for (int j = 0; j < q; ++j) r[i] += bm[i + j * m] * f.y[j];
                nc += c[i] * c[i];
            }
            for (double v : a) nd2 += v * v;
            for (double v : bm) nd2 += v * v;
            for (int i = 0; i < m; ++i) nr += r[i] * r[i];
            // Shaped like a bound on the gradient, N * (N * |solution| + |c|), with N the
            // Frobenius norm of A and B together and a fixed 10 for the solution's size. With N =
            // 5 and |c| = 10 it is 300, a slack of 3e-9.
            const double scale = std::sqrt(nd2) * (std::sqrt(nd2) * 10 + std::sqrt(nc));
            const std::string what = std::to_string(m) + "x" + std::to_string(p) + "+" + std::to_string(q) + " trial " +
                                     std::to_string(trial);
            for (int j = 0; j < p; ++j) {
                double g = 0;
                for (int i = 0; i < m; ++i) g += a[i + j * m] * r[i];
                EXPECT_GE(f.x[j], 0.0) << what;
                EXPECT_GE(g, -tol - 1e-11 * scale) << what;
                // Either x(j) or its gradient must be close to zero. The factor |x(j)| + 1 lets
                // the bound grow with x without vanishing at x(j) = 0.
                EXPECT_LE(std::fabs(f.x[j] * g), 1e-11 * scale * (std::fabs(f.x[j]) + 1)) << what;
            }
            for (int j = 0; j < q; ++j) {
                double g = 0;
                for (int i = 0; i < m; ++i) g += bm[i + j * m] * r[i];
                // y has no sign limit, so its gradient must vanish from both sides, not merely
                // stay above -tol.
                EXPECT_NEAR(g, 0.0, 1e-11 * scale) << what << " free block";
            }
            // Staying strictly below the limit passed to the call shows that the solver stopped by
            // itself; for p = 3 that limit is 80.
            EXPECT_LT(f.iter, 10 * p + 50) << what;
        }
    }
}

} // namespace

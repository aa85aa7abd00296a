// posfit through the host: the worked problems, iteration limits, output counts,
// empty shapes, non-finite data, size errors and optimality on random problems.
#include <cmath>
#include <limits>
#include <random>

#include "harness.hpp"

using tessel::Value;

namespace {

using th::kInf;
using th::kNaN;


struct Fit {
    std::vector<double> x, w;
    double iter;
};

Fit posfit(const Value &A, const Value &b, double maxiter, double tol)
{
    std::vector<Value> r = th::call("posfit", 3, {A, b, th::num(maxiter), th::num(tol)});
    if (r.size() != 3) {
        ADD_FAILURE() << "posfit returned " << r.size() << " results";
        return {};
    }
    EXPECT_EQ(r[0].cols(), r[0].numel() == 0 ? r[0].cols() : 1) << "x is a column";
    return {th::vec(r[0]), th::vec(r[1]), r[2].scalar()};
}

TEST(LsqPosfit, WorkedProblemsAndIterationLimits)
{
    const Value A = th::mat_rows({{3, 1}, {1, 1}});
    const Value b = th::col({0, 2});
    struct Case {
        double maxiter;
        std::vector<double> x, w;
        double iter;
    };
    // maxiter is only tested between outer passes: with 2 the second pass runs its
    // inner loop (two more solves) to the end.
    const Case cases[] = {
        {100, {0, 1}, {2, 0}, 3},
        {2, {0, 1}, {2, 0}, 3},
        {1, {0.2, 0}, {0, -1.2}, 1},
        {0, {0, 0}, {-2, -2}, 0},
        {-1, {0, 0}, {-2, -2}, 0},
    };
    for (const Case &c : cases) {
        const std::string what = "maxiter " + std::to_string(c.maxiter);
        Fit f = posfit(A, b, c.maxiter, 1e-9);
        th::expect_near(f.x, c.x, 1e-14, what + " x");
        th::expect_near(f.w, c.w, 1e-14, what + " w");
        EXPECT_EQ(f.iter, c.iter) << what;
    }
    // A column that left the list is exactly +0; before any solve w = -A'b exactly.
    Fit full = posfit(A, b, 100, 1e-9);
    EXPECT_EQ(full.x[0], 0.0);
    EXPECT_FALSE(std::signbit(full.x[0]));
    Fit none = posfit(A, b, 0, 1e-9);
    EXPECT_EQ(none.w, (std::vector<double>{-2, -2}));
}

TEST(LsqPosfit, SmallExactCases)
{
    // Identity: one solve, the negative target stays at zero.
    Fit f = posfit(th::mat_rows({{1, 0}, {0, 1}}), th::col({1, -1}), 100, 1e-9);
    EXPECT_EQ(f.x, (std::vector<double>{1, 0}));
    EXPECT_EQ(f.w, (std::vector<double>{0, 1}));
    EXPECT_EQ(f.iter, 1);

    // Equal smallest gradient entries: the lower index enters first.
    f = posfit(th::mat_rows({{1, 0}, {0, 1}}), th::col({1, 1}), 1, 1e-9);
    EXPECT_EQ(f.x, (std::vector<double>{1, 0}));
    f = posfit(th::mat_rows({{1, 0}, {0, 1}}), th::col({1, 1}), 100, 1e-9);
    EXPECT_EQ(f.x, (std::vector<double>{1, 1}));
    EXPECT_EQ(f.iter, 2);

    // A column that never enters keeps 0 * A(1,j): -0 under a negative first-row entry.
    f = posfit(th::mat_rows({{1, -2}, {0, 1}}), th::col({1, 0}), 100, 1e-9);
    ASSERT_EQ(f.x.size(), 2u);
    EXPECT_EQ(f.x[0], 1.0);
    EXPECT_EQ(f.x[1], 0.0);
    EXPECT_TRUE(std::signbit(f.x[1]));
}

// Two states of the passive list that ordinary data never reach.
TEST(LsqPosfit, ListThatEmptiesOrHoldsAColumnTwice)
{
    struct Case {
        const char *what;
        Value A, b;
        double maxiter, tol;
        std::vector<double> x, w;
        double iter;
    };
    const Case cases[] = {
        // z = 0.5 fails the tolerance 1: the only column leaves at step 0 and the next
        // pass solves an empty problem. The list refills and empties each outer pass, and
        // maxiter, tested between passes, stops it after an even count.
        {"the list empties", th::mat_rows({{2}}), th::col({1}), 1, 1, {0}, {-2}, 2},
        {"the list empties, maxiter 3", th::mat_rows({{2}}), th::col({1}), 3, 1, {0}, {-2}, 4},
        // A negative tolerance lets column 1 (gradient 0) enter again. The basic solution
        // of [a1 a1] puts 1 on the first place and 0 on the second; the later place wins,
        // so z(1) = 0, the gradient is -A'b, and the full list ends the call.
        {"column listed twice", th::mat_rows({{1, 0}, {0, 1}, {0, 0}}), th::col({1, -1, 0}), 100, -1, {0, 0}, {-1, 1}, 2},
    };
    for (const Case &c : cases) {
        Fit f = posfit(c.A, c.b, c.maxiter, c.tol);
        ASSERT_EQ(f.x.size(), c.x.size()) << c.what;
        for (size_t i = 0; i < f.x.size(); ++i) {
            EXPECT_EQ(f.x[i], c.x[i]) << c.what << " x " << i;
            EXPECT_FALSE(std::signbit(f.x[i])) << c.what << " x " << i;
            EXPECT_EQ(f.w[i], c.w[i]) << c.what << " w " << i;
        }
        EXPECT_EQ(f.iter, c.iter) << c.what;
    }
}

TEST(LsqPosfit, OutputCounts)
{
    const std::vector<Value> args = {th::mat_rows({{3, 1}, {1, 1}}), th::col({0, 2}), th::num(100), th::num(1e-9)};
    for (int n_out : {0, 1}) {
        std::vector<Value> r = th::call("posfit", n_out, args);
        ASSERT_EQ(r.size(), 1u) << n_out;
        th::expect_near(th::vec(r[0]), {0, 1}, 1e-14, "x");
    }
    EXPECT_EQ(th::call_error("posfit", 4, args).id(), "TQRT:runTime:TooManyOutputArguments");
}

TEST(LsqPosfit, EmptyShapes)
{
    struct Case {
        const char *what;
        Value A, b;
        size_t n;
    };
    const Case cases[] = {
        {"3x0", th::mat(3, 0, {}), th::col({1, 2, 3}), 0},
        {"0x0", th::mat(0, 0, {}), th::col({}), 0},
        {"0x3", th::mat(0, 3, {}), th::col({}), 3},
    };
    for (const Case &c : cases) {
        for (double tol : {1e-9, 0.0}) {
            std::vector<Value> r = th::call("posfit", 3, {c.A, c.b, th::num(100), th::num(tol)});
            ASSERT_EQ(r.size(), 3u);
            EXPECT_EQ(r[0].numel(), static_cast<int64_t>(c.n)) << c.what;
            EXPECT_EQ(r[1].numel(), static_cast<int64_t>(c.n)) << c.what;
            if (c.n == 0) {
                EXPECT_EQ(r[2].scalar(), 0.0) << c.what;
                continue;
            }
            // No rows: x = +0 and w = -(A'b) = -0 before any solve.
            std::vector<double> x = th::vec(r[0]), w = th::vec(r[1]);
            for (size_t i = 0; i < c.n; ++i) {
                EXPECT_EQ(x[i], 0.0);
                EXPECT_FALSE(std::signbit(x[i]));
                EXPECT_EQ(w[i], 0.0);
                if (tol > 0) {
                    EXPECT_TRUE(std::signbit(w[i]));
                }
            }
        }
    }
}

// Data for which no column can ever leave the list (NaN in the sub-problem) ends the
// call after that pass with its solution and gradient, instead of repeating it forever.
TEST(LsqPosfit, NonFiniteDataEndsTheCall)
{
    // NaN in b: every gradient entry is NaN, column 1 enters, its solve is NaN.
    Fit f = posfit(th::mat_rows({{3, 1}, {1, 1}}), th::col({kNaN, 2}), 100, 1e-9);
    ASSERT_EQ(f.x.size(), 2u);
    EXPECT_TRUE(std::isnan(f.x[0]));
    EXPECT_EQ(f.x[1], 0.0);
    EXPECT_TRUE(std::isnan(f.w[0]) && std::isnan(f.w[1]));
    EXPECT_EQ(f.iter, 1);

    // An infinite entry of A: its column has the most negative gradient and enters.
    f = posfit(th::mat_rows({{kInf, 1}, {1, 1}}), th::col({1, 1}), 100, 1e-9);
    ASSERT_EQ(f.x.size(), 2u);
    EXPECT_TRUE(std::isnan(f.x[0]));
    EXPECT_EQ(f.x[1], 0.0);
    EXPECT_EQ(f.iter, 1);

    // A NaN tolerance: the feasibility test can never pass.
    f = posfit(th::mat_rows({{3, 1}, {1, 1}}), th::col({0, 2}), 100, kNaN);
    EXPECT_EQ(f.iter, 1);
    th::expect_near(f.x, {0.2, 0}, 1e-14, "NaN tolerance x");

    // The same with no iteration limit at all.
    f = posfit(th::mat_rows({{3, 1}, {1, 1}}), th::col({kNaN, 2}), kInf, 1e-9);
    EXPECT_EQ(f.iter, 1);
    f = posfit(th::mat_rows({{-kInf, 1}, {1, 2}}), th::col({-1, 1}), kNaN, 1e-9);
    EXPECT_TRUE(std::isnan(f.x[0]));
    EXPECT_EQ(f.iter, 1);
}

TEST(LsqPosfit, SizeMismatchNamesTheInputs)
{
    struct Case { Value A, b; const char *text; };
    const Case cases[] = {
        {th::mat_rows({{3, 1}, {1, 1}}), th::col({0, 2, 3}), "\"b\" must have as many rows as \"A\" (2); it has 3."},
        {th::mat_rows({{3, 1}, {1, 1}}), th::col({1}), "\"b\" must have as many rows as \"A\" (2); it has 1."},
        {th::mat(3, 0, {}), th::col({1, 2}), "\"b\" must have as many rows as \"A\" (3); it has 2."},
    };
    for (const Case &c : cases) {
        tessel::Error e = th::call_error("posfit", 3, {c.A, c.b, th::num(100), th::num(1e-9)});
        EXPECT_EQ(e.id(), "RHC:computation:SizeMismatch");
        EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << e.what();
    }
}

TEST(LsqPosfit, CleanUnwinding)
{
    th::expect_clean_unwinding("posfit", 3,
                               {th::mat_rows({{3, 1}, {1, 1}, {0, 2}}), th::col({0, 2, 1}), th::num(100), th::num(1e-9)});
}

// x >= 0, w >= -tol and x.*w ~ 0 at the data's scale, with w the gradient A'(Ax - b).
TEST(LsqPosfit, RandomProblemsMeetTheOptimalityConditions)
{
    std::mt19937 gen(20240517);
    std::normal_distribution<double> nd;
    const std::pair<int, int> shapes[] = {{10, 3}, {6, 9}, {20, 20}, {40, 12}, {1, 4}, {4, 1}};
    const double tol = 1e-10;
    for (int trial = 0; trial < 8; ++trial) {
        for (auto mn : shapes) {
            const int m = mn.first, n = mn.second;
            const double scale = std::pow(10.0, trial % 4 - 1); // 0.1 .. 100
            std::vector<double> a(static_cast<size_t>(m * n)), b(static_cast<size_t>(m));
            for (double &v : a) v = scale * nd(gen);
            for (double &v : b) v = scale * nd(gen);
            Fit f = posfit(th::mat(m, n, a), th::col(b), 10 * n + 50, tol);
            ASSERT_EQ(f.x.size(), static_cast<size_t>(n));
            double na = 0, nb = 0, nx = 0;
            for (double v : a) na += v * v;
            for (double v : b) nb += v * v;
            for (double v : f.x) nx += v * v;
            na = std::sqrt(na), nb = std::sqrt(nb), nx = std::sqrt(nx);
            const double gscale = na * (na * nx + nb);
            std::vector<double> r(static_cast<size_t>(m));
            for (int i = 0; i < m; ++i) {
                r[i] = -b[i];
                for (int j = 0; j < n; ++j) r[i] += a[i + j * m] * f.x[j];
            }
            const std::string what = std::to_string(m) + "x" + std::to_string(n) + " trial " + std::to_string(trial);
            for (int j = 0; j < n; ++j) {
                double g = 0;
                for (int i = 0; i < m; ++i) g += a[i + j * m] * r[i];
                EXPECT_GE(f.x[j], 0.0) << what;
                EXPECT_NEAR(f.w[j], g, 1e-12 * gscale) << what << " w is the gradient";
                EXPECT_GE(g, -tol - 1e-12 * gscale) << what;
                EXPECT_LE(std::fabs(f.x[j] * g), 1e-12 * gscale * (nx + 1e-300)) << what;
            }
            EXPECT_LT(f.iter, 10 * n + 50) << what << " ended on its own";
        }
    }
}

} // namespace

// The dual active-set solver: the small problems whose path is known step by step, the
// warm start and its budget, dependent rows, the full-step guard, and seeded random
// problems checked against the optimality conditions.
#include <cmath>
#include <limits>
#include <random>

#include "AddConstraint.h"
#include "DropConstraint.h"
#include "harness.hpp"
#include "qp_fixtures.hpp"

namespace {

using qpfx::Qp;
using qpfx::Solve;
using th::kNaN;

// A problem with H = Hinv = Linv = I of n variables.
Qp unit_qp(int n, std::vector<double> f, int m, std::vector<double> ac, std::vector<double> b)
{
    Qp q;
    q.n = n;
    q.m = m;
    q.H.assign(static_cast<size_t>(n * n), 0.0);
    for (int i = 0; i < n; ++i) q.H[i + i * n] = 1.0;
    q.Hinv = q.Linv = q.H;
    q.f = std::move(f);
    q.Ac = std::move(ac);
    q.b = std::move(b);
    return q;
}

Solve solve(const Qp &q, const std::vector<int16_t> &flags, int16_t maxiter = 100)
{
    Solve s = qpfx::run_qpkwik(q, flags, maxiter);
    EXPECT_EQ(s.stats.blocks_left, 0);
    EXPECT_EQ(s.stats.refs_left, 0);
    return s;
}

TEST(QpKwik, OneVariableProblemsAndTheirStatuses)
{
    struct Case {
        const char *what;
        Qp q;
        std::vector<int16_t> flags;
        int16_t maxiter;
        double status;
        std::vector<double> x, lambda;
        std::vector<int16_t> flags_out;
    };
    const Case cases[] = {
        {"no rows: the unconstrained minimiser", unit_qp(1, {-2}, 0, {}, {}), {}, 100, 1.0, {2}, {}, {}},
        {"z >= 1, cold", unit_qp(1, {0}, 1, {1}, {1}), {0}, 100, 2.0, {1}, {1}, {1}},
        {"z >= 1, flagged: the warm start solves it", unit_qp(1, {0}, 1, {1}, {1}), {1}, 100, 1.0, {1}, {1}, {1}},
        {"z >= -1 flagged: dropped, then cold", unit_qp(1, {0}, 1, {1}, {-1}), {1}, 100, 2.0, {0}, {0}, {0}},
        {"z >= 1 and -z >= 0: infeasible", unit_qp(1, {0}, 2, {1, -1}, {1, 0}), {0, 0}, 100, -1.0, {1}, {1, 0}, {1, 0}},
        {"unconstrained minimiser feasible", unit_qp(1, {-0.5}, 2, {1, -1}, {0, -1}), {0, 0}, 100, 1.0, {0.5}, {0, 0}, {0, 0}},
        {"residual exactly -feas_tol is no violation", unit_qp(1, {0}, 1, {1}, {1e-6}), {0}, 100, 1.0, {0}, {0}, {0}},
        {"just beyond -feas_tol enters", unit_qp(1, {0}, 1, {1}, {1.0000001e-6}), {0}, 100, 2.0, {1.0000001e-6}, {1.0000001e-6}, {1}},
        {"maxiter 0, cold: -Hinv f", unit_qp(1, {-3}, 1, {1}, {5}), {0}, 0, 0.0, {3}, {0}, {0}},
        {"maxiter 0, warm rows: zeros", unit_qp(1, {-3}, 1, {1}, {5}), {1}, 0, 0.0, {0}, {0}, {1}},
        {"maxiter 1: one step, then the limit", unit_qp(1, {0}, 2, {1, 1}, {1, 2}), {0, 0}, 1, 0.0, {2}, {0, 2}, {0, 1}},
        {"identical rows: the first enters, the second is then met", unit_qp(1, {0}, 2, {1, 1}, {1, 1}), {0, 0}, 100, 2.0, {1}, {1, 0}, {1, 0}},
        {"the most violated row enters, not the first", unit_qp(1, {0}, 2, {1, 1}, {1, 2}), {0, 0}, 100, 2.0, {2}, {0, 2}, {0, 1}},
        {"a flag of 2 is neither active nor examined", unit_qp(1, {0}, 1, {1}, {1}), {2}, 100, 1.0, {0}, {0}, {2}},
        {"more flagged rows than variables: cold", unit_qp(1, {0}, 2, {1, 1}, {1, 0.5}), {1, 1}, 100, 2.0, {1}, {1, 0}, {1, 0}},
        {"no variables, a row met", unit_qp(0, {}, 1, {}, {-1}), {0}, 100, 1.0, {}, {0}, {0}},
        {"no variables, a row violated: infeasible", unit_qp(0, {}, 1, {}, {1}), {0}, 100, -1.0, {}, {0}, {0}},
        {"no variables, a row flagged: cold", unit_qp(0, {}, 1, {}, {1}), {1}, 100, -1.0, {}, {0}, {0}},
        {"NaN right side never enters", unit_qp(1, {0}, 2, {1, 1}, {kNaN, 1}), {0, 0}, 100, 2.0, {1}, {0, 1}, {0, 1}},
    };
    for (const Case &c : cases) {
        std::vector<int16_t> fl = c.flags;
        Solve s = solve(c.q, fl, c.maxiter);
        EXPECT_EQ(s.status, c.status) << c.what;
        EXPECT_EQ(s.x, c.x) << c.what;
        EXPECT_EQ(s.lambda, c.lambda) << c.what;
        EXPECT_EQ(s.flags, c.flags_out) << c.what;
    }
}

TEST(QpKwik, ActiveListStaysAscending)
{
    std::vector<int16_t> flags(10, 0), list(10, 0);
    for (int16_t r : {2, 5, 9}) flags[static_cast<size_t>(r - 1)] = 1;
    list[0] = 2;
    list[1] = 5;
    list[2] = 9;
    int32_t sz = 10;
    tqxArray_int16_T F = {flags.data(), &sz, 10, 1, false};
    tqxArray_int16_T L = {list.data(), &sz, 10, 1, false};
    int16_t n_active = 3;
    AddConstraint(4, &F, &L, &n_active);
    EXPECT_EQ(n_active, 4);
    EXPECT_EQ(std::vector<int16_t>(list.begin(), list.begin() + 5), (std::vector<int16_t>{2, 4, 5, 9, 0}));
    EXPECT_EQ(flags[3], 1);
    AddConstraint(10, &F, &L, &n_active); // last
    AddConstraint(1, &F, &L, &n_active);  // first
    EXPECT_EQ(list, (std::vector<int16_t>{1, 2, 4, 5, 9, 10, 0, 0, 0, 0}));
    DropConstraint(3, &F, &L, &n_active); // row 4
    EXPECT_EQ(n_active, 5);
    EXPECT_EQ(list, (std::vector<int16_t>{1, 2, 5, 9, 10, 0, 0, 0, 0, 0}));
    EXPECT_EQ(flags[3], 0);
    DropConstraint(5, &F, &L, &n_active); // the last entry
    EXPECT_EQ(list, (std::vector<int16_t>{1, 2, 5, 9, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(flags[9], 0);
}

// n rows z_i >= -1, all flagged, with H = I and f = 0: every pass finds each multiplier
// at -1 and drops the first row, until the pass past the budget resets the set.
TEST(QpKwik, WarmStartDropBudget)
{
    struct Case {
        int rows;
        double status; // 1 + the passes that found a negative multiplier
    };
    for (Case c : {Case{3, 4.0}, Case{16, 6.0}, Case{19, 7.0}, Case{25, 9.0}}) {
        const int n = c.rows;
        std::vector<double> ac(static_cast<size_t>(n * n), 0.0);
        for (int i = 0; i < n; ++i) ac[i + i * n] = 1.0;
        Qp q = unit_qp(n, std::vector<double>(static_cast<size_t>(n), 0.0), n, ac,
                       std::vector<double>(static_cast<size_t>(n), -1.0));
        Solve s = solve(q, std::vector<int16_t>(static_cast<size_t>(n), 1));
        EXPECT_EQ(s.status, c.status) << c.rows << " rows";
        EXPECT_EQ(s.flags, std::vector<int16_t>(static_cast<size_t>(n), 0));
        EXPECT_EQ(s.x, std::vector<double>(static_cast<size_t>(n), 0.0));
    }
}

TEST(QpKwik, DependentRows)
{
    // Two identical rows flagged: the warm start resets and goes on from -Hinv f.
    Solve w = solve(unit_qp(2, {-1, 0}, 2, {1, 1, 0, 0}, {0, 0}), {1, 1});
    EXPECT_EQ(w.status, 1.0);
    EXPECT_EQ(w.x, (std::vector<double>{1, 0}));
    EXPECT_EQ(w.flags, (std::vector<int16_t>{0, 0}));
    // In the main phase: row 1, of normal 1e-13, enters alone; when row 2 follows, the
    // factorisation finds |R(1,1)| < 1e-12.
    Solve m = solve(unit_qp(2, {0, 0}, 2, {1e-13, 0, 0, 1}, {1, 0.5}), {0, 0});
    EXPECT_EQ(m.status, -2.0);
    EXPECT_EQ(m.flags, (std::vector<int16_t>{1, 0}));
    EXPECT_NEAR(m.x[0], 1e13, 1e13 * 1e-14);
    EXPECT_EQ(m.x[1], 0.0);
}

// Rows 1 and 2 bound z1 and z2 from below; row 3, -(z1 + z2) >= -1.5 + delta, is their
// negated sum and contradicts them. It enters once both are active, with a normal that
// depends on theirs: w is zero but for rounding, and there is no blocking row.
TEST(QpKwik, DependentEnteringRowOfAnInfeasibleProblem)
{
    std::mt19937 g(5);
    int reported_solved = 0;
    for (int trial = 0; trial < 200; ++trial) {
        const int n = 3 + trial % 4;
        Qp q = qpfx::random_qp(g, n, 3, false);
        // a3 = -(a1 + a2) in Ac, rows 1 and 2 violated at the unconstrained minimiser.
        std::vector<double> x0(static_cast<size_t>(n));
        for (int j = 0; j < n; ++j) {
            double s = 0;
            for (int l = 0; l < n; ++l) s -= q.Hinv[j + l * n] * q.f[l];
            x0[j] = s;
        }
        for (int i = 0; i < 2; ++i) {
            double s = 0;
            for (int j = 0; j < n; ++j) s += q.Ac[i + j * 3] * x0[j];
            q.b[i] = s + 1.0 + i;
        }
        for (int j = 0; j < n; ++j) q.Ac[2 + j * 3] = -(q.Ac[0 + j * 3] + q.Ac[1 + j * 3]);
        q.b[2] = -(q.b[0] + q.b[1]) + 0.25;
        Solve s = solve(q, {0, 0, 0});
        EXPECT_TRUE(s.status == -1.0 || s.status == -2.0) << "trial " << trial << ": status " << s.status;
        if (s.status >= 1.0) ++reported_solved;
    }
    EXPECT_EQ(reported_solved, 0);
}

} // namespace

namespace {

// Checks the optimality conditions of a solved problem at the data's scale: every row
// feasible within the scaled tolerance, multipliers >= 0 and zero off the active set,
// complementarity, and H x + f = Ac' lambda.
void expect_kkt(const Qp &q, const Solve &s, const std::string &what)
{
    const int n = q.n, m = q.m;
    ASSERT_EQ(static_cast<int>(s.x.size()), n) << what;
    ASSERT_EQ(static_cast<int>(s.lambda.size()), m) << what;
    double lmax = 1.0;
    for (double l : s.lambda) lmax = std::max(lmax, std::fabs(l));
    std::vector<double> grad(static_cast<size_t>(n));
    double gscale = 1.0;
    for (int i = 0; i < n; ++i) {
        double g = q.f[i];
        gscale = std::max(gscale, std::fabs(q.f[i]));
        for (int j = 0; j < n; ++j) {
            g += q.H[i + j * n] * s.x[j];
            gscale = std::max(gscale, std::fabs(q.H[i + j * n] * s.x[j]));
        }
        grad[i] = g;
    }
    for (int r = 0; r < m; ++r) {
        double ax = 0, scale = std::max(1.0, std::fabs(q.b[r]));
        for (int j = 0; j < n; ++j) {
            ax += q.Ac[r + j * m] * s.x[j];
            scale = std::max(scale, std::fabs(q.Ac[r + j * m] * s.x[j]));
        }
        const double res = ax - q.b[r];
        EXPECT_GE(res, -1e-6 * scale * (1 + 1e-9)) << what << ": row " << r + 1 << " violated";
        EXPECT_GE(s.lambda[r], -1e-12 * lmax) << what << ": row " << r + 1 << " multiplier";
        if (s.flags[r] == 0) {
            EXPECT_LE(std::fabs(s.lambda[r]), 1e-9 * lmax) << what << ": inactive row " << r + 1 << " multiplier";
        } else {
            EXPECT_LE(std::fabs(res), 1e-9 * scale) << what << ": active row " << r + 1 << " not tight";
        }
        EXPECT_LE(std::fabs(s.lambda[r] * res), 1e-9 * lmax * scale) << what << ": complementarity, row " << r + 1;
        for (int j = 0; j < n; ++j) {
            grad[j] -= q.Ac[r + j * m] * s.lambda[r];
            gscale = std::max(gscale, std::fabs(q.Ac[r + j * m] * s.lambda[r]));
        }
    }
    for (int j = 0; j < n; ++j) EXPECT_NEAR(grad[j], 0.0, 1e-9 * gscale) << what << ": stationarity " << j + 1;
}

TEST(QpKwik, RandomProblemsMeetTheOptimalityConditions)
{
    std::mt19937 g(20261231);
    std::uniform_int_distribution<int> dn(1, 20), dm(0, 80);
    int solved = 0, infeasible_seen = 0;
    for (int trial = 0; trial < 400; ++trial) {
        const int n = dn(g), m = dm(g);
        const bool infeasible = trial % 3 == 2 && m >= 3;
        Qp q = qpfx::random_qp(g, n, m, infeasible);
        // Every other problem starts warm from a random set of at most n rows.
        std::vector<int16_t> flags(static_cast<size_t>(m), 0);
        if (trial % 2 == 1)
            for (int r = 0; r < std::min(n, m); ++r) flags[static_cast<size_t>(g() % m)] = 1;
        Solve s = solve(q, flags, 32767);
        const std::string what = "trial " + std::to_string(trial) + " (n " + std::to_string(n) + ", m " +
                                 std::to_string(m) + (infeasible ? ", infeasible)" : ")");
        if (infeasible) {
            ++infeasible_seen;
            EXPECT_TRUE(s.status == -1.0 || s.status == -2.0) << what << ": status " << s.status;
        } else {
            EXPECT_GE(s.status, 1.0) << what;
        }
        if (s.status >= 1.0) {
            ++solved;
            expect_kkt(q, s, what);
        }
    }
    EXPECT_GT(solved, 200);
    EXPECT_GT(infeasible_seen, 100);
}

// H = I, f = 0, rows z1 >= 1 and -z1 + delta z2 >= -1 + 1e-5: once row 1 is active,
// row 2 meets it at an angle of about delta, so w = delta^2 falls below the full-step
// guard for delta <= 2e-7. The step is sound all the same and reaches the optimum
// (1, 1e-5 / delta); with delta = 0 the rows contradict each other.
TEST(QpKwik, FullStepOfANearlyParallelRow)
{
    for (double delta : {1e-3, 2e-7, 1e-7, 1e-9, 1e-12, 1e-20}) {
        const std::string what = "delta " + std::to_string(delta);
        Qp q = unit_qp(2, {0, 0}, 2, {1, -1, 0, delta}, {1, -1 + 1e-5});
        Solve s = solve(q, {0, 0});
        EXPECT_EQ(s.status, 3.0) << what;
        EXPECT_EQ(s.flags, (std::vector<int16_t>{1, 1})) << what;
        ASSERT_EQ(s.x.size(), 2u);
        EXPECT_EQ(s.x[0], 1.0) << what;
        EXPECT_NEAR(s.x[1], 1e-5 / delta, 1e-9 * (1e-5 / delta)) << what;
        expect_kkt(q, s, what);
    }
    Solve none = solve(unit_qp(2, {0, 0}, 2, {1, -1, 0, 0}, {1, -1 + 1e-5}), {0, 0});
    EXPECT_EQ(none.status, -1.0);
    EXPECT_EQ(none.flags, (std::vector<int16_t>{1, 0}));
}

} // namespace

namespace {

// A double integrator driven against its position bound: along the closed-loop
// trajectory, starting each solve from the previous step's flags reaches the cold
// solution in fewer iterations over the whole run.
TEST(QpKwik, WarmStartsAlongATrajectory)
{
    qpfx::Mpc p = qpfx::double_integrator(20);
    std::vector<double> x = {0.2, 1.2};
    std::vector<int16_t> flags(static_cast<size_t>(p.qp.m), 0);
    double cold_iter = 0, warm_iter = 0;
    int steps_with_active_rows = 0;
    for (int t = 0; t < 40; ++t) {
        qpfx::mpc_at(p, x);
        Solve c = solve(p.qp, std::vector<int16_t>(static_cast<size_t>(p.qp.m), 0), 32767);
        Solve w = solve(p.qp, flags, 32767);
        ASSERT_GE(c.status, 1.0) << "step " << t;
        ASSERT_GE(w.status, 1.0) << "step " << t;
        double scale = 1.0;
        for (double v : c.x) scale = std::max(scale, std::fabs(v));
        for (int i = 0; i < p.qp.n; ++i) EXPECT_NEAR(w.x[i], c.x[i], 1e-10 * scale) << "step " << t;
        EXPECT_EQ(w.flags, c.flags) << "step " << t;
        cold_iter += c.status - 1.0;
        warm_iter += w.status - 1.0;
        for (int16_t v : w.flags) {
            if (v != 0) {
                ++steps_with_active_rows;
                break;
            }
        }
        flags = w.flags;
        x = qpfx::mpc_step(p, x, w.x);
    }
    EXPECT_GT(steps_with_active_rows, 20);
    EXPECT_LT(warm_iter, cold_iter);
}

} // namespace

namespace {

// A NaN or an infinity in any input ends the solve with some status and nothing read
// or written out of place (the sanitizer build watches), cold and warm.
TEST(QpKwik, NonFiniteDataEndsTheSolve)
{
    std::mt19937 g(3);
    for (double bad : {th::kNaN, th::kInf, -th::kInf}) {
        for (int which = 0; which < 5; ++which) {
            for (int pos : {0, 5}) {
                Qp q = qpfx::random_qp(g, 4, 6, false);
                std::vector<double> *arrays[] = {&q.Linv, &q.Hinv, &q.f, &q.Ac, &q.b};
                std::vector<double> &v = *arrays[which];
                v[static_cast<size_t>(pos) % v.size()] = bad;
                for (const std::vector<int16_t> &flags :
                     {std::vector<int16_t>(6, 0), std::vector<int16_t>{1, 0, 1, 0, 0, 1}}) {
                    Solve s = solve(q, flags, 200);
                    EXPECT_TRUE(s.status >= 1.0 || s.status == 0.0 || s.status == -1.0 || s.status == -2.0)
                        << s.status;
                    EXPECT_EQ(s.x.size(), 4u);
                    EXPECT_EQ(s.lambda.size(), 6u);
                    EXPECT_EQ(s.flags.size(), 6u);
                }
            }
        }
    }
}

} // namespace

namespace {

// Ties go to the first position; stopping at the iteration limit right after the tied
// choice shows which row it took.
TEST(QpKwik, TiesGoToTheFirstPosition)
{
    // Warm start, rows z1 >= -2 and z2 >= -2 against f = (1, 1): both multipliers are
    // exactly -1; the first is dropped, then the limit strikes.
    Solve w = solve(unit_qp(2, {1, 1}, 2, {1, 0, 0, 1}, {-2, -2}), {1, 1}, 1);
    EXPECT_EQ(w.status, 0.0);
    EXPECT_EQ(w.flags, (std::vector<int16_t>{0, 1}));
    // Partial step: rows z1 >= 0 and z2 >= 0 active with multipliers (1, 2); the entering
    // row z1 + 2 z2 + z3 >= 10 has r = (1, 2), so both ratios are exactly 1.
    Qp q = unit_qp(3, {1, 2, 0}, 3, {1, 0, 1, 0, 1, 2, 0, 0, 1}, {0, 0, 10});
    Solve p = solve(q, {1, 1, 0}, 1);
    EXPECT_EQ(p.status, 0.0);
    EXPECT_EQ(p.flags, (std::vector<int16_t>{0, 1, 0}));
    EXPECT_EQ(p.lambda, (std::vector<double>{0, 0, 1}));
    EXPECT_EQ(p.x, (std::vector<double>{0, 0, 1}));
    // Run to the end, the same problem is solved: only row 3 active.
    Solve full = solve(q, {1, 1, 0});
    EXPECT_GE(full.status, 1.0);
    EXPECT_EQ(full.flags, (std::vector<int16_t>{0, 0, 1}));
}

} // namespace

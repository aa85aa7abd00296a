// closedsim in quadratic-program mode through the host: a constrained MPC of a double
// integrator checked step by step against the optimality conditions of each step's QP,
// the reference and disturbance windows the controller sees, and failing steps.
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "harness.hpp"
#include "sim_cases.hpp"

namespace {

using sim::Inputs;
using sim::Mat;
using tessel::Value;
using Vec = std::vector<double>;

double at(const Value &m, int64_t t, int64_t j) { return m.doubles()[t + j * m.rows()]; }

// The optimum of min 0.5 z'Hz + f'z subject to A z >= b (strictly convex H), found by
// trying every active set: the one whose equality-constrained optimum is feasible and
// has non-negative multipliers. Returns false when none qualifies.
bool kkt_optimum(const Mat &H, const Vec &f, const Mat &A, const Vec &b, Vec &z)
{
    const int n = H.rows, m = A.rows;
    const double tol = 1e-8;
    for (uint32_t set = 0; set < (1u << m); ++set) {
        std::vector<int> act;
        for (int i = 0; i < m; ++i)
            if (set & (1u << i)) act.push_back(i);
        const int k = static_cast<int>(act.size());
        if (k > n) continue;
        Mat K(n + k, n + k);
        Vec rhs(static_cast<size_t>(n + k));
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) K(i, j) = H(i, j);
            rhs[static_cast<size_t>(i)] = -f[static_cast<size_t>(i)];
        }
        for (int a = 0; a < k; ++a) {
            for (int j = 0; j < n; ++j) {
                K(n + a, j) = A(act[static_cast<size_t>(a)], j);
                K(j, n + a) = -A(act[static_cast<size_t>(a)], j);
            }
            rhs[static_cast<size_t>(n + a)] = b[static_cast<size_t>(act[static_cast<size_t>(a)])];
        }
        Mat Kinv;
        try {
            Kinv = sim::inverse(K);
        } catch (const std::exception &) {
            continue; // dependent active rows
        }
        Vec sol(static_cast<size_t>(n + k), 0.0);
        for (int i = 0; i < n + k; ++i)
            for (int j = 0; j < n + k; ++j) sol[static_cast<size_t>(i)] += Kinv(i, j) * rhs[static_cast<size_t>(j)];
        bool ok = true;
        for (int a = 0; a < k && ok; ++a) ok = sol[static_cast<size_t>(n + a)] >= -tol;
        for (int i = 0; i < m && ok; ++i) {
            double s = 0;
            for (int j = 0; j < n; ++j) s += A(i, j) * sol[static_cast<size_t>(j)];
            ok = s >= b[static_cast<size_t>(i)] - tol * (1 + std::fabs(b[static_cast<size_t>(i)]));
        }
        if (ok) {
            z.assign(sol.begin(), sol.begin() + n);
            return true;
        }
    }
    return false;
}

Vec times_t(const Mat &K, const Vec &x) // K' * x
{
    Vec y(static_cast<size_t>(K.cols), 0.0);
    for (int j = 0; j < K.cols; ++j)
        for (int i = 0; i < K.rows; ++i) y[static_cast<size_t>(j)] += K(i, j) * x[static_cast<size_t>(i)];
    return y;
}

// A constrained MPC of the double integrator, with an estimator whose gains act because
// the controller starts from another state than the plant.
Inputs constrained_loop(double Tf)
{
    Inputs in = sim::integrator(Tf);
    sim::set_mpc(in, 4, 1.0, 0.1, 0.5);
    in["xp0"] = th::col({5, 0});
    in["lastx"] = th::col({4, 0.5});
    in["M"] = th::mat(2, 1, {0.5, 0.2});
    in["L"] = th::mat(2, 1, {0.6, 0.3});
    in["ref_signal"] = th::mat(1, 1, {1});
    return in;
}

TEST(SimQp, EveryStepAppliesTheOptimumOfItsQp)
{
    const int T = 30, p = 4;
    Inputs in = constrained_loop(T);
    std::vector<Value> out = sim::run(in);
    const Value &mv = out[0], &y = out[1], &xps = out[2], &xs = out[3], &st = out[4];
    const Mat Hinv = sim::to_mat(in["Hinv"]), H = sim::inverse(Hinv);
    const Mat Kx = sim::to_mat(in["Kx"]), Kr = sim::to_mat(in["Kr"]), Ku1 = sim::to_mat(in["Ku1"]);
    const Mat Ac = sim::to_mat(in["Ac"]), Mlim = sim::to_mat(in["Mlim"]), Mu1 = sim::to_mat(in["Mu1"]);
    const double M[2] = {0.5, 0.2}, L[2] = {0.6, 0.3};
    double u_prev = 0.0;
    int warm_saved = 0;
    int bounded = 0;
    for (int t = 0; t < T; ++t) {
        SCOPED_TRACE(t);
        // The step's data from the recorded trajectories.
        const double x[2] = {at(xs, t, 0), at(xs, t, 1)};
        const double xp[2] = {at(xps, t, 0), at(xps, t, 1)};
        EXPECT_NEAR(at(y, t, 0), xp[0], 1e-12);
        const double e = at(y, t, 0) - x[0];
        const Vec xqp = {x[0] + M[0] * e, x[1] + M[1] * e};
        const Vec r(p, 1.0), u = {u_prev};
        Vec f(static_cast<size_t>(H.rows), 0.0);
        for (const auto &term : {times_t(Kx, xqp), times_t(Kr, r), times_t(Ku1, u)})
            for (size_t i = 0; i + 1 < f.size(); ++i) f[i] += term[i]; // the slack's entry stays 0
        Vec b(static_cast<size_t>(Ac.rows));
        for (int i = 0; i < Ac.rows; ++i) b[static_cast<size_t>(i)] = -Mlim(i, 0) - Mu1(i, 0) * u_prev;
        Vec z;
        ASSERT_TRUE(kkt_optimum(H, f, Ac, b, z));
        ASSERT_GE(at(st, t, 0), 1.0);
        const double du = at(mv, t, 0) - u_prev;
        EXPECT_NEAR(du, z[0], 1e-7 * (1 + std::fabs(z[0])));
        EXPECT_LE(std::fabs(at(mv, t, 0)), 0.5 + 1e-9);
        if (std::fabs(std::fabs(at(mv, t, 0)) - 0.5) < 1e-9) ++bounded;
        EXPECT_EQ(at(out[5], t, 0), 0.0);
        // The next states follow from the recorded move.
        if (t + 1 < T) {
            const double un = at(mv, t, 0);
            EXPECT_NEAR(at(xps, t + 1, 0), xp[0] + xp[1] + 0.5 * un, 1e-9);
            EXPECT_NEAR(at(xps, t + 1, 1), xp[1] + un, 1e-9);
            EXPECT_NEAR(at(xs, t + 1, 0), x[0] + x[1] + 0.5 * un + L[0] * e, 1e-9);
            EXPECT_NEAR(at(xs, t + 1, 1), x[1] + un + L[1] * e, 1e-9);
        }
        // The same step solved from a cold start: a run of one step from this state.
        Inputs one = constrained_loop(1);
        one["xp0"] = th::col({xp[0], xp[1]});
        one["lastx"] = th::col({x[0], x[1]});
        one["lastu"] = th::col({u_prev});
        std::vector<Value> first = sim::run(one);
        EXPECT_NEAR(at(first[0], 0, 0), at(mv, t, 0), 1e-9);
        // The active set carried from the step before: where it still holds, the warm
        // start needs no iteration while the cold start does.
        if (at(st, t, 0) == 1.0 && at(first[4], 0, 0) > 1.0) ++warm_saved;
        u_prev = at(mv, t, 0);
    }
    EXPECT_GE(bounded, 2) << "the move bounds should become active";
    EXPECT_GE(warm_saved, 2) << "the active set should be carried from step to step";
    EXPECT_NEAR(at(xps, T - 1, 0), 1.0, 0.02) << "the output should settle at the reference";
}

// An unconstrained controller (isQP false) of one decision variable with Hinv = 1, whose
// gains weigh the window entries by powers of ten: the move increment -f(1) spells out
// the references and disturbances the controller saw, digit by digit.
Inputs window_probe(double Tf, int nv)
{
    Inputs in = sim::integrator(Tf);
    const int p = 3, nvv = (p + 1) * nv;
    in["openloop"] = tessel::make_bool(false);
    in["isQP"] = tessel::make_bool(false);
    in["p"] = th::num(p);
    in["degrees"] = th::num(1);
    in["nv"] = th::num(nv);
    in["Hinv"] = th::mat(1, 1, {1});
    in["Kx"] = th::mat(2, 1, {0, 0});
    in["Ku1"] = th::mat(1, 1, {0});
    in["Kut"] = th::mat(1, 1, {0});
    in["utarget"] = th::col({0});
    in["Kr"] = th::mat(p, 1, {0, 0, 0});
    in["Kv"] = th::mat(nvv, 1, Vec(static_cast<size_t>(nvv), 0.0));
    in["voff"] = th::col(Vec(static_cast<size_t>(nv - 1), 0.0));
    in["vpoff"] = th::col(Vec(static_cast<size_t>(nv - 1), 0.0));
    in["md_signal"] = th::mat(nv - 1, nv > 1 ? 2 : 1, nv > 1 ? Vec{5, 6} : Vec{});
    in["Bv"] = th::mat(2, nv, Vec(static_cast<size_t>(2 * nv), 0.0));
    in["Bvp"] = th::mat(2, nv, Vec(static_cast<size_t>(2 * nv), 0.0));
    in["Dvm"] = th::mat(1, nv, Vec(static_cast<size_t>(nv), 0.0));
    in["Dvp"] = th::mat(1, nv, Vec(static_cast<size_t>(nv), 0.0));
    in["ref_signal"] = th::mat(1, 4, {1, 2, 3, 4});
    return in;
}

Vec increments(const std::vector<Value> &out)
{
    Vec du;
    double last = 0;
    for (int64_t t = 0; t < out[0].rows(); ++t) {
        EXPECT_EQ(at(out[4], t, 0), 1.0);
        du.push_back(-(at(out[0], t, 0) - last));
        last = at(out[0], t, 0);
    }
    return du;
}

TEST(SimQp, ReferenceAndDisturbanceWindows)
{
    // References, weights 1, 10, 100 over the horizon; four columns for six steps.
    Inputs in = window_probe(6, 1);
    in["Kr"] = th::mat(3, 1, {1, 10, 100});
    EXPECT_EQ(increments(sim::run(in)), (Vec{111, 222, 333, 444, 444, 444})); // copies of column t + 1
    in["isPreviewREF"] = tessel::make_bool(true);
    EXPECT_EQ(increments(sim::run(in)), (Vec{432, 443, 444, 444, 444, 444})); // columns t + 2 .. t + 4
    // nv = 1: the window holds p + 1 ones.
    in = window_probe(2, 1);
    in["Kv"] = th::mat(4, 1, {1, 10, 100, 1000});
    EXPECT_EQ(increments(sim::run(in)), (Vec{1111, 1111}));
    // One measured disturbance of two columns, each block [v; 1], with and without preview.
    in = window_probe(3, 2);
    in["Kv"] = th::mat(8, 1, {1, 1e4, 10, 1e5, 100, 1e6, 1000, 1e7});
    EXPECT_EQ(increments(sim::run(in)), (Vec{5555 + 11110000, 6666 + 11110000, 6666 + 11110000}));
    in["isPreviewMD"] = tessel::make_bool(true);
    EXPECT_EQ(increments(sim::run(in)), (Vec{6665 + 11110000, 6666 + 11110000, 6666 + 11110000}));
}

TEST(SimQp, FailingStepsHoldTheMove)
{
    // z1 >= 1 and -z1 >= 1: infeasible at every step; and z1 >= 1, -z1 >= -1, feasible
    // but needing more than the one iteration allowed at the first step: status 0.0
    // (the flags it leaves solve the next step).
    struct Case {
        Value Mlim;
        double maxiter;
        bool infeasible;
    };
    for (const Case &c : {Case{th::col({-1, -1}), 50, true}, Case{th::col({-1, 1}), 1, false}}) {
        Inputs in = window_probe(3, 1);
        in["isQP"] = tessel::make_bool(true);
        in["degrees"] = th::num(2);
        in["Hinv"] = th::mat(2, 2, {1, 0, 0, 1});
        in["Linv"] = th::mat(2, 2, {1, 0, 0, 1});
        for (const char *g : {"Kx", "Kr", "Ku1", "Kut"}) {
            Mat k = sim::to_mat(in[g]);
            in[g] = th::mat(k.rows, 2, Vec(static_cast<size_t>(2 * k.rows), 0.0));
        }
        in["Kv"] = th::mat(4, 2, Vec(8, 0.0));
        in["Ac"] = th::mat(2, 2, {1, -1, 0, 0});
        in["Mlim"] = c.Mlim;
        in["Mx"] = th::mat(2, 2, Vec(4, 0.0));
        in["Mu1"] = th::mat(2, 1, Vec(2, 0.0));
        in["Mv"] = th::mat(2, 4, Vec(8, 0.0));
        in["maxiter"] = th::num(c.maxiter);
        in["uoff"] = th::col({0.5});
        in["lastu"] = th::col({0.25});
        in["un_signal"] = th::mat(1, 2, {0.125, 0.0625});
        std::vector<Value> out = sim::run(in);
        const double noise[3] = {0.125, 0.0625, 0.0625};
        for (int t = 0; t < (c.infeasible ? 3 : 1); ++t) {
            if (c.infeasible) {
                EXPECT_LT(at(out[4], t, 0), 0.0) << t;
            } else {
                EXPECT_EQ(at(out[4], t, 0), 0.0) << t;
            }
            EXPECT_EQ(at(out[0], t, 0), (0.5 + 0.25) + noise[t]) << t;
        }
    }
}

// A signal or an initial state that is not a number makes the step's move not finite:
// the move is held with status -3 at every step, in QP mode on either road and in
// explicit mode (region 0), with NaN only where the signal itself is recorded.
TEST(SimQp, NonFiniteSignalsHoldTheMove)
{
    struct Case {
        const char *what;
        bool isQP, isexplicit;
        const char *input;
        Value value;
    };
    const double kNaN = th::kNaN, kInf = th::kInf;
    const Case cases[] = {
        {"NaN state, constrained", true, false, "x0", th::col({kNaN, 0})},
        {"NaN state, unconstrained", false, false, "x0", th::col({kNaN, 0})},
        {"NaN state, explicit law", false, true, "x0", th::col({kNaN, 0})},
        {"infinite state, explicit law", false, true, "x0", th::col({kInf, 0})},
        {"NaN reference, constrained", true, false, "ref_signal", th::mat(1, 1, {kNaN})},
        {"infinite reference, unconstrained", false, false, "ref_signal", th::mat(1, 1, {-kInf})},
        {"NaN measurement noise, explicit law", false, true, "mn_signal", th::mat(1, 1, {kNaN})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Inputs in = constrained_loop(4);
        if (c.isexplicit) sim::set_saturated_law(in, {0.6, 1.2}, 0.5, 100);
        in["isQP"] = tessel::make_bool(c.isQP);
        in["M"] = th::mat(2, 1, {0.5, 0.2});
        in["lastu"] = th::col({0.25});
        in["uoff"] = th::col({0.5});
        if (std::string(c.input) == "x0") {
            in["xp0"] = c.value;
            in["lastx"] = c.value;
        } else {
            in[c.input] = c.value;
        }
        std::vector<Value> out = sim::run(in);
        for (int t = 0; t < 4; ++t) {
            EXPECT_EQ(at(out[4], t, 0), -3.0) << t;
            EXPECT_EQ(at(out[0], t, 0), 0.5 + 0.25) << t;
            EXPECT_EQ(at(out[5], t, 0), 0.0) << t;
        }
    }
}

// A row with Mlim = -Inf (z >= +Inf) can never hold: every step is infeasible and holds
// the move. Mlim = +Inf is a row that never binds: the run is that of a bound too far
// away to matter, bit for bit.
TEST(SimQp, InfiniteLimits)
{
    Inputs in = constrained_loop(6);
    Vec lim = sim::to_mat(in["Mlim"]).v;
    lim[0] = -th::kInf;
    in["Mlim"] = th::col(lim);
    in["lastu"] = th::col({0.25});
    std::vector<Value> out = sim::run(in);
    for (int t = 0; t < 6; ++t) {
        EXPECT_EQ(at(out[4], t, 0), -1.0) << t;
        EXPECT_EQ(at(out[0], t, 0), 0.25) << t;
    }
    Inputs inf = constrained_loop(6), far = constrained_loop(6);
    lim = sim::to_mat(inf["Mlim"]).v;
    lim[0] = th::kInf;
    inf["Mlim"] = th::col(lim);
    lim[0] = 1e300;
    far["Mlim"] = th::col(lim);
    std::vector<Value> a = sim::run(inf), b = sim::run(far);
    for (int k = 0; k < 6; ++k) th::expect_same_bits(a[k].to_vector(), b[k].to_vector(), "output " + std::to_string(k));
    for (int t = 0; t < 6; ++t) EXPECT_GE(at(a[4], t, 0), 1.0) << t;
}

// Linv must be the inverse of the lower factor L of H = L L', so that Linv' Linv =
// Hinv. Factors computed apart from a Hessian of condition 1e8 pass; the inverse of the
// upper factor, Hinv itself and zero are refused, naming Linv.
TEST(SimQp, LinvMustFactorHinv)
{
    Inputs in = constrained_loop(3);
    const Mat H = sim::set_mpc(in, 4, 1.0, 0.1, 0.5);
    const Mat L = sim::cholesky_lower(H);
    struct Case {
        const char *what;
        Mat Linv;
    };
    const Case wrong[] = {
        {"inverse of the upper factor", sim::inverse(sim::transpose(L))},
        {"Hinv", sim::inverse(H)},
        {"zero", Mat(H.rows, H.cols)},
    };
    for (const Case &c : wrong) {
        Inputs bad = in;
        bad["Linv"] = sim::value(c.Linv);
        tessel::Error e = th::call_error("closedsim", 6, bad.args);
        EXPECT_EQ(e.id(), "RHC:computation:ClosedSimLinvNotFactor") << c.what;
        const std::string msg = e.what();
        EXPECT_NE(msg.find("\"Linv\""), std::string::npos) << msg;
        EXPECT_NE(msg.find("\"Hinv\""), std::string::npos) << msg;
    }
    // H = Q diag(1 .. 1e8) Q' with Q a product of plane rotations, the slack's entry
    // kept apart, then Hinv and Linv each computed from H.
    const int n = H.rows;
    Mat Q(n - 1, n - 1);
    for (int i = 0; i < n - 1; ++i) Q(i, i) = 1.0;
    for (int i = 0; i + 1 < n - 1; ++i) {
        const double c = std::cos(0.7 + i), s = std::sin(0.7 + i);
        Mat G(n - 1, n - 1);
        for (int k = 0; k < n - 1; ++k) G(k, k) = 1.0;
        G(i, i) = c, G(i + 1, i + 1) = c, G(i, i + 1) = -s, G(i + 1, i) = s;
        Q = sim::mul(Q, G);
    }
    Mat D(n - 1, n - 1);
    for (int i = 0; i < n - 1; ++i) D(i, i) = std::pow(1e8, static_cast<double>(i) / (n - 2));
    const Mat Hq = sim::mul(sim::mul(Q, D), sim::transpose(Q));
    Mat Hc(n, n);
    for (int i = 0; i < n - 1; ++i)
        for (int j = 0; j < n - 1; ++j) Hc(i, j) = 0.5 * (Hq(i, j) + Hq(j, i));
    Hc(n - 1, n - 1) = 2e5;
    Inputs ill = in;
    ill["Hinv"] = sim::value(sim::inverse(Hc));
    ill["Linv"] = sim::value(sim::inverse(sim::cholesky_lower(Hc)));
    EXPECT_EQ(sim::run(ill).size(), 6u);
}

TEST(SimQp, UnwindsAtEveryAllocationFailure)
{
    Inputs in = constrained_loop(3);
    in["simBar"] = tessel::make_bool(true);
    sim::expect_clean_unwinding(in);
}

} // namespace

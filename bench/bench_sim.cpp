// closedsim per step through the host, in quadratic-program mode on the condensed MPC
// families of the QP benchmark (a double integrator, horizons 10/20/30; a seeded stable
// 4-state 2-input system, horizons 10/20) and in explicit mode (a saturated law of three
// regions); beside each QP family, rhc_solveQP alone on the same steps' data, warm
// started as in the loop. Time and allocator blocks per step.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "harness.hpp"
#include "qp_fixtures.hpp"
#include "sim_cases.hpp"

extern "C" {
tqrt_context run_time_context = {true, false, 0, nullptr, "bench_sim", nullptr, false, {0, 0, 0, 0}, nullptr};
}

namespace {

using View = th::Borrowed;
using Vec = std::vector<double>;
using tessel::Value;

Value mat(int r, int c, const Vec &v) { return tessel::make_double(r, c, v); }
Value zeros(int r, int c) { return tessel::make_double(r, c, Vec(static_cast<size_t>(r * c), 0.0)); }

// The family's plant under its MPC in the move-increment form closedsim applies:
// z = [du_0; ...; du_{N-1}; slack], moves u_k = u + du_0 + ... + du_k, the same cost
// (outputs and moves weighed) and the same bounds |u| <= umax, |y| <= ymax as rows of
// Ac z >= -Mlim - Mx x - Mu1 u; the slack is weighed and left out of every row.
sim::Inputs mpc_loop(const qpfx::Mpc &p, const Vec &x0, double Tf)
{
    const int nx = p.nx, nu = p.nu, ny = p.ny, N = p.N, R = N * ny, nz = N * nu, n = nz + 1;
    // T: block lower-triangular identities (U = 1 u + T dU); Ssum = Su (1 (x) I).
    Vec SuT(static_cast<size_t>(R * nz), 0.0), Ssum(static_cast<size_t>(R * nu), 0.0);
    for (int l = 0; l < R; ++l)
        for (int j = 0; j < nz; ++j) {
            double s = 0;
            for (int k = j; k < nz; k += nu) s += p.Su[l + k * R];
            SuT[l + j * R] = s;
            Ssum[l + (j % nu) * R] += p.Su[l + j * R];
        }
    auto Tm = [&](int i, int j) { return (i % nu == j % nu && j <= i) ? 1.0 : 0.0; };
    Vec H(static_cast<size_t>(n * n), 0.0), Kx(static_cast<size_t>(nx * n), 0.0), Ku1(static_cast<size_t>(nu * n), 0.0);
    for (int i = 0; i < nz; ++i) {
        for (int j = 0; j < nz; ++j) {
            double s = 0, t = 0;
            for (int l = 0; l < R; ++l) s += SuT[l + i * R] * SuT[l + j * R];
            for (int k = 0; k < nz; ++k) t += Tm(k, i) * Tm(k, j);
            H[i + j * n] = 2.0 * (s + p.rho * t);
        }
        for (int a = 0; a < nx; ++a) {
            double s = 0;
            for (int l = 0; l < R; ++l) s += p.Sx[l + a * R] * SuT[l + i * R];
            Kx[a + i * nx] = 2.0 * s;
        }
        for (int c = 0; c < nu; ++c) {
            double s = 0, t = 0;
            for (int l = 0; l < R; ++l) s += Ssum[l + c * R] * SuT[l + i * R];
            for (int k = c; k < nz; k += nu) t += Tm(k, i);
            Ku1[c + i * nu] = 2.0 * (s + p.rho * t);
        }
    }
    H[nz + nz * n] = 2e5;
    qpfx::Qp q;
    q.n = n;
    qpfx::set_hessian(q, H);
    const int m = 2 * nz + 2 * R;
    Vec Ac(static_cast<size_t>(m * n), 0.0), Mlim(static_cast<size_t>(m), 0.0), Mx(static_cast<size_t>(m * nx), 0.0),
        Mu1(static_cast<size_t>(m * nu), 0.0);
    for (int i = 0; i < nz; ++i) {
        for (int j = 0; j < nz; ++j) {
            Ac[i + j * m] = Tm(i, j);
            Ac[nz + i + j * m] = -Tm(i, j);
        }
        Mlim[i] = Mlim[nz + i] = p.umax;
        Mu1[i + (i % nu) * m] = 1.0;
        Mu1[nz + i + (i % nu) * m] = -1.0;
    }
    for (int l = 0; l < R; ++l) {
        const int lo = 2 * nz + l, hi = 2 * nz + R + l;
        for (int j = 0; j < nz; ++j) {
            Ac[lo + j * m] = SuT[l + j * R];
            Ac[hi + j * m] = -SuT[l + j * R];
        }
        Mlim[lo] = Mlim[hi] = p.ymax;
        for (int a = 0; a < nx; ++a) {
            Mx[lo + a * m] = p.Sx[l + a * R];
            Mx[hi + a * m] = -p.Sx[l + a * R];
        }
        for (int c = 0; c < nu; ++c) {
            Mu1[lo + c * m] = Ssum[l + c * R];
            Mu1[hi + c * m] = -Ssum[l + c * R];
        }
    }
    sim::Inputs in = sim::integrator(Tf);
    Vec idx;
    for (int i = 1; i <= ny; ++i) idx.push_back(i);
    in["openloop"] = tessel::make_bool(false);
    in["isQP"] = tessel::make_bool(true);
    for (const char *c : {"nxp", "nx", "nxQP"}) in[c] = tessel::make_scalar(nx);
    for (const char *c : {"nym", "ny"}) in[c] = tessel::make_scalar(ny);
    in["nu"] = tessel::make_scalar(nu);
    in["xp0"] = in["lastx"] = tessel::make_column(x0);
    for (const char *c : {"xpoff", "xoff", "dxpoff"}) in[c] = tessel::make_column(Vec(static_cast<size_t>(nx), 0.0));
    for (const char *c : {"ypoff", "yoff"}) in[c] = tessel::make_column(Vec(static_cast<size_t>(ny), 0.0));
    for (const char *c : {"lastu", "uoff", "upoff", "utarget"}) in[c] = tessel::make_column(Vec(static_cast<size_t>(nu), 0.0));
    in["myindex"] = tessel::make_column(idx);
    for (const char *c : {"ref_signal", "mn_signal"}) in[c] = zeros(ny, 1);
    for (const char *c : {"un_signal", "mv_signal"}) in[c] = zeros(nu, 1);
    for (const char *c : {"A", "Ap"}) in[c] = mat(nx, nx, p.A);
    for (const char *c : {"Bu", "Bup"}) in[c] = mat(nx, nu, p.B);
    for (const char *c : {"Cm", "Cp"}) in[c] = mat(ny, nx, p.C);
    for (const char *c : {"Bv", "Bvp"}) in[c] = zeros(nx, 1);
    for (const char *c : {"Dvm", "Dvp"}) in[c] = zeros(ny, 1);
    in["Bdp"] = zeros(nx, 0);
    in["Ddp"] = zeros(ny, 0);
    for (const char *c : {"L", "M"}) in[c] = zeros(nx, ny);
    in["p"] = tessel::make_scalar(N);
    in["degrees"] = tessel::make_scalar(n);
    in["maxiter"] = tessel::make_scalar(200);
    in["Kx"] = mat(nx, n, Kx);
    in["Kr"] = zeros(R, n);
    in["Ku1"] = mat(nu, n, Ku1);
    in["Kv"] = zeros(N + 1, n);
    in["Kut"] = zeros(nu, n);
    in["Hinv"] = mat(n, n, q.Hinv);
    in["Linv"] = mat(n, n, q.Linv);
    in["Ac"] = mat(m, n, Ac);
    in["Mlim"] = tessel::make_column(Mlim);
    in["Mx"] = mat(m, nx, Mx);
    in["Mu1"] = mat(m, nu, Mu1);
    in["Mv"] = zeros(m, N + 1);
    return in;
}

struct Family {
    const char *name;
    int steps;
    sim::Inputs in;
};

Family &family(int which)
{
    static std::vector<std::unique_ptr<Family>> cache(6);
    if (!cache[static_cast<size_t>(which)]) {
        Family f;
        if (which < 3) {
            const char *names[3] = {"double integrator N=10", "double integrator N=20", "double integrator N=30"};
            f = {names[which], 40, mpc_loop(qpfx::double_integrator(10 * (which + 1)), {0.2, 1.2}, 40)};
        } else if (which < 5) {
            const char *names[2] = {"random 4x2 N=10", "random 4x2 N=20"};
            f = {names[which - 3], 30,
                 mpc_loop(qpfx::random_system(10 * (which - 2), 3), {1.2, -1.2, 0.6, 1.2}, 30)};
        } else {
            sim::Inputs in = sim::integrator(40);
            sim::set_saturated_law(in, {0.6, 1.2}, 0.5, 100);
            in["xp0"] = in["lastx"] = tessel::make_column({4, -1});
            f = {"explicit saturated law, 3 regions", 40, in};
        }
        cache[static_cast<size_t>(which)] = std::make_unique<Family>(std::move(f));
    }
    return *cache[static_cast<size_t>(which)];
}

// A closedsim run of the family's steps per iteration; time and blocks per step (the
// blocks of a run of no step, the entry's own, taken off).
void BM_closedsim_step(benchmark::State &state)
{
    Family &f = family(static_cast<int>(state.range(0)));
    tessel::Host &h = tessel::Host::instance();
    state.SetLabel(f.name);
    sim::Inputs none = f.in;
    none["Tf"] = tessel::make_scalar(0);
    h.call("closedsim", 6, none.args);
    const int64_t entry_blocks = h.last_stats().blocks_allocated;
    double seconds = 0, runs = 0, status = 0;
    int64_t blocks = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        std::vector<Value> out = h.call("closedsim", 6, f.in.args);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        blocks = h.last_stats().blocks_allocated;
        status = out[4].to_vector().back();
        runs += 1;
    }
    state.counters["us_per_step"] = 1e6 * seconds / (runs * f.steps);
    state.counters["blocks_per_step"] = static_cast<double>(blocks - entry_blocks) / f.steps;
    state.counters["last_status"] = status;
}
BENCHMARK(BM_closedsim_step)->DenseRange(0, 5);

// One step's data for rhc_solveQP, as the loop hands it over.
struct QpStep {
    std::unique_ptr<View> xQP, u, b;
    std::vector<bool> warm;
};

// rhc_solveQP alone on each step of the family's closed loop: the states and moves
// recorded by a closedsim run give xQP and u, b = -Mlim - Mx xQP - Mu1 u, and the flags
// of the previous step's solve the warm start.
void BM_rhc_solveQP_alone(benchmark::State &state)
{
    Family &f = family(static_cast<int>(state.range(0)));
    tessel::Host &h = tessel::Host::instance();
    state.SetLabel(f.name);
    sim::Inputs &in = f.in;
    const std::vector<Value> out = h.call("closedsim", 6, in.args);
    const sim::Mat Mlim = sim::to_mat(in["Mlim"]), Mx = sim::to_mat(in["Mx"]), Mu1 = sim::to_mat(in["Mu1"]);
    const sim::Mat X = sim::to_mat(out[3]), MV = sim::to_mat(out[0]);
    const int nx = X.cols, nu = MV.cols, m = Mlim.rows, T = f.steps;
    auto view = [](const Value &v) {
        return std::make_unique<View>(static_cast<int32_t>(v.rows()), static_cast<int32_t>(v.cols()), v.to_vector());
    };
    auto Kx = view(in["Kx"]), Kr = view(in["Kr"]), Ku1 = view(in["Ku1"]), Kv = view(in["Kv"]), Kut = view(in["Kut"]);
    auto Hinv = view(in["Hinv"]), Linv = view(in["Linv"]), Ac = view(in["Ac"]);
    View r(Vec(static_cast<size_t>(sim::to_mat(in["Kr"]).rows), 0.0));
    View vv(Vec(static_cast<size_t>(sim::to_mat(in["Kv"]).rows), 1.0));
    View ut(Vec(static_cast<size_t>(nu), 0.0));
    const double degrees = in["degrees"].scalar();
    std::vector<QpStep> steps(static_cast<size_t>(T));
    for (int t = 0; t < T; ++t) {
        Vec x(static_cast<size_t>(nx)), u(static_cast<size_t>(nu), 0.0), b(static_cast<size_t>(m));
        for (int a = 0; a < nx; ++a) x[static_cast<size_t>(a)] = X(t, a);
        if (t > 0)
            for (int c = 0; c < nu; ++c) u[static_cast<size_t>(c)] = MV(t - 1, c);
        for (int i = 0; i < m; ++i) {
            double s = -Mlim(i, 0);
            for (int a = 0; a < nx; ++a) s -= Mx(i, a) * x[static_cast<size_t>(a)];
            for (int c = 0; c < nu; ++c) s -= Mu1(i, c) * u[static_cast<size_t>(c)];
            b[static_cast<size_t>(i)] = s;
        }
        QpStep &st = steps[static_cast<size_t>(t)];
        st.xQP = std::make_unique<View>(x);
        st.u = std::make_unique<View>(u);
        st.b = std::make_unique<View>(b);
    }
    // Solves one step from warm flags.
    auto solve = [&](QpStep &st, const std::vector<bool> &warm, bool run = true) {
        const qpfx::SolveQpIn qin{&st.xQP->rec, &Kx->rec,   &Kr->rec,   &r.rec,  &Ku1->rec,
                                  &st.u->rec,   &Kv->rec,   &vv.rec,    &Kut->rec, &ut.rec,
                                  &Linv->rec,   &Hinv->rec, &Ac->rec,   &st.b->rec,
                                  static_cast<double>(m), degrees, 200, true};
        return qpfx::run_solveQP(qin, warm, run);
    };
    std::vector<bool> flags(static_cast<size_t>(m), false);
    for (QpStep &st : steps) {
        st.warm = flags;
        flags = solve(st, flags).flags;
    }
    // The blocks of the records made around the solve, taken off.
    const int64_t frame_blocks = solve(steps[0], steps[0].warm, false).stats.blocks_allocated;
    double blocks = 0, solves = 0;
    size_t t = 0;
    for (auto _ : state) {
        const tessel::CallStats cs = solve(steps[t], steps[t].warm).stats;
        blocks += static_cast<double>(cs.blocks_allocated - frame_blocks);
        solves += 1;
        t = (t + 1) % steps.size();
    }
    state.counters["blocks_per_solve"] = blocks / solves;
}
BENCHMARK(BM_rhc_solveQP_alone)->DenseRange(0, 4);

} // namespace

BENCHMARK_MAIN();

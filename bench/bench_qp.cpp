// qpkwik on condensed predictive-control QPs along a closed-loop trajectory (a double
// integrator, horizons 10/20/30, and a seeded stable 4-state 2-input system, horizons
// 10/20), cold and warm-started from the previous step's flags: time, iterations and
// allocator blocks per solve. Beside them KWIKfactor and a bare LAPACKE_dgeqrf +
// LAPACKE_dorgqr of the same n-by-n, to show what the factorisation adds to its QR.
#include <benchmark/benchmark.h>
#include <lapacke.h>

#include <memory>
#include <random>
#include <vector>

#include "KWIKfactor.h"
#include "qp_fixtures.hpp"

extern "C" {
tqrt_context run_time_context = {true, false, 0, nullptr, "bench_qp", nullptr, false, {0, 0, 0, 0}, nullptr};
}

namespace {

// One step of the trajectory: its QP data wrapped once, and the flags of the previous
// step's warm solve.
struct Step {
    qpfx::Qp q;
    std::unique_ptr<qpfx::QpRecords> in;
    std::vector<int16_t> warm;
};

struct Trajectory {
    std::vector<Step> steps;
    int n = 0, m = 0;
};

Trajectory trajectory(qpfx::Mpc p, std::vector<double> x, int T)
{
    Trajectory tr;
    tr.n = p.qp.n;
    tr.m = p.qp.m;
    std::vector<int16_t> flags(static_cast<size_t>(p.qp.m), 0);
    for (int t = 0; t < T; ++t) {
        qpfx::mpc_at(p, x);
        qpfx::Solve s = qpfx::run_qpkwik(p.qp, flags, 32767);
        tr.steps.emplace_back();
        Step &st = tr.steps.back();
        st.q = p.qp;
        st.in = std::make_unique<qpfx::QpRecords>(st.q);
        st.warm = flags;
        std::vector<double> move = s.status > 0 ? s.x : std::vector<double>(static_cast<size_t>(p.qp.n), 0.0);
        flags = s.flags;
        x = qpfx::mpc_step(p, x, move);
    }
    return tr;
}

// One qpkwik solve inside a host call, cold or from the step's warm flags.
qpfx::Solve solve(Step &st, bool warm, bool run = true)
{
    const std::vector<int16_t> flags = warm ? st.warm : std::vector<int16_t>(st.warm.size(), 0);
    return qpfx::run_qpkwik(*st.in, flags, 32767, static_cast<int16_t>(st.q.m), static_cast<int16_t>(st.q.n), run);
}

Trajectory &problem(int which)
{
    static std::vector<std::unique_ptr<Trajectory>> cache(5);
    if (!cache[static_cast<size_t>(which)]) {
        Trajectory tr = which < 3 ? trajectory(qpfx::double_integrator(10 * (which + 1)), {0.2, 1.2}, 40)
                                  : trajectory(qpfx::random_system(10 * (which - 2), 3), {1.2, -1.2, 0.6, 1.2}, 30);
        cache[static_cast<size_t>(which)] = std::make_unique<Trajectory>(std::move(tr));
    }
    return *cache[static_cast<size_t>(which)];
}

const char *kNames[] = {"double integrator N=10", "double integrator N=20", "double integrator N=30",
                        "random 4x2 N=10", "random 4x2 N=20"};

// Each iteration solves the next step of the trajectory, cold or warm.
void BM_qpkwik(benchmark::State &state)
{
    const int which = static_cast<int>(state.range(0));
    const bool warm = state.range(1) != 0;
    Trajectory &tr = problem(which);
    state.SetLabel(std::string(kNames[which]) + (warm ? ", warm" : ", cold"));
    const int64_t caller_blocks = solve(tr.steps[0], warm, false).stats.blocks_allocated;
    size_t t = 0;
    double blocks = 0, iters = 0, solves = 0;
    for (auto _ : state) {
        qpfx::Solve s = solve(tr.steps[t], warm);
        blocks += static_cast<double>(s.stats.blocks_allocated - caller_blocks);
        iters += s.status - 1.0;
        solves += 1;
        t = (t + 1) % tr.steps.size();
    }
    state.counters["n"] = tr.n;
    state.counters["m"] = tr.m;
    state.counters["blocks_per_solve"] = blocks / solves;
    state.counters["iterations_per_solve"] = iters / solves;
}
BENCHMARK(BM_qpkwik)->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}});

// KWIKfactor of an n-by-n problem with n/2 active rows, and the bare QR it contains.
void BM_KWIKfactor(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    std::mt19937 g(static_cast<unsigned>(n));
    qpfx::Qp q = qpfx::random_qp(g, n, n, false);
    qpfx::QpRecords in(q);
    std::vector<int16_t> list(static_cast<size_t>(n), 0);
    const int16_t k = static_cast<int16_t>(n / 2);
    for (int i = 0; i < k; ++i) list[static_cast<size_t>(i)] = static_cast<int16_t>(2 * i + 1);
    int32_t lsz = n;
    tqxArray_int16_T L = {list.data(), &lsz, n, 1, false};
    double blocks = 0, calls = 0;
    for (auto _ : state) {
        tessel::CallStats cs = tessel::Host::instance().run_in_call(&root_tls, [&] {
            tqxArray_real_T *r_inv = nullptr, *gain = nullptr, *nrh = nullptr;
            tqrtHeapReferenceStackEnterFcnKv1(root_tls);
            TQX_INIT(&r_inv, 2);
            TQX_INIT(&gain, 2);
            TQX_INIT(&nrh, 2);
            tqx_resize(r_inv, n, n);
            tqx_resize(gain, n, n);
            tqx_resize(nrh, n, n);
            benchmark::DoNotOptimize(KWIKfactor(&in.Ac, &L, k, &in.Linv, r_inv, gain, nrh, static_cast<int16_t>(n)));
            TQX_FREE(&nrh);
            TQX_FREE(&gain);
            TQX_FREE(&r_inv);
            tqrtHeapReferenceStackLeaveFcnKv1(root_tls);
        });
        blocks += static_cast<double>(cs.blocks_allocated - 9); // less the three output records
        calls += 1;
    }
    state.counters["blocks_per_call"] = blocks / calls;
}
BENCHMARK(BM_KWIKfactor)->Arg(10)->Arg(20)->Arg(30)->Arg(40);

void BM_bare_qr(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    std::mt19937 g(static_cast<unsigned>(n));
    std::normal_distribution<double> nd;
    std::vector<double> a(static_cast<size_t>(n * n)), w(a.size()), tau(static_cast<size_t>(n));
    for (int j = 0; j < n / 2; ++j)
        for (int i = 0; i < n; ++i) a[static_cast<size_t>(i + j * n)] = nd(g);
    for (auto _ : state) {
        w = a;
        LAPACKE_dgeqrf(LAPACK_COL_MAJOR, n, n, w.data(), n, tau.data());
        LAPACKE_dorgqr(LAPACK_COL_MAJOR, n, n, n, w.data(), n, tau.data());
        benchmark::DoNotOptimize(w.data());
    }
}
BENCHMARK(BM_bare_qr)->Arg(10)->Arg(20)->Arg(30)->Arg(40);

} // namespace

BENCHMARK_MAIN();

// posfit and mixfit on seeded random dense problems: through the host (argument
// checks, wrapping, hand-over included) and through the algorithm entry directly,
// with allocator blocks, bytes and minor page faults per call; LAPACKE_dgels of the
// same unconstrained problem as a yardstick.
#include <benchmark/benchmark.h>
#include <lapacke.h>

#include <random>
#include <vector>

#include "faults.hpp"
#include "mixfit.h"
#include "posfit.h"
#include "tessel/host.hpp"

extern "C" {
tqrt_context run_time_context = {true, false, 0, nullptr, "bench_lsq", nullptr, false, {0, 0, 0, 0}, nullptr};
}

namespace {

const double kMaxIter = 1000;
const double kTol = 1e-10;

struct Problem {
    int m, n, q;
    std::vector<double> a, bm, b;
};

// A: m-by-n, the free block of mixfit B: m-by-q with q = max(1, n/5), b: m entries.
Problem make_problem(int m, int n)
{
    std::mt19937 gen(static_cast<unsigned>(1000 * m + n));
    std::normal_distribution<double> nd;
    Problem p{m, n, n / 5 > 1 ? n / 5 : 1, {}, {}, {}};
    p.a.resize(static_cast<size_t>(m * n));
    p.bm.resize(static_cast<size_t>(m * p.q));
    p.b.resize(static_cast<size_t>(m));
    for (double &v : p.a) v = nd(gen);
    for (double &v : p.bm) v = nd(gen);
    for (double &v : p.b) v = nd(gen);
    return p;
}

void report(benchmark::State &state, const tessel::CallStats &st)
{
    state.counters["blocks"] = static_cast<double>(st.blocks_allocated);
    state.counters["bytes"] = static_cast<double>(st.bytes_allocated);
}

// Times the host call name(args) asking for three results, the third the iteration count.
void run_host(benchmark::State &state, const char *name, const std::vector<tessel::Value> &args)
{
    tessel::Host &h = tessel::Host::instance();
    double iter = 0;
    bench::FaultCount faults;
    for (auto _ : state) {
        std::vector<tessel::Value> r = h.call(name, 3, args);
        iter = r[2].scalar();
        benchmark::DoNotOptimize(r);
    }
    faults.report(state);
    report(state, h.last_stats());
    state.counters["iter"] = iter;
}

void BM_posfit_host(benchmark::State &state)
{
    Problem p = make_problem(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    run_host(state, "posfit",
             {tessel::make_double(p.m, p.n, p.a), tessel::make_column(p.b), tessel::make_scalar(kMaxIter),
              tessel::make_scalar(kTol)});
}

void BM_mixfit_host(benchmark::State &state)
{
    Problem p = make_problem(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    run_host(state, "mixfit",
             {tessel::make_double(p.m, p.n, p.a), tessel::make_double(p.m, p.q, p.bm), tessel::make_column(p.b),
              tessel::make_scalar(kMaxIter), tessel::make_scalar(kTol)});
}

// The inputs as the entry layer wraps them: records borrowing the problem's storage.
struct Wrapped {
    int32_t sa[2], sbm[2], sb[1];
    tqxArray_real_T A, B, b;
    explicit Wrapped(Problem &p)
        : sa{p.m, p.n}, sbm{p.m, p.q}, sb{p.m}, A{p.a.data(), sa, p.m * p.n, 2, false},
          B{p.bm.data(), sbm, p.m * p.q, 2, false}, b{p.b.data(), sb, p.m, 1, false}
    {
    }
};

// Runs solve(inputs, first output, second output, &iter) as the algorithm entry alone,
// inside a host call context, with the two result records made and freed around it.
template <typename Solve>
void run_direct(benchmark::State &state, Solve solve)
{
    Problem p = make_problem(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    Wrapped in(p);
    tessel::Host &h = tessel::Host::instance();
    tessel::CallStats st;
    double iter = 0;
    bench::FaultCount faults;
    for (auto _ : state) {
        st = h.run_in_call(&root_tls, [&] {
            tqxArray_real_T *x = nullptr, *second = nullptr;
            tqrtHeapReferenceStackEnterFcnKv1(root_tls);
            tqxInit_real_T(&x, 1, true);
            tqxInit_real_T(&second, 1, true);
            solve(in, x, second, &iter);
            benchmark::DoNotOptimize(x->data);
            tqxFree_real_T(&second);
            tqxFree_real_T(&x);
            tqrtHeapReferenceStackLeaveFcnKv1(root_tls);
        });
    }
    faults.report(state);
    report(state, st);
    state.counters["iter"] = iter;
}

void BM_posfit_direct(benchmark::State &state)
{
    run_direct(state, [](Wrapped &in, tqxArray_real_T *x, tqxArray_real_T *w, double *iter) {
        posfit(&in.A, &in.b, kMaxIter, kTol, x, w, iter);
    });
}

void BM_mixfit_direct(benchmark::State &state)
{
    run_direct(state, [](Wrapped &in, tqxArray_real_T *x, tqxArray_real_T *y, double *iter) {
        mixfit(&in.A, &in.B, &in.b, kMaxIter, kTol, x, y, iter);
    });
}

// Yardstick: one unconstrained least-squares solve of the same A and b.
void BM_dgels(benchmark::State &state)
{
    Problem p = make_problem(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::vector<double> a, b;
    bench::FaultCount faults;
    for (auto _ : state) {
        a = p.a;
        b = p.b;
        lapack_int info = LAPACKE_dgels(LAPACK_COL_MAJOR, 'N', p.m, p.n, 1, a.data(), p.m, b.data(), p.m);
        benchmark::DoNotOptimize(info);
        benchmark::DoNotOptimize(b.data());
    }
    faults.report(state);
}

void shapes(benchmark::internal::Benchmark *b)
{
    b->Args({10, 3})->Args({30, 30})->Args({100, 5})->Args({50, 10})->Args({200, 20})->Args({500, 50});
}

BENCHMARK(BM_posfit_host)->Apply(shapes);
BENCHMARK(BM_posfit_direct)->Apply(shapes);
BENCHMARK(BM_mixfit_host)->Apply(shapes);
BENCHMARK(BM_mixfit_direct)->Apply(shapes);
BENCHMARK(BM_dgels)->Apply(shapes);

} // namespace

BENCHMARK_MAIN();

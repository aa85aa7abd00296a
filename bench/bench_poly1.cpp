// Time per call of regionvoid, regionseed and regionsolid through the host, on seeded
// random polytopes {x : A x <= b} with m rows and n columns: unit normals and
// b in [1, 2], so each contains the unit ball around the origin.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "frame.h"
#include "tessel/host.hpp"

// The benchmark links the frame's objects; this is the context its root state is made from.
extern "C" {
tqrt_context run_time_context = {true, false, 0, nullptr, "bench_poly1", nullptr, false, {0, 0, 0, 0}, nullptr};
}

namespace {

struct Problem {
    tessel::Value A, b;
};

Problem polytope(int m, int n)
{
    std::mt19937 rng(static_cast<unsigned>(1000 * m + n));
    std::normal_distribution<double> g(0, 1);
    std::uniform_real_distribution<double> u(1, 2);
    std::vector<double> A(static_cast<size_t>(m * n)), b(static_cast<size_t>(m));
    for (int k = 0; k < m; k++) {
        double nr = 0;
        for (int j = 0; j < n; j++) {
            double v = g(rng);
            A[static_cast<size_t>(k + j * m)] = v;
            nr += v * v;
        }
        for (int j = 0; j < n; j++) A[static_cast<size_t>(k + j * m)] /= std::sqrt(nr);
        b[static_cast<size_t>(k)] = u(rng);
    }
    return {tessel::make_double(m, n, A), tessel::make_column(b)};
}

void run(benchmark::State &state, const char *name, int n_out,
         std::vector<tessel::Value> (*args)(const Problem &))
{
    Problem P = polytope(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::vector<tessel::Value> in = args(P);
    tessel::Host &h = tessel::Host::instance();
    h.call_plugin(name, n_out, in); // loads the plug-in outside the timing
    for (auto _ : state) {
        std::vector<tessel::Value> out = h.call_plugin(name, n_out, in);
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_regionvoid(benchmark::State &state)
{
    run(state, "regionvoid", 1, [](const Problem &P) {
        return std::vector<tessel::Value>{P.A, P.b, tessel::make_scalar(1e-9), tessel::make_scalar(1000)};
    });
}

void BM_regionseed(benchmark::State &state)
{
    run(state, "regionseed", 1, [](const Problem &P) {
        return std::vector<tessel::Value>{P.A, P.b, tessel::make_scalar(1e-9), tessel::make_scalar(1000)};
    });
}

// Radius 0.5 fits; no start point, so the interior point is part of the call.
void BM_regionsolid(benchmark::State &state)
{
    run(state, "regionsolid", 2, [](const Problem &P) {
        return std::vector<tessel::Value>{P.A, P.b, tessel::make_scalar(0.5), tessel::make_column({}),
                                          tessel::make_scalar(1e-9), tessel::make_scalar(1000),
                                          tessel::make_scalar(50)};
    });
}

// Radius 3 does not fit: the bisection runs to its end.
void BM_regionsolid_bisection(benchmark::State &state)
{
    run(state, "regionsolid", 2, [](const Problem &P) {
        return std::vector<tessel::Value>{P.A, P.b, tessel::make_scalar(3.0), tessel::make_column({}),
                                          tessel::make_scalar(1e-9), tessel::make_scalar(1000),
                                          tessel::make_scalar(50)};
    });
}

const std::vector<std::vector<int64_t>> kSizes = {{10, 50, 200}, {2, 5, 10}};

} // namespace

BENCHMARK(BM_regionvoid)->ArgsProduct(kSizes)->ArgNames({"m", "n"})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_regionseed)->ArgsProduct(kSizes)->ArgNames({"m", "n"})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_regionsolid)->ArgsProduct(kSizes)->ArgNames({"m", "n"})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_regionsolid_bisection)->ArgsProduct(kSizes)->ArgNames({"m", "n"})->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();

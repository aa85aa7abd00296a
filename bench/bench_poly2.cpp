// regionprune on both roads and regionshadow through the host, on seeded random
// polytopes with m rows in n dimensions: time per call, allocator blocks per call and
// the most blocks alive at once (the slack map of road 2 grows with m^2) and minor page
// faults per call.
#include <benchmark/benchmark.h>

#include <cmath>
#include <ostream>
#include <random>
#include <vector>

#include "faults.hpp"
#include "tessel/host.hpp"

namespace {

// m random unit normals with offsets in [0.5, 1.5]: a polytope around the origin with
// some redundant rows. When `sparse_last` is set, only the first ten rows (five with a
// positive and five with a negative coefficient) involve the last coordinate, so that
// eliminating it combines at most 25 pairs. When `scaled` is set, every row (and its
// right side) is then multiplied by 10^U(-3, 3), as rows in physical units are, and
// every fifth row is a near-copy of the row before it: the case where the emptiness
// tests must run on past their first solve.
void make_polytope(int m, int n, bool sparse_last, std::vector<double> &A, std::vector<double> &b,
                   bool scaled = false)
{
    std::mt19937 gen(static_cast<unsigned>(7919 * m + n));
    std::normal_distribution<double> nd;
    std::uniform_real_distribution<double> ud(0.5, 1.5);
    A.assign(static_cast<size_t>(m * n), 0.0);
    b.assign(static_cast<size_t>(m), 0.0);
    for (int i = 0; i < m; i++) {
        double s = 0;
        for (int j = 0; j < n; j++) {
            double v = nd(gen);
            if (sparse_last && j == n - 1) v = i < 10 ? (i % 2 == 0 ? 1.0 : -1.0) * (0.5 + std::fabs(v)) : 0.0;
            A[static_cast<size_t>(i + j * m)] = v;
            s += v * v;
        }
        s = std::sqrt(s);
        for (int j = 0; j < n; j++) A[static_cast<size_t>(i + j * m)] /= s;
        b[static_cast<size_t>(i)] = ud(gen);
    }
    if (!scaled) return;
    std::uniform_real_distribution<double> exponent(-3, 3);
    for (int i = 0; i < m; i++) {
        if (i % 5 == 4 && !(sparse_last && i < 10)) {
            // The last coordinate is copied exactly, so that `sparse_last` still holds.
            for (int j = 0; j < n; j++)
                A[static_cast<size_t>(i + j * m)] =
                    A[static_cast<size_t>(i - 1 + j * m)] + (j < n - 1 ? 1e-3 * nd(gen) : 0.0);
            b[static_cast<size_t>(i)] = b[static_cast<size_t>(i - 1)] + 1e-3 * std::fabs(nd(gen));
        }
        const double s = std::pow(10.0, exponent(gen));
        for (int j = 0; j < n; j++) A[static_cast<size_t>(i + j * m)] *= s;
        b[static_cast<size_t>(i)] *= s;
    }
}

void report(benchmark::State &state, int kept_rows)
{
    const tessel::CallStats &st = tessel::Host::instance().last_stats();
    state.counters["blocks"] = static_cast<double>(st.blocks_allocated);
    state.counters["peak_blocks"] = static_cast<double>(st.peak_blocks);
    state.counters["bytes"] = static_cast<double>(st.bytes_allocated);
    state.counters["rows_out"] = static_cast<double>(kept_rows);
}

void prune(benchmark::State &state, double method, bool scaled)
{
    const int m = static_cast<int>(state.range(0)), n = static_cast<int>(state.range(1));
    std::vector<double> A, b;
    make_polytope(m, n, false, A, b, scaled);
    tessel::Host &h = tessel::Host::instance();
    std::vector<tessel::Value> args = {tessel::make_double(m, n, A), tessel::make_column(b), tessel::make_scalar(1e-4),
                                       tessel::make_scalar(1e-9), tessel::make_scalar(1000), tessel::make_scalar(method)};
    int kept = 0;
    bench::FaultCount faults;
    for (auto _ : state) {
        std::vector<tessel::Value> r = h.call("regionprune", 3, args);
        kept = static_cast<int>(r[2].numel());
        benchmark::DoNotOptimize(r.data());
    }
    faults.report(state);
    report(state, kept);
}

void BM_regionprune_reversed_row(benchmark::State &state) { prune(state, 1.0, false); }
void BM_regionprune_shifted_hyperplane(benchmark::State &state) { prune(state, 0.0, false); }
void BM_regionprune_reversed_row_scaled(benchmark::State &state) { prune(state, 1.0, true); }
void BM_regionprune_shifted_hyperplane_scaled(benchmark::State &state) { prune(state, 0.0, true); }

void shadow(benchmark::State &state, bool scaled)
{
    const int m = static_cast<int>(state.range(0)), n = static_cast<int>(state.range(1));
    std::vector<double> A, b;
    make_polytope(m, n, true, A, b, scaled);
    tessel::Host &h = tessel::Host::instance();
    std::vector<tessel::Value> args = {tessel::make_double(m, n, A), tessel::make_column(b),
                                       tessel::make_column({static_cast<double>(n)})};
    // Systems of more than 25 rows print the growth warning on every call.
    std::ostream quiet(nullptr);
    h.set_streams(&quiet, nullptr);
    int rows = 0;
    bench::FaultCount faults;
    for (auto _ : state) {
        std::vector<tessel::Value> r = h.call("regionshadow", 3, args);
        rows = static_cast<int>(r[0].rows());
        benchmark::DoNotOptimize(r.data());
    }
    faults.report(state);
    h.set_streams(nullptr, nullptr);
    report(state, rows);
}

void BM_regionshadow_last_coordinate(benchmark::State &state) { shadow(state, false); }
void BM_regionshadow_last_coordinate_scaled(benchmark::State &state) { shadow(state, true); }

void sizes(benchmark::internal::Benchmark *b)
{
    for (int m : {10, 25, 50, 100})
        for (int n : {2, 4, 6}) b->Args({m, n});
    b->Unit(benchmark::kMillisecond);
}

// The scaled systems stop at 50 rows: at 100, one call of road 2 takes seconds.
void scaled_sizes(benchmark::internal::Benchmark *b)
{
    for (int m : {10, 25, 50})
        for (int n : {2, 4, 6}) b->Args({m, n});
    b->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_regionprune_reversed_row)->Apply(sizes);
BENCHMARK(BM_regionprune_shifted_hyperplane)->Apply(sizes);
BENCHMARK(BM_regionshadow_last_coordinate)->Apply(sizes);
BENCHMARK(BM_regionprune_reversed_row_scaled)->Apply(scaled_sizes);
BENCHMARK(BM_regionprune_shifted_hyperplane_scaled)->Apply(scaled_sizes);
BENCHMARK(BM_regionshadow_last_coordinate_scaled)->Apply(scaled_sizes);

BENCHMARK_MAIN();

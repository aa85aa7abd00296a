// The cost of one host call of a plug-in that returns at once: the frame and the host
// only. posfit with no columns reads its inputs and hands back empty results.
#include <benchmark/benchmark.h>

#include "faults.hpp"
#include "tessel/host.hpp"

static void BM_HostCallTiny(benchmark::State &state)
{
    tessel::Host &h = tessel::Host::instance();
    std::vector<tessel::Value> args = {tessel::make_double(1, 0), tessel::make_column({1}),
                                       tessel::make_scalar(100), tessel::make_scalar(1e-9)};
    const int n_out = static_cast<int>(state.range(0));
    bench::FaultCount faults;
    for (auto _ : state) {
        std::vector<tessel::Value> r = h.call_plugin("posfit", n_out, args);
        benchmark::DoNotOptimize(r.data());
    }
    faults.report(state);
    const tessel::CallStats &st = h.last_stats();
    state.counters["blocks_per_call"] = static_cast<double>(st.blocks_allocated);
    state.counters["bytes_per_call"] = static_cast<double>(st.bytes_allocated);
}
BENCHMARK(BM_HostCallTiny)->Arg(1)->Arg(3);

BENCHMARK_MAIN();

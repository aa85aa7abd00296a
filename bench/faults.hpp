// Minor page faults per call of a benchmark's timed loop: a block the allocator has
// to take from the system again on every call shows here.
#pragma once

#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace bench {

inline long minor_faults()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_minflt;
}

// Made just before the timed loop, reported just after it: the loop runs after the
// benchmark library's own warm-up runs, so a steady state shows 0.
struct FaultCount {
    long start = minor_faults();
    void report(benchmark::State &state) const
    {
        state.counters["faults"] = benchmark::Counter(static_cast<double>(minor_faults() - start),
                                                      benchmark::Counter::kAvgIterations);
    }
};

} // namespace bench

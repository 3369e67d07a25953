// Per-operation timing for the benchmarks that care about the slow case. Google Benchmark reports
// the mean of an operation over many iterations; a player feels the one slow tap, so TimeEach times
// every iteration on its own and reports the median, 90th and 99th percentile and the slowest as
// counters (microseconds). Run with repetitions to see how these move between runs:
//   --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// gives the mean, median and spread of each counter over the repetitions, and the p99 statistic
// below (kP99Statistic) the 99th percentile of the per-repetition times.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace qr::bench {

// The value at fraction q (0..1) of sorted samples, nearest rank.
[[nodiscard]] inline double Quantile(const std::vector<double>& sorted, double q) {
    if (sorted.empty()) {
        return 0.0;
    }
    const auto rank = static_cast<std::size_t>(std::ceil(q * static_cast<double>(sorted.size())));
    return sorted[std::min(sorted.size() - 1, rank == 0 ? 0 : rank - 1)];
}

// Times `op` once per iteration and sets the counters p50_us, p90_us, p99_us and max_us.
template <typename Op>
void TimeEach(benchmark::State& state, Op&& op) {
    std::vector<double> micros;
    micros.reserve(static_cast<std::size_t>(state.max_iterations));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        op();
        const auto stop = std::chrono::steady_clock::now();
        micros.push_back(std::chrono::duration<double, std::micro>(stop - start).count());
    }
    std::sort(micros.begin(), micros.end());
    state.counters["p50_us"] = Quantile(micros, 0.50);
    state.counters["p90_us"] = Quantile(micros, 0.90);
    state.counters["p99_us"] = Quantile(micros, 0.99);
    state.counters["max_us"] = micros.empty() ? 0.0 : micros.back();
}

// A custom statistic over repetitions: ->ComputeStatistics("p99", P99OfRepetitions).
[[nodiscard]] inline double P99OfRepetitions(const std::vector<double>& values) {
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    return Quantile(sorted, 0.99);
}

}  // namespace qr::bench

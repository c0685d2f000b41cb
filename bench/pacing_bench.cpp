// Frame pacing on the system clock at 60 Hz: how closely presents keep to
// their slots over 600 frames, and what the waiting costs in CPU time.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/clock.h"
#include "platform/pacer.h"

namespace {

constexpr int kHertz = 60;
constexpr double kIdealIntervalMs = 1000.0 / kHertz;

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  const size_t i = static_cast<size_t>(std::ceil(p * static_cast<double>(v.size()))) - 1;
  return v[std::min(i, v.size() - 1)];
}

int64_t CpuMicros() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto us = [](const timeval& t) { return static_cast<int64_t>(t.tv_sec) * 1000000 + t.tv_usec; };
  return us(usage.ru_utime) + us(usage.ru_stime);
}

// 600 paced frames. Counters, in ms: the mean interval; the 99th percentile
// and the largest distance of an interval from 1000/60 ms, which includes
// the schedule's own whole-ms steps (16 and 17 ms, up to 0.67 ms off); the
// 99th percentile distance from the step itself; and the 99th percentile and
// largest lateness of a present behind its slot (the wake-up latency).
void BM_Pacing600Frames(benchmark::State& state) {
  const int frames = static_cast<int>(state.range(0));
  TClock& clock = SystemClock();
  for (auto _ : state) {
    std::vector<int64_t> presents;
    presents.reserve(static_cast<size_t>(frames) + 1);
    TFramePacer pacer;
    pacer.Start(clock, kHertz);
    presents.push_back(clock.NowMicros());
    for (int i = 0; i < frames; ++i) {
      pacer.Wait();
      presents.push_back(clock.NowMicros());
    }
    std::vector<double> interval_dev, step_dev, lateness;
    for (int k = 1; k <= frames; ++k) {
      const double interval = static_cast<double>(presents[k] - presents[k - 1]) / 1000.0;
      interval_dev.push_back(std::fabs(interval - kIdealIntervalMs));
      const int64_t step_ms = int64_t{k} * 1000 / kHertz - int64_t{k - 1} * 1000 / kHertz;
      step_dev.push_back(std::fabs(interval - static_cast<double>(step_ms)));
      const int64_t slot = presents[0] + int64_t{k} * 1000 / kHertz * 1000;
      lateness.push_back(static_cast<double>(presents[k] - slot) / 1000.0);
    }
    const double mean = static_cast<double>(presents.back() - presents.front()) / 1000.0 / frames;
    state.counters["mean_interval_ms"] = mean;
    state.counters["mean_error_pct"] = 100.0 * (mean - kIdealIntervalMs) / kIdealIntervalMs;
    state.counters["p99_interval_dev_ms"] = Percentile(interval_dev, 0.99);
    state.counters["max_interval_dev_ms"] = Percentile(interval_dev, 1.0);
    state.counters["p99_step_dev_ms"] = Percentile(step_dev, 0.99);
    state.counters["p99_late_ms"] = Percentile(lateness, 0.99);
    state.counters["max_late_ms"] = Percentile(lateness, 1.0);
    const bool met = std::fabs(mean - kIdealIntervalMs) <= 0.001 * kIdealIntervalMs &&
                     Percentile(interval_dev, 0.99) < 1.5;
    state.SetLabel(met ? "targets met" : "TARGETS MISSED");
  }
}
BENCHMARK(BM_Pacing600Frames)->Arg(600)->Iterations(1)->Unit(benchmark::kMillisecond);

// CPU time (user + system) per second of wall time while the pacer waits
// out 300 frames with no work in them: the cost of waiting itself.
void BM_PacedCpuPerSecond(benchmark::State& state) {
  const int frames = static_cast<int>(state.range(0));
  TClock& clock = SystemClock();
  for (auto _ : state) {
    TFramePacer pacer;
    const int64_t cpu0 = CpuMicros();
    const int64_t wall0 = clock.NowMicros();
    pacer.Start(clock, kHertz);
    for (int i = 0; i < frames; ++i) pacer.Wait();
    const int64_t cpu = CpuMicros() - cpu0;
    const int64_t wall = clock.NowMicros() - wall0;
    state.counters["cpu_ms_per_s"] = static_cast<double>(cpu) / static_cast<double>(wall) * 1000.0;
    state.counters["cpu_us_per_frame"] = static_cast<double>(cpu) / frames;
  }
}
BENCHMARK(BM_PacedCpuPerSecond)->Arg(300)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

#include "solar_system/moon_series.h"

#include <benchmark/benchmark.h>

namespace {

// One Moon per time update and one per orbit-line sample: the full series with its frame rotation.
void bm_moon_position(benchmark::State& state) {
    double jd = 2451545.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(moon_position(jd));
        jd += 0.37;
    }
}
BENCHMARK(bm_moon_position);

}  // namespace

#include <benchmark/benchmark.h>

#include <mutex>

#include "solar_system/planets.h"
#include "solar_system/time_hub.h"

namespace {

// One update_time with every body: a clock step of one minute per frame, forced so that the
// positions and orientations are recomputed each time.
void bm_update_time_all_bodies(benchmark::State& state) {
    init_planet_elements();
    double jd = 2460310.5;
    std::lock_guard<std::mutex> lock(scene_lock);
    for (auto _ : state) {
        jd += 1.0 / 1440.0;
        update_time(jd, true, true);
        benchmark::DoNotOptimize(solar_system.satellite_positions[44]);
    }
}
BENCHMARK(bm_update_time_all_bodies);

// The Kepler solver alone at a high eccentricity and a far mean anomaly.
void bm_solve_kepler(benchmark::State& state) {
    const double e = static_cast<double>(state.range(0)) / 100.0;
    double M = 0;
    for (auto _ : state) {
        M += 7.3;
        benchmark::DoNotOptimize(solve_kepler(0, 1.0, e, M, 0, 0));
    }
}
BENCHMARK(bm_solve_kepler)->Arg(5)->Arg(99)->Arg(150);

}  // namespace

#include <benchmark/benchmark.h>

#include "foundation/units.h"
#include "solar_system/eclipse_shadows.h"

namespace {

// The Moon's shadow on the Earth in km, the Earth 370000 km behind the Moon on the axis, seen
// from the day side: the grid, its triangulation and the borders of one frame.
void moon_shadow_on_the_earth(benchmark::State& state) {
    const shadow_receiver earth{
        {km_per_au + 370000, 1500, 0}, earth_equatorial_radius_km, {0, 0, 1}, 0.0034};
    const bool borders = state.range(0) != 0;
    body_shadow_plan plan;
    for (auto _ : state) {
        benchmark::DoNotOptimize(plan_body_shadow({km_per_au - 1e6, 0, 0}, earth, {km_per_au, 0, 0},
                                                  1737.4, {}, 696000, mat3d{}, 0, true, borders,
                                                  plan));
    }
    state.counters["samples"] = static_cast<double>(shadow_samples().size());
    state.counters["triangles"] = static_cast<double>(plan.triangles.size() / 3);
}
BENCHMARK(moon_shadow_on_the_earth)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

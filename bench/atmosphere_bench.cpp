// The air's cost per frame: the shell's 2 x 17 x 65 rays shared over 1, 4 and all threads (the
// Earth filling the view from space, and the shell seen from inside it), and the sky dome's
// 31 x 31 rays of the surface view, which the drawing thread works alone. With CELVAN_DATA_DIR
// naming a directory with "emmap.dat" the multiple-scattering term is added too.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>

#include "foundation/units.h"
#include "solar_system/atmosphere.h"

namespace {

constexpr double ground = earth_equatorial_radius_km * 1000, height = 8000, density = 2.69e25;

bool table_loaded() {
    static const bool loaded = [] {
        const char* dir = std::getenv("CELVAN_DATA_DIR");
        return dir && read_atmosphere_table(std::string(dir) + "/emmap.dat");
    }();
    return loaded;
}

void shell(benchmark::State& state, double eye_distance_in_radii) {
    atmosphere_job job;
    const bool multiple = table_loaded();
    if (!prepare_atmosphere_job(1, eye_distance_in_radii, multiple, ground, height, 6, density, 6,
                                1, {0.6, 0.0, 0.8}, job)) {
        state.SkipWithError("no shell");
        return;
    }
    static sky_grid grid;
    const int threads = static_cast<int>(state.range(0));
    for (auto _ : state) {
        run_sky_workers(job, grid, threads);
        benchmark::DoNotOptimize(grid.pass[0][8][32].colour[2]);
    }
    state.SetLabel(std::string(job.inside ? "inside" : "outside") +
                   (multiple ? ", with the table" : ", single scattering"));
}

// 1.3 radii: the Earth (with its shell) fills a 45-degree view.
void bm_atmosphere_shell_earth_filling_view(benchmark::State& state) {
    shell(state, 1.3);
}
// 10 km up: inside the shell, the ground pass looks down.
void bm_atmosphere_shell_from_inside(benchmark::State& state) {
    shell(state, 1 + 10000 / ground);
}

void thread_counts(benchmark::internal::Benchmark* b) {
    b->Arg(1)->Arg(4)->Arg(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    b->Unit(benchmark::kMicrosecond)->UseRealTime();
}
BENCHMARK(bm_atmosphere_shell_earth_filling_view)->Apply(thread_counts);
BENCHMARK(bm_atmosphere_shell_from_inside)->Apply(thread_counts);

// The dome of the surface view: 961 rays of 22 samples from the ground, the Sun 30 degrees up.
void bm_atmosphere_sky_dome_from_ground(benchmark::State& state) {
    const bool multiple = table_loaded();
    const vec3f origin{0, 0, static_cast<float>(ground + 1)}, light{0.866f, 0, 0.5f};
    const float top = static_cast<float>(ground + 20 * height);
    for (auto _ : state) {
        float sum = 0;
        for (int i = 0; i < 31; ++i)
            for (int j = 0; j < 31; ++j) {
                const double theta = i / 30.0 * 1.5707963, phi = j / 30.0 * 6.2831853;
                const vec3f d{static_cast<float>(std::sin(theta) * std::cos(phi)),
                              static_cast<float>(std::sin(theta) * std::sin(phi)),
                              static_cast<float>(std::max(std::cos(theta), 1e-4))};
                vec3f c = sky_scattering_colour(origin, d, static_cast<float>(ground), top,
                                                static_cast<float>(density), static_cast<float>(height),
                                                20, light);
                if (multiple) c.z += 20 * atmosphere_colour(origin, d, light).z;
                sum += c.z;
            }
        benchmark::DoNotOptimize(sum);
    }
    state.SetLabel(multiple ? "with the table" : "single scattering");
}
BENCHMARK(bm_atmosphere_sky_dome_from_ground)->Unit(benchmark::kMicrosecond);

}  // namespace

// The minor planets per frame for the default catalogue's size (7,000) and the whole numbered
// catalogue (800,000): the positions solved for a new date, the point cloud built, and the cloud
// drawn at 1280 x 720 on the GL in use. Synthetic belt orbits.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "frame_bench.h"
#include "core/view_camera.h"
#include "core/view_targets.h"
#include "foundation/units.h"
#include "platform/gl_offscreen.h"
#include "solar_system/minor_planet_points.h"
#include "solar_system/minor_planet_positions.h"
#include "solar_system/minor_planets.h"

namespace {

constexpr double bench_jd = 2460000.5;

// Belt orbits: a from 2.1 to 3.3 AU, e up to 0.3, i up to 30 degrees, angles spread.
std::vector<keplerian_orbit> synthetic_orbits(std::size_t count) {
    std::uint64_t seed = 88172645463325252ull;
    const auto uniform = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return static_cast<double>(seed >> 11) / 9007199254740992.0;
    };
    std::vector<keplerian_orbit> orbits(count);
    for (keplerian_orbit& o : orbits) {
        const double a = 2.1 + 1.2 * uniform();
        make_keplerian_orbit(bench_jd, a, 0.3 * uniform(), 360 * uniform(),
                             0.985607669 / std::pow(a, 1.5), 360 * uniform(), 30 * uniform(),
                             360 * uniform(), o);
    }
    return orbits;
}

// A new date each time, a minute later, as a running clock gives.
void BM_solve_minor_planet_positions(benchmark::State& state) {
    minor_planet_orbit_arrays arrays;
    fill_orbit_arrays(synthetic_orbits(static_cast<std::size_t>(state.range(0))), arrays);
    double jd = bench_jd;
    for (auto _ : state) {
        jd += 1.0 / 1440;
        solve_orbit_arrays(arrays, jd);
        benchmark::DoNotOptimize(arrays.x.data());
    }
    state.counters["orbits"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_solve_minor_planet_positions)->Arg(7000)->Arg(800000)->Unit(benchmark::kMillisecond);

minor_point_pass belt_view() {
    minor_point_pass pass;
    pass.view_distance = 30 * parsecs_per_au;
    pass.camera = {0, 0, 9 * parsecs_per_au};
    pass.alpha = 1;
    return pass;
}

void BM_build_minor_planet_points(benchmark::State& state) {
    minor_planet_orbit_arrays arrays;
    fill_orbit_arrays(synthetic_orbits(static_cast<std::size_t>(state.range(0))), arrays);
    solve_orbit_arrays(arrays, bench_jd);
    const minor_point_pass pass = belt_view();
    std::vector<minor_point_vertex> points;
    for (auto _ : state) {
        build_minor_planet_points(arrays, pass, points);
        benchmark::DoNotOptimize(points.data());
    }
    state.counters["points"] = static_cast<double>(points.size());
}
BENCHMARK(BM_build_minor_planet_points)->Arg(7000)->Arg(800000)->Unit(benchmark::kMillisecond);

// The cloud as the frame draws it: built and drawn in one vertex array, from 9 AU above the Sun.
void BM_draw_minor_planet_points_1280x720(benchmark::State& state) {
    gl_offscreen_context context;
    if (!open_bench_frame(state, context)) return;
    fill_orbit_arrays(synthetic_orbits(static_cast<std::size_t>(state.range(0))),
                      minor_planet_orbits);
    solve_orbit_arrays(minor_planet_orbits, bench_jd);
    set_body_display_flags_value(2, body_flag_display);
    view_state v;
    v.width = bench_frame_width;
    v.height = bench_frame_height;
    v.view_distance = 30 * parsecs_per_au;
    v.effective_camera.position = {0, 0, 9 * parsecs_per_au};
    v.pixel_angle = pixel_angle(bench_frame_width, bench_frame_height);
    glViewport(0, 0, bench_frame_width, bench_frame_height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-0.1, 0.1, -0.056, 0.056, 0.1, 1000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glScaled(1 / parsecs_per_au, 1 / parsecs_per_au, 1 / parsecs_per_au);  // AU in front
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(0, 0, 0, 1);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        draw_minor_planet_points(v);
        glFinish();
    }
    state.counters["orbits"] = static_cast<double>(state.range(0));
    minor_planet_orbits = minor_planet_orbit_arrays{};
    close_gl_offscreen(context);
}
BENCHMARK(BM_draw_minor_planet_points_1280x720)
    ->Arg(7000)
    ->Arg(800000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

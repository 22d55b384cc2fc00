#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <mutex>
#include <string>

#include "app/control_commands.h"
#include "core/configuration.h"

#include "app/frame_composition.h"
#include "app/gl_scene.h"
#include "core/screen_geometry.h"
#include "core/view_camera.h"
#include "core/view_targets.h"
#include "foundation/astro.h"
#include "foundation/gl_texture.h"
#include "foundation/image_files.h"
#include "platform/gl_offscreen.h"
#include "solar_system/body_drawing.h"
#include "solar_system/planetary_series.h"
#include "solar_system/planets.h"
#include "solar_system/scene_objects.h"
#include "solar_system/target_position.h"
#include "solar_system/time_hub.h"

#include "frame_bench.h"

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

// update_time in a given year (the argument), the planetary series loaded from
// CELVAN_DATA_DIR when it is set: 1850 and 2150 take the approximate elements with their
// rates, 2024 the series (or the elements without it). The label names the source.
void bm_update_time_in_year(benchmark::State& state) {
    init_planet_elements();
    if (const char* dir = std::getenv("CELVAN_DATA_DIR")) read_cf96(std::string(dir) + "/cf96.dat");
    double jd = julian_date_from_calendar(static_cast<int>(state.range(0)), 3, 1, 0, 0, 0);
    state.SetLabel(position_source_name(planet_position_source(5, jd)));
    std::lock_guard<std::mutex> lock(scene_lock);
    for (auto _ : state) {
        jd += 1.0 / 1440.0;
        update_time(jd, true, true);
        benchmark::DoNotOptimize(solar_system.satellite_positions[44]);
    }
}
BENCHMARK(bm_update_time_in_year)->Arg(1850)->Arg(2024)->Arg(2150)->Unit(benchmark::kMicrosecond);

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

// The frame of the solar-system space view at 1280 x 720 off-screen: render_frame with target
// Saturn (argument 7) or the Earth (4), the Sun, planets and satellites in the object list,
// the textures of ./textures when they are there (else the bodies are drawn untextured).
// CELVAN_BENCH_FRAME=file.png keeps the last frame to look at.
void list_solar_system_bodies() {
    if (!object_list.empty()) return;
    object_list.push_back({object_sun, 0, 0});
    for (int i = 0; i < planet_count; ++i) object_list.push_back({object_planet, i, 0});
    for (int i = 0; i < satellite_count; ++i) object_list.push_back({object_satellite, i, 0});
}

void bm_space_view_frame(benchmark::State& state) {
    gl_offscreen_context context;
    if (!open_bench_frame(state, context)) return;
    reset_screen_geometry();
    init_gl_scene();
    use_bench_frame();
    init_planet_elements();
    reset_body_display_flags();
    list_solar_system_bodies();
    const int target = static_cast<int>(state.range(0));
    std::lock_guard<std::mutex> lock(scene_lock);
    update_time(2460310.5, true, true);
    view_mode = space_view;
    select_target(target);
    const double radius = planet_equatorial_radius(target == 7 ? 5 : 2) * astro_units().pc_km_inv;
    set_view_distance(8 * radius * 2000.0 / 617.3);
    update_view_anchor();
    time_frames(state);
    release_gl_scene();
    body_textures = {};
}
BENCHMARK(bm_space_view_frame)->Arg(7)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

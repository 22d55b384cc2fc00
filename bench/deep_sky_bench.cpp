// The frame at 1280 x 720 off-screen with every deep-sky layer on (our galaxy, the globular
// clusters, the nearby and distant galaxies, the quasars), with the default data set from
// $CELVAN_DATA_DIR: in the surface view on the Earth at 20:00 local time (near: 0) and in space
// 10 Mpc out from the Sun (near: 1). CELVAN_BENCH_FRAME=file.png keeps the last frame.
#include "frame_bench.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>

#include "app/control_commands.h"
#include "app/gl_scene.h"
#include "app/scene_init.h"
#include "core/configuration.h"
#include "core/display_settings.h"
#include "core/scene_lock.h"
#include "core/screen_geometry.h"
#include "core/view_camera.h"
#include "core/view_targets.h"
#include "deep_sky/galaxies.h"
#include "deep_sky/globular_clusters.h"
#include "foundation/astro.h"
#include "platform/gl_offscreen.h"
#include "solar_system/orbit_lines.h"
#include "solar_system/target_position.h"
#include "solar_system/time_hub.h"

namespace {

void bm_deep_sky_frame(benchmark::State& state) {
    const char* data = bench_data_set(state);
    if (!data) return;
    gl_offscreen_context context;
    if (!open_bench_frame(state, context)) return;
    set_up_bench_scene(data);
    {
        std::lock_guard<std::mutex> lock(scene_lock);
        settings.galaxy_display_bits = 0x1f;
        const double start = start_julian_date(julian_date_now(), config.time_zone_dt);
        simulation_time.current_jd.store(start);
        if (state.range(0) == 0) {
            view_mode = surface_view;
            select_target(4);
        } else {
            view_mode = space_view;
            set_current_target_id(0);
            set_target_point({0, 0, 0});
        }
        update_time(start, true);
        if (state.range(0) != 0) set_view_distance(1.0e7 * field_of_view_factor() / config.obj_z);
        rebuild_orbit_lines();
    }
    state.counters["nearby_galaxies"] = static_cast<double>(nearby_galaxy_count());
    state.counters["clusters"] = static_cast<double>(globular_clusters().size());
    state.counters["sdss_galaxies"] = static_cast<double>(sdss_galaxy_count());
    time_frames(state);
    release_gl_scene();
}
BENCHMARK(bm_deep_sky_frame)->Arg(0)->Arg(1)->ArgName("space")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

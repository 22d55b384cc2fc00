// The program's first frame at 1280 x 720 off-screen, with the default data set from
// $CELVAN_DATA_DIR (and the textures from $CELVAN_TEXTURE_DIR when given): the whole scene set-up
// of start-up, then the surface view on the Earth at 20:00 local time, drawn frame after frame.
// CELVAN_BENCH_FRAME=file.png keeps the last frame to look at.
#include "frame_bench.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>

#include "app/control_commands.h"
#include "core/configuration.h"
#include "app/frame_composition.h"
#include "app/gl_scene.h"
#include "app/scene_init.h"
#include "core/screen_geometry.h"
#include "core/view_camera.h"
#include "core/view_targets.h"
#include "foundation/astro.h"
#include "foundation/data_files.h"
#include "platform/gl_offscreen.h"
#include "solar_system/orbit_lines.h"
#include "solar_system/time_hub.h"

namespace {

void bm_first_frame(benchmark::State& state) {
    const char* data = bench_data_set(state);
    if (!data) return;
    gl_offscreen_context context;
    if (!open_bench_frame(state, context)) return;
    set_up_bench_scene(data);
    // The Earth's surface at 20:00 local time.
    view_mode = surface_view;
    std::lock_guard<std::mutex> lock(scene_lock);
    select_target(4);
    const double start = start_julian_date(julian_date_now(), config.time_zone_dt);
    simulation_time.current_jd.store(start);
    update_time(start, true);
    rebuild_orbit_lines();
    time_frames(state);
    release_gl_scene();
}
BENCHMARK(bm_first_frame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

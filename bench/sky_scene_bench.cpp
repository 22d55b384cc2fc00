// The reference sky scene, off-screen at 1280 x 720 with the default data set from
// $CELVAN_DATA_DIR (textures from $CELVAN_TEXTURE_DIR when given): Tokyo's sky on 2025-01-15 at
// 20:00 local time (11:00 UT), looking 35 degrees up and 30 degrees east of south through a
// 60-degree field, with the stars and their names, the constellation lines and names, the Milky
// Way, the planets, the NGC objects and the ground; with the air (multiple scattering) and
// without. Each frame draws still, as a display machine does when asked for a frame; the
// "moving" variants turn the view by a hair every frame, so nothing kept from the last frame
// can be reused. Besides ms/frame the counters give each stage of the main thread in ms, timed
// from the drawer's hook call to the next one; "finish" is glFinish, the rasteriser's tail.
// CELVAN_BENCH_FRAME=file.png keeps the last frame to look at.
#include "frame_bench.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "app/control_commands.h"
#include "app/frame_composition.h"
#include "app/gl_scene.h"
#include "app/scene_init.h"
#include "core/configuration.h"
#include "core/display_settings.h"
#include "core/frame_hook.h"
#include "core/screen_geometry.h"
#include "core/view_camera.h"
#include "core/view_targets.h"
#include "foundation/data_files.h"
#include "platform/gl_offscreen.h"
#include "solar_system/orbit_lines.h"
#include "solar_system/time_hub.h"

namespace {

using clock_type = std::chrono::steady_clock;

constexpr double scene_jd = 2460690.9583333335;  // 2025-01-15 11:00 UT
constexpr double scene_azimuth = 30, scene_altitude = 35;
constexpr float scene_field = 60;

struct stage_clock {
    std::map<std::string, double> seconds;
    std::string current;
    clock_type::time_point since;
    void mark(const std::string& name) {
        const clock_type::time_point now = clock_type::now();
        if (!current.empty()) seconds[current] += std::chrono::duration<double>(now - since).count();
        current = name;
        since = now;
    }
};
stage_clock stages;

// CELVAN_BENCH_SKIP=name,name leaves those drawers out, to weigh what each costs the rasteriser.
bool skipped(const char* name) {
    static const std::string list = [] {
        const char* s = std::getenv("CELVAN_BENCH_SKIP");
        std::string l;
        if (s) l.append(1, ',').append(s).append(1, ',');
        return l;
    }();
    if (list.empty()) return false;
    std::string item(1, ',');
    item.append(name).append(1, ',');
    return list.find(item) != std::string::npos;
}

bool stage_hook(const char* name, const view_state*) {
    stages.mark(name);
    return skipped(name);
}

double cpu_seconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

bool scene_ready = false;
gl_offscreen_context context;

// Once per process: the program's start-up scene set-up without its window, then the scene.
bool prepare_scene(benchmark::State& state) {
    if (scene_ready) return true;
    const char* data = bench_data_set(state);
    if (!data) return false;
    if (!open_bench_frame(state, context)) return false;
    set_up_bench_scene(data);
    view_mode = surface_view;
    {
        std::lock_guard<std::mutex> lock(scene_lock);
        select_target(4);
        simulation_time.current_jd.store(scene_jd);
        update_time(scene_jd, true);
        rebuild_orbit_lines();
    }
    settings.constellation_display_bits.store(0x01 | 0x02);  // names and lines
    settings.ngc_shown.store(true);
    settings.milky_way_mode.store(1);
    scene_ready = true;
    return true;
}

void sky_scene(benchmark::State& state, int atmosphere, bool moving) {
    if (!prepare_scene(state)) return;
    settings.atmosphere_mode.store(atmosphere);
    set_surface_azimuth(scene_azimuth);
    set_surface_altitude(scene_altitude);
    set_field_of_view(scene_field);
    std::lock_guard<std::mutex> lock(scene_lock);
    render_frame();  // the first frame builds what later frames keep
    glFinish();
    stages = {};
    frame_hook = stage_hook;
    double turn = 0;
    const double process_before = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID);
    const double thread_before = cpu_seconds(CLOCK_THREAD_CPUTIME_ID);
    for (auto _ : state) {
        if (moving) {
            turn = turn > 0 ? 0 : 0.01;
            set_surface_azimuth(scene_azimuth + turn);
        }
        stages.mark("frame");
        render_frame();
        stages.mark("finish");
        glFinish();
        stages.mark("");
    }
    frame_hook = nullptr;
    const double n = static_cast<double>(state.iterations());
    // The CPU time of every other thread: llvmpipe's rasteriser (and the air's workers), which
    // a wall-clock "finish" shows only in part on a busy machine.
    state.counters["other_threads_cpu"] =
        ((cpu_seconds(CLOCK_PROCESS_CPUTIME_ID) - process_before) -
         (cpu_seconds(CLOCK_THREAD_CPUTIME_ID) - thread_before)) *
        1000 / n;
    double total = 0;
    for (const auto& [name, s] : stages.seconds) total += s;
    std::vector<std::pair<double, std::string>> sorted;
    for (const auto& [name, s] : stages.seconds) {
        state.counters[name] = s * 1000 / n;
        sorted.emplace_back(s, name);
    }
    std::sort(sorted.rbegin(), sorted.rend());
    std::string shares;
    for (const auto& [s, name] : sorted) {
        if (s < 0.005 * total) break;
        char item[96];
        std::snprintf(item, sizeof item, "%s%s %.0f%%", shares.empty() ? "" : ", ", name.c_str(),
                      100 * s / total);
        shares += item;
    }
    state.SetLabel(shares);
    if (const char* path = std::getenv("CELVAN_BENCH_FRAME")) {
        image_buffer frame;
        alloc_image(frame, bench_frame_width, bench_frame_height, 3);
        if (read_pixels_to_image(frame, 0, 0, bench_frame_width, bench_frame_height))
            save_png(frame, path);
    }
}

void bm_sky_scene_with_air(benchmark::State& state) {
    sky_scene(state, 2, false);
}
void bm_sky_scene_without_air(benchmark::State& state) {
    sky_scene(state, 0, false);
}
void bm_sky_scene_with_air_moving(benchmark::State& state) {
    sky_scene(state, 2, true);
}
void bm_sky_scene_without_air_moving(benchmark::State& state) {
    sky_scene(state, 0, true);
}
BENCHMARK(bm_sky_scene_with_air)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(bm_sky_scene_without_air)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(bm_sky_scene_with_air_moving)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(bm_sky_scene_without_air_moving)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

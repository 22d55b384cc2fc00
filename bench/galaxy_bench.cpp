// Our galaxy face-on from 60 kpc above the pole at 1280 x 720 off-screen, with the model the data
// builder makes, only the galaxy's own drawer running: the frame with GalaxyRayNum 1000, 6000
// (the default) and 20000 on one thread and on one per processor; and each depth layer alone,
// which shows what the far layer saves by not casting rays for a mesh it would clip.
#include <string>

#include "app/view_placement.h"
#include "core/configuration.h"
#include "core/display_settings.h"
#include "core/screen_geometry.h"
#include "core/view_camera.h"
#include "core/view_targets.h"
#include "deep_sky/galaxy_model.h"
#include "deep_sky/galaxy_rays.h"
#include "deep_sky/galaxy_structure.h"
#include "foundation/celestial_frames.h"
#include "foundation/math3d.h"
#include "foundation/random.h"
#include "frame_bench.h"
#include "platform/gl_offscreen.h"
#include "platform/system_info.h"
#include "solar_system/target_position.h"
#include "tools/lib/galaxy_model_source.h"

namespace {

bool only_our_galaxy(const char* drawer, const view_state*) {
    const std::string name = drawer;
    return name != "draw_our_galaxy" && name != "clear_depth";
}

vec3d galactic(double x, double y, double z) {
    return mat3d_mul_vec3d(celestial_frames().gal_to_scene, vec3d{x, y, z});
}

struct galaxy_scene {
    gl_offscreen_context context;
    std::string error;

    bool open(int rays, int threads) {
        if (!open_gl_offscreen(context, bench_frame_width, bench_frame_height, error)) return false;
        use_bench_frame();
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glClearColor(0, 0, 0, 1);
        static const bool loaded = [] {
            std::string why;
            return parse_galaxy_model(
                encode_galaxy_model(make_galaxy_model_source(galaxy_model_counts{})),
                our_galaxy_model, why);
        }();
        if (!loaded) {
            error = "the galaxy model could not be made";
            return false;
        }
        config = configuration();
        reset_screen_geometry();
        config.galaxy_ray_num = rays;
        settings.stereo_mode = 0;
        settings.interaction_mode = 0;
        settings.global_fade = 1.0f;
        settings.galaxy_display_bits = 0x01;
        settings.star_display_bits = 0;
        settings.milky_way_mode = 0;
        frame_hook = only_our_galaxy;
        view_mode = space_view;
        set_current_target_id(0);
        set_target_point(galactic(8000, 0, 0));
        const vec3d forward = galactic(0, 0, -1), up = galactic(-1, 0, 0);
        set_camera_orientation(quatd_from_basis(up, forward));
        set_view_distance(60000 * field_of_view_factor() / config.obj_z);
        set_galaxy_thread_count(threads);
        seed_random(77);
        free_galaxy_buffers();
        return true;
    }
    ~galaxy_scene() {
        frame_hook = nullptr;
        free_galaxy_buffers();
        set_galaxy_thread_count(0);
        if (context.state) close_gl_offscreen(context);
    }
};

int thread_argument(std::int64_t v) {
    return v == 0 ? std::min(online_processor_count(), 10) : static_cast<int>(v);
}

void bm_galaxy_frame(benchmark::State& state) {
    galaxy_scene scene;
    const int threads = thread_argument(state.range(1));
    if (!scene.open(static_cast<int>(state.range(0)), threads)) {
        state.SkipWithError(scene.error.c_str());
        return;
    }
    state.counters["threads"] = threads;
    time_frames(state);
}
// Rays, then threads (0: one per processor, at most ten).
BENCHMARK(bm_galaxy_frame)
    ->ArgsProduct({{1000, 6000, 20000}, {1, 0}})
    ->ArgNames({"rays", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The shading alone: rays through the window of the view, on one thread or one per processor.
void bm_galaxy_shading(benchmark::State& state) {
    galaxy_scene scene;
    const int threads = thread_argument(state.range(1));
    if (!scene.open(6000, threads)) {
        state.SkipWithError(scene.error.c_str());
        return;
    }
    const int n = static_cast<int>(state.range(0));
    std::vector<delaunay_point> points(static_cast<std::size_t>(n));
    for (delaunay_point& p : points)
        p = {static_cast<float>(180 * uniform_random() - 90),
             static_cast<float>(135 * uniform_random() - 67.5)};
    std::vector<vec3f> emission(points.size()), transmission(points.size());
    // Eye space from the scene: rows right, up and back of a camera looking down on the pole.
    const vec3d back = galactic(0, 0, 1), up = galactic(-1, 0, 0);
    const vec3d right = cross_vec3d(up, back);
    galaxy_ray_job job;
    job.model = &our_galaxy_model;
    job.tables = &shared_galaxy_tables();
    job.points = points.data();
    job.emission = emission.data();
    job.transmission = transmission.data();
    job.eye = {0, 0, 60000};
    const vec3d rows[3] = {right, up, back};
    for (int r = 0; r < 3; ++r) {
        job.m[r] = static_cast<float>(rows[r].x);
        job.m[4 + r] = static_cast<float>(rows[r].y);
        job.m[8 + r] = static_cast<float>(rows[r].z);
    }
    job.m[15] = 1;
    job.screen_z = config.screen_z;
    job.step_length = config.galaxy_ray_step_length;
    for (auto _ : state) run_galaxy_workers(threads, n, job);
    state.counters["threads"] = threads;
    state.counters["rays/s"] = benchmark::Counter(static_cast<double>(n) * state.iterations(),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(bm_galaxy_shading)
    ->ArgsProduct({{1000, 6000, 20000}, {1, 0}})
    ->ArgNames({"rays", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One depth layer alone (0 far, 1 near), 6000 rays on every processor.
void bm_galaxy_layer(benchmark::State& state) {
    galaxy_scene scene;
    if (!scene.open(6000, 0)) {
        state.SkipWithError(scene.error.c_str());
        return;
    }
    view_state view;
    place_camera(view, bench_frame_width, bench_frame_height);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        load_scene_modelview(view);
        glScaled(view.camera_scale, view.camera_scale, view.camera_scale);
        if (state.range(0) == 0)
            render_far_layer(view);
        else
            render_near_layer(view);
        glFinish();
    }
}
BENCHMARK(bm_galaxy_layer)->Arg(0)->Arg(1)->ArgName("near")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

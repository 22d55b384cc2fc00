// An image of any size: the space view with target Saturn rendered at 4096 x 4096 into the
// off-screen framebuffer and read back (bm_offscreen_render), and the whole save with its file
// written (bm_offscreen_image: argument 2 PNG at compression 9, 3 BMP) into /tmp. The window
// itself is a 1280 x 720 off-screen frame.
#include "frame_bench.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "app/control_commands.h"
#include "app/gl_scene.h"
#include "app/pixel_buffer.h"
#include "app/view_placement.h"
#include "core/screen_geometry.h"
#include "core/view_camera.h"
#include "core/view_targets.h"
#include "foundation/astro.h"
#include "platform/dialogs.h"
#include "platform/gl_offscreen.h"
#include "presentation/image_saving.h"
#include "solar_system/body_drawing.h"
#include "solar_system/planets.h"
#include "solar_system/scene_objects.h"
#include "solar_system/target_position.h"
#include "solar_system/time_hub.h"

namespace {

constexpr int image_side = 4096;

// Owns the GL context and the scene loaded into it for one benchmark. ready stays false on an
// early return, and error then tells the benchmark why.
struct saturn_scene {
    gl_offscreen_context context;
    std::string error;
    bool ready = false;

    saturn_scene() {
        if (!open_gl_offscreen(context, bench_frame_width, bench_frame_height, error)) return;
        reset_screen_geometry();
        init_gl_scene();
        use_bench_frame();
        init_planet_elements();
        reset_body_display_flags();
        // The list is global and outlives this scene, so a second benchmark in the same process
        // must not append the objects again.
        if (object_list.empty()) {
            object_list.push_back({object_sun, 0, 0});
            for (int i = 0; i < planet_count; ++i) object_list.push_back({object_planet, i, 0});
            for (int i = 0; i < satellite_count; ++i)
                object_list.push_back({object_satellite, i, 0});
        }
        update_time(2460310.5, true, true);
        view_mode = space_view;
        select_target(7);
        const double radius = planet_equatorial_radius(5) * astro_units().pc_km_inv;
        // The factor 2000 / 617.3 is about 3.24, which puts the view distance at roughly 25.9
        // equatorial radii, in parsecs like radius.
        set_view_distance(8 * radius * 2000.0 / 617.3);
        update_view_anchor();
        ready = load_pbuffer_extensions();
        if (!ready) error = "no framebuffer objects";
    }
    // Without a context nothing was set up, so there is nothing to release. Otherwise the GL
    // objects go first, while their context still exists, and the context last.
    ~saturn_scene() {
        if (!context.state) return;
        destroy_pbuffer();
        release_gl_scene();
        body_textures = {};
        close_gl_offscreen(context);
    }
};

void bm_offscreen_render(benchmark::State& state) {
    saturn_scene scene;
    if (!scene.ready) {
        state.SkipWithError(scene.error.c_str());
        return;
    }
    // Declared after the scene, so the lock is released before the scene's destructor runs.
    std::lock_guard<std::mutex> lock(scene_lock);
    image_buffer image;
    for (auto _ : state) {
        // The framebuffer is made and destroyed in every pass, so its allocation is part of the
        // measured time.
        if (!create_pbuffer(image_side, image_side)) {
            state.SkipWithError("no 4096 x 4096 framebuffer");
            return;
        }
        // The scene set-up left the viewport at 1280 x 720, which would fill only a corner of this
        // framebuffer.
        glViewport(0, 0, image_side, image_side);
        view_state view;
        place_camera(view, image_side, image_side);
        render_view(view);
        image.channels = 3;
        read_pixels_to_image(image, 0, 0, image_side, image_side);
        destroy_pbuffer();
    }
    // One pass counts as 4096 * 4096 * 1e-6, about 16.8 Mpixel, and the counter divides the total
    // by the elapsed time.
    state.counters["Mpixel/s"] =
        benchmark::Counter(static_cast<double>(image_side) * image_side * 1e-6 *
                               static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(bm_offscreen_render)->Unit(benchmark::kMillisecond)->UseRealTime();

int kind_chosen = image_file_png;
// Answers the save dialog without a user. The kind comes from kind_chosen because the dialog's
// parameters do not carry it, and it must be set before the dialog is asked.
int answer_bench_file(std::string& path, const std::vector<file_filter>&, const std::string&) {
    path = kind_chosen == image_file_bmp ? "/tmp/celvan_bench_image.bmp"
                                         : "/tmp/celvan_bench_image.png";
    return kind_chosen;
}

void bm_offscreen_image(benchmark::State& state) {
    saturn_scene scene;
    if (!scene.ready) {
        state.SkipWithError(scene.error.c_str());
        return;
    }
    kind_chosen = static_cast<int>(state.range(0));
    set_save_dialog_backend(answer_bench_file);
    const bool chosen = choose_image_file();
    // The backend is taken out before the answer is checked, so it does not stay installed when
    // the benchmark is skipped.
    set_save_dialog_backend(nullptr);
    if (!chosen) {
        state.SkipWithError("no file chosen");
        return;
    }
    set_requested_image_size(image_side, image_side);
    std::lock_guard<std::mutex> lock(scene_lock);
    // The file was chosen before the loop, so only the save itself is timed.
    for (auto _ : state)
        if (!save_offscreen_image()) {
            state.SkipWithError("the image was not written");
            break;
        }
    // Also reached after a failed save, so a partly written file does not stay behind.
    std::remove(chosen_image_file().c_str());
}
BENCHMARK(bm_offscreen_image)
    ->Arg(image_file_png)
    ->Arg(image_file_bmp)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

#pragma once
// Shared by the frame benchmarks: the 1280 x 720 off-screen frame they draw into, the timed
// loop, and CELVAN_BENCH_FRAME=file.png, which keeps the last frame to look at.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/frame_composition.h"
#include "app/gl_scene.h"
#include "app/scene_init.h"
#include "core/configuration.h"
#include "core/screen_geometry.h"
#include "core/view_targets.h"
#include "foundation/gl_texture.h"
#include "foundation/image_files.h"
#include "platform/gl_offscreen.h"

inline constexpr int bench_frame_width = 1280, bench_frame_height = 720;

// After the scene's GL set-up: draw into the off-screen frame buffer over the whole frame.
inline void use_bench_frame() {
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glViewport(0, 0, bench_frame_width, bench_frame_height);
}

// The built data set that $CELVAN_DATA_DIR names; nullptr, the benchmark skipped, without one.
inline const char* bench_data_set(benchmark::State& state) {
    const char* data = std::getenv("CELVAN_DATA_DIR");
    if (!data || !std::filesystem::exists(std::string(data) + "/hip.dat")) {
        state.SkipWithError("CELVAN_DATA_DIR does not name a built data set");
        return nullptr;
    }
    return data;
}

// The off-screen frame; false, the benchmark skipped, when none can be had.
inline bool open_bench_frame(benchmark::State& state, gl_offscreen_context& context) {
    std::string error;
    if (open_gl_offscreen(context, bench_frame_width, bench_frame_height, error)) return true;
    state.SkipWithError(error.c_str());
    return false;
}

// The scene set-up of start-up without its window (the data set, the textures when
// $CELVAN_TEXTURE_DIR names them, the fonts, the catalogues, GL), into the off-screen frame.
inline void set_up_bench_scene(const char* data) {
    set_data_directory(data_dir_data, data);
    if (const char* textures = std::getenv("CELVAN_TEXTURE_DIR"))
        set_data_directory(data_dir_textures, textures);
    reset_screen_geometry();
    share_configuration();  // the fonts' faces, the texture settings
    set_body_display_defaults(config.city_lights);
    load_catalogues();
    init_gl_scene();
    use_bench_frame();
}

// Frames until the benchmark has its figure, then the last one saved when asked.
inline void time_frames(benchmark::State& state) {
    for (auto _ : state) {
        render_frame();
        glFinish();
    }
    if (const char* path = std::getenv("CELVAN_BENCH_FRAME")) {
        image_buffer frame;
        alloc_image(frame, bench_frame_width, bench_frame_height, 3);
        if (read_pixels_to_image(frame, 0, 0, bench_frame_width, bench_frame_height))
            save_png(frame, path);
    }
}

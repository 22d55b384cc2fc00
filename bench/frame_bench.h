#pragma once
// Shared by the frame benchmarks: the 1280 x 720 off-screen frame they draw into, the timed
// loop, and CELVAN_BENCH_FRAME=file.png, which keeps the last frame to look at.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "app/frame_composition.h"
#include "foundation/gl_texture.h"
#include "foundation/image_files.h"

inline constexpr int bench_frame_width = 1280, bench_frame_height = 720;

// After the scene's GL set-up: draw into the off-screen frame buffer over the whole frame.
inline void use_bench_frame() {
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glViewport(0, 0, bench_frame_width, bench_frame_height);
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

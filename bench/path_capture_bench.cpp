// The cost of one captured 1280 x 720 movie frame: the read-back of the drawn frame alone
// (bm_capture_read_back), then with the frame encoded into the AVI movie (bm_capture_avi,
// the configured default codec MJPEG) or written as a numbered PNG (bm_capture_png) in /tmp.
// The frame is a field of 20,000 coloured points on black, about what a star field gives the
// encoders.
#include "frame_bench.h"

#include <cstdio>
#include <random>
#include <string>

#include "app/gl_scene.h"
#include "foundation/avi_writer.h"
#include "foundation/dib_surface.h"
#include "foundation/gl_texture.h"
#include "foundation/image_files.h"
#include "platform/gl_offscreen.h"

namespace {

// Each benchmark builds a capture_scene, which opens an off-screen GL context and draws the point
// field once, then times read-backs of that one drawn frame. Two of them also pass the pixels on,
// through a DIB surface to the movie writer or straight to a PNG file. Nothing is redrawn in the
// timed loops, so drawing is not in the figures. The scene must come before any other GL work, and
// ready must be checked first: when it is false, error holds the reason for the skip.
struct capture_scene {
    gl_offscreen_context context;
    std::string error;
    bool ready = false;
    capture_scene() {
        if (!open_gl_offscreen(context, bench_frame_width, bench_frame_height, error)) return;
        init_gl_scene();
        use_bench_frame();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // With both matrices at identity the vertices are already clip coordinates, so -1 to 1
        // spans the viewport: x = 0.5 lands at column 960 of 1280.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // All points lie at z = 0, where a depth test could reject later ones; lighting or
        // texturing would alter the plain colours.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        // The fixed seed repeats the same field for each scene, so the encoders get the same
        // picture from run to run.
        std::mt19937 random(7);
        std::uniform_real_distribution<float> at(-1, 1), shade(0.2f, 1);
        glPointSize(2);
        glBegin(GL_POINTS);
        for (int i = 0; i < 20000; ++i) {
            glColor3f(shade(random), shade(random), shade(random));
            glVertex2f(at(random), at(random));
        }
        glEnd();
        // Waits for the points to be drawn, or the first timed read-back would pay for them.
        glFinish();
        ready = true;
    }
    ~capture_scene() {
        // A context that never opened leaves nothing to release. Otherwise the scene goes first,
        // while its context still exists.
        if (!context.state) return;
        release_gl_scene();
        close_gl_offscreen(context);
    }
};

bool read_frame(image_buffer& image) {
    return read_pixels_to_image(image, 0, 0, bench_frame_width, bench_frame_height);
}

// Call it after the loop, when iterations() holds the full count. The rate divides by wall time
// under UseRealTime: 200 frames in 4 s show as 50.
void report_frames(benchmark::State& state) {
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void bm_capture_read_back(benchmark::State& state) {
    capture_scene scene;
    if (!scene.ready) return state.SkipWithError(scene.error.c_str());
    image_buffer image;
    for (auto _ : state)
        if (!read_frame(image)) return state.SkipWithError("no read-back");
    report_frames(state);
}
BENCHMARK(bm_capture_read_back)->Unit(benchmark::kMillisecond)->UseRealTime();

void bm_capture_avi(benchmark::State& state) {
    capture_scene scene;
    if (!scene.ready) return state.SkipWithError(scene.error.c_str());
    avi_writer writer;
    writer.file_name = "/tmp/celvan_bench_capture.avi";
    dib_surface surface;
    make_dib_surface(surface, bench_frame_width, bench_frame_height);
    // The steps run in this order and stop at the first failure. The surface is made beforehand
    // because the format is taken from its header.
    if (!open_avi(writer) || !create_avi_stream(bench_frame_width, bench_frame_height, writer) ||
        !choose_avi_compressor(writer) || !set_avi_format(surface.header, writer))
        return state.SkipWithError("the movie could not be opened");
    image_buffer image;
    std::int64_t frame = 0;
    for (auto _ : state) {
        if (!read_frame(image)) return state.SkipWithError("no read-back");
        copy_image_to_dib(image, surface);
        if (!write_avi_frame(surface, frame++, writer)) return state.SkipWithError("not written");
    }
    // Closing is outside the timed loop, and the file is removed only once the writer has let go
    // of it.
    close_avi(writer);
    std::remove(writer.file_name.c_str());
    state.SetLabel(avi_codec_name(writer.codec));
    report_frames(state);
}
BENCHMARK(bm_capture_avi)->Unit(benchmark::kMillisecond)->UseRealTime();

void bm_capture_png(benchmark::State& state) {
    capture_scene scene;
    if (!scene.ready) return state.SkipWithError(scene.error.c_str());
    image_buffer image;
    // Each pass writes to the same path, so a single remove after the loop is enough.
    const std::string path = "/tmp/celvan_bench_capture.png";
    for (auto _ : state) {
        if (!read_frame(image)) return state.SkipWithError("no read-back");
        if (!save_png(image, path, 1)) return state.SkipWithError("not written");
    }
    std::remove(path.c_str());
    report_frames(state);
}
BENCHMARK(bm_capture_png)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

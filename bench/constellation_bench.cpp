// Cost per frame of the four constellation layers (stick figures, boundaries, illustrations,
// names), of all four together and of the NGC layer, drawn on the sky sphere at 1280 x 720
// off-screen looking at Orion; and of reading "cnst_illust.dat" (sampling every curve). Needs
// the default data set: CELVAN_DATA_DIR with hip.dat, constellation_HIP.dat, cnst_illust.dat,
// ngc.dat and names.dat (a benchmark without its file reports an error).
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "frame_bench.h"
#include "core/configuration.h"
#include "core/view_camera.h"
#include "deep_sky/constellations.h"
#include "deep_sky/ngc_catalogue.h"
#include "deep_sky/star_catalogue.h"
#include "foundation/celestial_frames.h"
#include "foundation/math3d.h"
#include "orion_sky_view.h"
#include "platform/gl_offscreen.h"

namespace {

std::string data_file(const char* name) {
    const char* dir = std::getenv("CELVAN_DATA_DIR");
    if (!dir || !*dir) return {};
    const std::string path = std::string(dir) + "/" + name;
    return std::filesystem::exists(path) ? path : std::string();
}

bool read_with(const char* name, bool (*reader)(std::FILE*)) {
    const std::string path = data_file(name);
    std::FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
    if (!f) return false;
    const bool ok = reader(f);
    std::fclose(f);
    return ok;
}

// Everything the layers draw; false when a file is missing.
bool load_sky_data(std::string& missing) {
    static int loaded = -1;
    if (loaded >= 0) return loaded == 1;
    loaded = 0;
    if (!read_with("hip.dat", read_star_catalogue))
        missing = "hip.dat";
    else if (!read_constellations(data_file("constellation_HIP.dat")))
        missing = "constellation_HIP.dat";
    else if (!read_constellation_figures(data_file("cnst_illust.dat")))
        missing = "cnst_illust.dat";
    else if (!read_with("ngc.dat", read_ngc_catalogue))
        missing = "ngc.dat";
    else if (!read_with("names.dat", read_ngc_names))
        missing = "names.dat";
    else
        loaded = 1;
    return loaded == 1;
}

// The sky pass's frame for the layers: far frustum, the view toward Orion with celestial north
// up, the modelview scaled by the sphere's radius, the surface view's spheres.
void sky_layer_frame(benchmark::State& state, void (*layers)(const view_state&)) {
    std::string missing;
    if (!load_sky_data(missing)) {
        state.SkipWithError(("no " + missing + " in CELVAN_DATA_DIR").c_str());
        return;
    }
    gl_offscreen_context context;
    if (!open_bench_frame(state, context)) return;
    config = configuration();
    view_mode = surface_view;
    const view_state v = orion_sky_view(bench_frame_width, bench_frame_height);
    glClearColor(0, 0, 0, 1);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        layers(v);
        glFinish();
    }
    std::size_t points = 0;
    for (const constellation_figure& f : constellation_figure_list)
        for (const auto& line : f.polylines) points += line.size();
    state.counters["constellations"] = static_cast<double>(constellation_list.size());
    state.counters["figure_points"] = static_cast<double>(points);
    close_gl_offscreen(context);
}

void all_layers(const view_state& v) {
    draw_constellation_boundaries(v);
    draw_constellation_figures(v);
    draw_constellation_lines(v);
    draw_constellation_names(v);
}

void BM_sky_constellation_lines(benchmark::State& state) {
    sky_layer_frame(state, draw_constellation_lines);
}
BENCHMARK(BM_sky_constellation_lines)->Unit(benchmark::kMillisecond);

void BM_sky_constellation_boundaries(benchmark::State& state) {
    sky_layer_frame(state, draw_constellation_boundaries);
}
BENCHMARK(BM_sky_constellation_boundaries)->Unit(benchmark::kMillisecond);

void BM_sky_constellation_illustrations(benchmark::State& state) {
    sky_layer_frame(state, draw_constellation_figures);
}
BENCHMARK(BM_sky_constellation_illustrations)->Unit(benchmark::kMillisecond);

void BM_sky_constellation_names(benchmark::State& state) {
    sky_layer_frame(state, draw_constellation_names);
}
BENCHMARK(BM_sky_constellation_names)->Unit(benchmark::kMillisecond);

void BM_sky_constellation_all_four(benchmark::State& state) {
    sky_layer_frame(state, all_layers);
}
BENCHMARK(BM_sky_constellation_all_four)->Unit(benchmark::kMillisecond);

void BM_sky_ngc_labels(benchmark::State& state) {
    sky_layer_frame(state, draw_ngc_labels);
    std::size_t named = 0;
    for (const auto& [number, object] : ngc_map) named += !object.name.empty();
    state.counters["named"] = static_cast<double>(named);
}
BENCHMARK(BM_sky_ngc_labels)->Unit(benchmark::kMillisecond);

void BM_read_constellation_illustrations(benchmark::State& state) {
    const std::string path = data_file("cnst_illust.dat");
    if (path.empty()) {
        state.SkipWithError("no cnst_illust.dat in CELVAN_DATA_DIR");
        return;
    }
    for (auto _ : state) read_constellation_figures(path);
    state.counters["figures"] = static_cast<double>(constellation_figure_list.size());
}
BENCHMARK(BM_read_constellation_illustrations)->Unit(benchmark::kMillisecond);

}  // namespace

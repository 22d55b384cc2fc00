// Cost of the star catalogue: reading the full "hip.dat" (the built one from CELVAN_DATA_DIR,
// else a synthetic file of the same size), rebuilding every label, one frame's projection of
// every star, and rendering the sprite image.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "deep_sky/star_catalogue.h"
#include "deep_sky/star_colours.h"
#include "deep_sky/star_projection.h"
#include "foundation/image_buffer.h"

namespace {

constexpr int synthetic_stars = 118000;

// Made before main, so it outlives the exit handler that removes the file.
std::string synthetic_file;

// The catalogue to read: the built one, else a synthetic file made once.
std::string catalogue_path() {
    static const std::string path = [] {
        if (const char* dir = std::getenv("CELVAN_DATA_DIR"); dir && *dir) {
            const std::string built = std::string(dir) + "/hip.dat";
            if (std::filesystem::exists(built)) return built;
        }
        const std::string made = (std::filesystem::temp_directory_path() /
                                  ("celvan_bench_hip_" + std::to_string(::getpid()) + ".dat"))
                                     .string();
        std::FILE* f = std::fopen(made.c_str(), "wb");
        std::uint32_t noise = 1;
        for (int i = 0; i < synthetic_stars && f; ++i) {
            noise = noise * 1664525u + 1013904223u;
            hip_file_record r;
            r.hip = i + 1;
            r.ra_deg = static_cast<float>(noise % 36000) / 100.0f;
            r.dec_deg = static_cast<float>(noise % 18000) / 100.0f - 90.0f;
            r.parallax_mas = 0.5f + static_cast<float>(noise % 1000) / 10.0f;
            r.parallax_error_mas = 0.8f;
            r.v_magnitude = static_cast<float>(noise % 1200) / 100.0f;
            r.b_minus_v = static_cast<float>(noise % 200) / 100.0f - 0.3f;
            r.bayer_letter = i % 7 == 0 ? static_cast<std::uint8_t>(i % 24) : 255;
            r.constellation = static_cast<std::uint8_t>(i % 88);
            r.flamsteed = i % 5 == 0 ? static_cast<std::int16_t>(i % 140) : -1;
            write_hip_record(f, r);
        }
        if (f) std::fclose(f);
        synthetic_file = made;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove(synthetic_file, ignored);
        });
        return made;
    }();
    return path;
}

void load_catalogue() {
    std::FILE* f = std::fopen(catalogue_path().c_str(), "rb");
    read_star_catalogue(f);
    if (f) std::fclose(f);
}

void BM_read_star_catalogue(benchmark::State& state) {
    for (auto _ : state) load_catalogue();
    state.counters["stars"] = static_cast<double>(star_count());
}
BENCHMARK(BM_read_star_catalogue)->Unit(benchmark::kMillisecond);

void BM_rebuild_star_labels(benchmark::State& state) {
    load_catalogue();
    for (auto _ : state) rebuild_star_labels(2 | 8 | 16 | 32, 0, 2);
    state.counters["stars"] = static_cast<double>(star_count());
}
BENCHMARK(BM_rebuild_star_labels)->Unit(benchmark::kMillisecond);

void BM_project_stars_in_space(benchmark::State& state) {
    load_catalogue();
    star_projection_params p;
    p.camera = {0.001, 0, 0};
    p.frustum = {-0.4f, -0.225f, 0.4f, 0.225f, 1.0f, 25000.0f};
    p.near_z = 30;
    p.mid_z = 25000;
    p.pull_in_radius = 1e6;
    p.k = space_brightness_factor(1.0, 1.0, 3.0);
    for (auto _ : state) {
        project_star_table_in_space(p);
        benchmark::DoNotOptimize(star_table.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(star_count()));
}
BENCHMARK(BM_project_stars_in_space)->Unit(benchmark::kMillisecond);

void BM_render_star_sprites(benchmark::State& state) {
    image_buffer image;
    for (auto _ : state) {
        render_star_sprites(image, 0.35f, 4.0f);
        benchmark::DoNotOptimize(image.pixels.data());
    }
}
BENCHMARK(BM_render_star_sprites)->Unit(benchmark::kMillisecond);

}  // namespace

// Cost of the star catalogue: reading the full "hip.dat" (the built one from CELVAN_DATA_DIR,
// else a synthetic file of the same size), rebuilding every label, one frame's projection of
// every star, rendering the sprite image, and the stars of the first frame's sky at 1280x720
// off-screen: the sky-sphere projection and sprites, with and without labels.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <GL/gl.h>

#include <cmath>

#include "frame_bench.h"
#include "core/configuration.h"
#include "core/display_settings.h"
#include "core/view_camera.h"
#include "deep_sky/star_brightness.h"
#include "deep_sky/star_catalogue.h"
#include "deep_sky/star_colours.h"
#include "deep_sky/star_projection.h"
#include "deep_sky/star_sprites.h"
#include "foundation/celestial_frames.h"
#include "foundation/image_buffer.h"
#include "foundation/math3d.h"
#include "orion_sky_view.h"
#include "platform/gl_offscreen.h"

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
        auto next = [&noise](std::uint32_t range) {
            noise = noise * 1664525u + 1013904223u;
            return (noise >> 8) % range;
        };
        for (int i = 0; i < synthetic_stars && f; ++i) {
            hip_file_record r;
            r.hip = i + 1;
            // Spread evenly over the sphere, as many stars in view as the real sky has.
            r.ra_deg = static_cast<float>(next(36000)) / 100.0f;
            const double z = static_cast<double>(next(20001)) / 10000.0 - 1.0;
            r.dec_deg = static_cast<float>(std::asin(z) * 180.0 / 3.14159265358979323846);
            r.parallax_mas = 0.5f + static_cast<float>(next(1000)) / 10.0f;
            r.parallax_error_mas = 0.8f;
            // Most stars faint, as in the catalogue (V about 6 to 12).
            r.v_magnitude = static_cast<float>(next(1300)) / 100.0f;
            r.b_minus_v = static_cast<float>(next(200)) / 100.0f - 0.3f;
            r.bayer_letter = i % 7 == 0 ? static_cast<std::uint8_t>(i % 24) : 255;
            r.constellation = static_cast<std::uint8_t>(i % 88);
            r.flamsteed = i % 5 == 0 ? static_cast<std::int16_t>(i % 140) : -1;
            r.multiplicity = i % 9 == 0 ? 1 : 0;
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

// The sky pass's projection alone, a 60-degree field turning by a hair each frame (so nothing is
// kept from the last one): every star of the table, or through the sky tiles.
void sky_projection(benchmark::State& state, bool tiles) {
    load_catalogue();
    star_projection_params p;
    p.camera = {1e-6, 0, 0};
    p.frustum = {-0.577f, -0.325f, 0.577f, 0.325f, 1.0f, 1e6f};
    p.k = sphere_brightness_factor(get_l_ref());
    double turn = 0;
    std::size_t in_view = 0;
    for (auto _ : state) {
        turn = turn > 0 ? 0 : 1e-4;
        const double c = std::cos(0.3 + turn), s = std::sin(0.3 + turn), r = 1e4;
        p.world_to_eye.m[0][0] = c * r, p.world_to_eye.m[0][1] = s * r, p.world_to_eye.m[0][2] = 0;
        p.world_to_eye.m[1][0] = 0, p.world_to_eye.m[1][1] = 0, p.world_to_eye.m[1][2] = r;
        p.world_to_eye.m[2][0] = s * r, p.world_to_eye.m[2][1] = -c * r, p.world_to_eye.m[2][2] = 0;
        if (tiles) {
            project_sphere_stars(p, {});
            in_view = sphere_visible_stars() ? sphere_visible_stars()->size() : 0;
        } else {
            project_star_table_on_sphere(p);
        }
        benchmark::DoNotOptimize(star_table.data());
    }
    state.counters["stars"] = static_cast<double>(star_count());
    if (tiles) state.counters["in_view"] = static_cast<double>(in_view);
}
void BM_sky_projection_whole_table(benchmark::State& state) {
    sky_projection(state, false);
}
BENCHMARK(BM_sky_projection_whole_table)->Unit(benchmark::kMillisecond);
void BM_sky_projection_tiles(benchmark::State& state) {
    sky_projection(state, true);
}
BENCHMARK(BM_sky_projection_tiles)->Unit(benchmark::kMillisecond);

void BM_render_star_sprites(benchmark::State& state) {
    image_buffer image;
    for (auto _ : state) {
        render_star_sprites(image, 0.35f, 4.0f);
        benchmark::DoNotOptimize(image.pixels.data());
    }
}
BENCHMARK(BM_render_star_sprites)->Unit(benchmark::kMillisecond);

// The sky pass's stars as the first frame draws them: the far frustum at 1280 x 720, the view
// south at 22.5 degrees of altitude stood in for by Orion's direction, the modelview scaled by
// the sphere's radius. Labels with the given bits when they are not 0.
void sky_frame(benchmark::State& state, int label_bits, int mark_mode) {
    gl_offscreen_context context;
    if (!open_bench_frame(state, context)) return;
    load_catalogue();
    config = configuration();
    create_star_texture();
    build_star_sprite_lists();
    settings.star_display_bits = star_bit_stars | label_bits;
    settings.star_mark_mode = mark_mode;
    rebuild_star_labels(label_bits, 0, 2);

    const view_state v = orion_sky_view(bench_frame_width, bench_frame_height);
    glClearColor(0, 0, 0, 1);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        project_stars_on_sphere(v);
        if (label_bits) draw_star_labels_on_sphere(v);
        draw_stars_on_sphere(v);
        glFinish();
    }
    int visible = 0, sprites = 0;
    for (const star_record& s : star_table) {
        visible += s.point_state != point_hidden;
        sprites += s.point_state == point_far && s.sprite_size > 1;
    }
    state.counters["stars"] = static_cast<double>(star_count());
    state.counters["in_view"] = visible;
    state.counters["sprites"] = sprites;
    settings.star_display_bits = 7;
    settings.star_mark_mode = 0;
    close_gl_offscreen(context);
}

void BM_sky_stars_1280x720(benchmark::State& state) {
    sky_frame(state, 0, 0);
}
BENCHMARK(BM_sky_stars_1280x720)->Unit(benchmark::kMillisecond);

void BM_sky_stars_marks_1280x720(benchmark::State& state) {
    sky_frame(state, 0, 1);
}
BENCHMARK(BM_sky_stars_marks_1280x720)->Unit(benchmark::kMillisecond);

void BM_sky_stars_bayer_labels_1280x720(benchmark::State& state) {
    sky_frame(state, star_bit_names | star_bit_bayer, 0);
}
BENCHMARK(BM_sky_stars_bayer_labels_1280x720)->Unit(benchmark::kMillisecond);

// Every label on: the HIP number of every star in view.
void BM_sky_stars_all_labels_1280x720(benchmark::State& state) {
    sky_frame(state, star_bit_names | star_bit_bayer | star_bit_flamsteed | star_bit_hip, 0);
}
BENCHMARK(BM_sky_stars_all_labels_1280x720)->Unit(benchmark::kMillisecond);

}  // namespace

// M13's star-by-star model close up and the globular-cluster layer, from small fixture files:
// only the cluster drawers run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "../deep_sky/galaxy_records.h"
#include "app/frame_composition.h"
#include "core/configuration.h"
#include "core/display_settings.h"
#include "core/view_camera.h"
#include "core/view_targets.h"
#include "deep_sky/galaxy_closeup.h"
#include "deep_sky/globular_clusters.h"
#include "foundation/image_files.h"
#include "foundation/math3d.h"
#include "foundation/random.h"
#include "foundation/record_bytes.h"
#include "grid_render_view.h"
#include "render_scene.h"
#include "solar_system/target_position.h"

namespace {

// Returns true for a drawer the frame must leave out, so a name other than these three is skipped.
// The depth clear stays in because it runs between the far and near layers of a frame, and the
// clusters belong to the near one.
bool only_clusters(const char* drawer, const view_state*) {
    return std::strcmp(drawer, "draw_cluster_model") != 0 &&
           std::strcmp(drawer, "draw_globular_clusters") != 0 &&
           std::strcmp(drawer, "clear_depth") != 0;
}

// Writes a one-cluster catalogue and a star model to a temporary directory and loads both through
// the program's own readers. GoogleTest calls TearDown even after a skip or a failed assertion in
// SetUp, so the clean-up must cope with a half-built fixture.
class cluster_render : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!harness.open(320, 240)) GTEST_SKIP() << harness.error;
        harness.prepare();
        view.begin();
        // The process id keeps test programs that run at the same time out of each other's
        // directory.
        dir = std::filesystem::temp_directory_path() /
              ("celvan_cluster_render_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        // M13 at its catalogue place, 20 pc in size, B-V 0.68.
        std::string c(12, '\0');
        // The name fills 8 of the 12 zeroed bytes and seven 4-byte floats follow, so the record is
        // 40 bytes long.
        std::memcpy(c.data(), "NGC 6205", 8);
        for (float f : {250.42f, 36.46f, 7100.0f, 0.0f, 20.0f, 0.68f, 0.0f}) append_le_f32(c, f);
        // The temporary stream is destroyed at the end of this statement, which closes the file
        // before the reader opens it.
        std::ofstream(dir / "globular_cluster.dat", std::ios::binary) << c;
        // 2000 stars of magnitude 17 within the cluster's size.
        seed_random(5);
        std::string m;
        // The star count comes first, then five floats a star: 4 + 2000 * 20 = 40004 bytes. It
        // must agree with the loop below.
        append_le_u32(m, 2000);
        for (int i = 0; i < 2000; ++i) {
            for (int k = 0; k < 3; ++k)
                append_le_f32(m, static_cast<float>(0.5 * gaussian_random()));
            append_le_f32(m, 17);
            append_le_f32(m, 0.7f);
        }
        std::ofstream(dir / "GC_model.dat", std::ios::binary) << m;
        directory_spec spec;
        set_directory_spec(spec, dir.string());
        ASSERT_TRUE(read_globular_clusters(spec));
        ASSERT_TRUE(read_cluster_model(spec));
        settings.galaxy_display_bits = 0x02;
        frame_hook = only_clusters;
    }
    void TearDown() override {
        // The path is still empty if SetUp skipped before choosing a directory.
        if (!dir.empty()) std::filesystem::remove_all(dir);
        view.end();
        set_current_target_id(target_earth);
    }
    render_harness harness;
    sky_layer_view view;
    std::filesystem::path dir;
};

}  // namespace

TEST_F(cluster_render, m13_close_up_resolves_its_stars) {
    ASSERT_TRUE(set_current_target_id(target_m13));
    const vec3d m13 = m13_position();
    EXPECT_NEAR(length_vec3d(m13), 7100, 1);
    // M13 is the only record in the catalogue, so entry 0 must lie at the target's own position.
    EXPECT_NEAR(deep_sky_point(0).x, m13.x, 1e-3);
    set_target_point(m13);
    aim_camera(scale_vec3d(m13, 1.0 / length_vec3d(m13)), {0, 0, 1});
    // The camera stands obj_z * view distance / field factor from its target. The factors cancel
    // here and leave 60 pc, three times the cluster's 20 pc size.
    set_view_distance(60 * field_of_view_factor() / config.obj_z);
    const image_buffer close = harness.render();
    if (const char* shots = std::getenv("CELVAN_SCENE_SHOTS"))
        save_png(close, std::string(shots) + "/m13_close_up.png");
    const int stars = lit_pixel_count(close, 4);
    // Many separate points, not a blur and not nothing.
    EXPECT_GT(stars, 300);
    EXPECT_LT(stars, 320 * 240 / 2);
    // Another target: the model is not drawn (the cluster itself is out of the layer's range).
    set_current_target_id(target_earth);
    // The point looked at is M13 again, so the fall in lit pixels comes from the changed target
    // id. Had 400 been counted before, fewer than 40 could remain.
    set_target_point(m13);
    EXPECT_LT(lit_pixel_count(harness.render(), 4), stars / 10);
}

#include "deep_sky/galaxies.h"

namespace {

// The nearby-galaxy drawer is called in both the far and the near layer, so the depth clear
// between them is let through too.
bool only_nearby_galaxies(const char* drawer, const view_state*) {
    return std::strcmp(drawer, "draw_nearby_galaxies") != 0 &&
           std::strcmp(drawer, "clear_depth") != 0;
}

// Green-dominant pixels: the Virgo mark's colour.
int green_pixels(const image_buffer& image) {
    int n = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const rgb_pixel p = pixel_at(image, x, y);
            // Green must pass 40 and twice each other channel: (20, 90, 30) counts, (50, 90, 30)
            // does not, as 90 is below 100. Grey and white fail at any brightness.
            if (p.g > 40 && p.g > 2 * p.r && p.g > 2 * p.b) ++n;
        }
    return n;
}

// Loads a seven-galaxy catalogue from a temporary directory. NGC 4486 is written first because
// look_at_m87 takes entry 0 as its target.
class virgo_render : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!harness.open(320, 240)) GTEST_SKIP() << harness.error;
        harness.prepare();
        view.begin();
        build_galaxy_sprite_lists();
        dir = std::filesystem::temp_directory_path() /
              ("celvan_virgo_render_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        // NGC 4486 at the heart of the Virgo cluster, five members about it and one
        // foreground galaxy outside the cluster.
        std::ofstream f(dir / "NBG.dat", std::ios::binary);
        f << galaxy_record(187.71f, 12.39f, 16.5e6f, 8.3f, 0, 11, 'N', 4486);
        const float around[5][2] = {{186.3f, 12.9f}, {188.9f, 11.5f}, {187.0f, 13.6f},
                                    {189.4f, 13.2f}, {186.5f, 11.2f}};
        for (int i = 0; i < 5; ++i)
            f << galaxy_record(around[i][0], around[i][1], 16.5e6f, 5, 4, 11, 'N', 4400 + i);
        f << galaxy_record(190.5f, 12.0f, 9e6f, 5, 5, 0, 'N', 4600);
        // Unlike the unnamed streams above, this one lives to the end of SetUp, so it must be
        // closed by hand or the reader could find records still in the buffer.
        f.close();
        directory_spec spec;
        set_directory_spec(spec, dir.string());
        ASSERT_TRUE(read_nearby_galaxies(spec));
        settings.galaxy_display_bits = 0x04;
        frame_hook = only_nearby_galaxies;
        // Seeded just before the halo models are built, so that random numbers they draw from the
        // shared stream repeat from run to run.
        seed_random(1234);
        build_halo_models();
    }
    void TearDown() override {
        if (!dir.empty()) std::filesystem::remove_all(dir);
        settings.virgo_mark = false;
        view.end();
    }
    // Puts the camera distance_pc short of M87 on the line from the origin, looking outwards. For
    // 3e6 it stands 13.5 Mpc out, with M87 at 16.5 Mpc.
    image_buffer look_at_m87(double distance_pc) {
        const vec3d m87 = nearby_galaxy_position(0);
        set_target_point(m87);
        aim_camera(scale_vec3d(m87, 1.0 / length_vec3d(m87)), {0, 0, 1});
        set_view_distance(distance_pc * field_of_view_factor() / config.obj_z);
        return harness.render();
    }
    render_harness harness;
    sky_layer_view view;
    std::filesystem::path dir;
};

}  // namespace

TEST_F(virgo_render, the_virgo_mark_colours_the_cluster_members) {
    settings.virgo_mark = false;
    // From 3 Mpc the five companions, 0.4 to 0.5 Mpc from M87, appear roughly 8 to 10 degrees off
    // the centre.
    const image_buffer plain = look_at_m87(3e6);
    settings.virgo_mark = true;
    const image_buffer marked = look_at_m87(3e6);
    if (const char* shots = std::getenv("CELVAN_SCENE_SHOTS"))
        save_png(marked, std::string(shots) + "/virgo_marked.png");
    // With no green at all in the plain frame, green in the marked one can only come from the
    // mark.
    EXPECT_EQ(green_pixels(plain), 0);
    EXPECT_GT(green_pixels(marked), 20);
    EXPECT_GT(lit_pixel_count(plain, 20), 20);  // the galaxies are there either way
}

TEST_F(virgo_render, ngc_4486_close_up_glows_brightest_at_its_centre) {
    const image_buffer close = look_at_m87(300000);
    if (const char* shots = std::getenv("CELVAN_SCENE_SHOTS"))
        save_png(close, std::string(shots) + "/m87_close_up.png");
    const auto lum = [&](int x, int y) {
        const rgb_pixel p = pixel_at(close, x, y);
        return (p.r + p.g + p.b) / 3.0;
    };
    // The picture is 320 by 240, so (160, 120) is its middle, where the camera's target falls.
    const double centre = lum(160, 120), half = lum(160 + 60, 120), edge = lum(5, 5);
    EXPECT_GT(centre, 60) << "no glow at the centre";
    EXPECT_GT(centre, half);
    EXPECT_GT(half, edge);
    // Warm: the glow's black body of 4424 K has more red than blue.
    const rgb_pixel c = pixel_at(close, 160 + 30, 120);
    EXPECT_GT(c.r, c.b);
}

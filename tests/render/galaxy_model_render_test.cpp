// Our galaxy from outside, with the model the data builder makes: face-on from 60 kpc above the
// north galactic pole and edge-on from 40 kpc in the plane. Only the galaxy's own drawer runs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/configuration.h"
#include "core/display_settings.h"
#include "app/frame_composition.h"
#include "core/view_camera.h"
#include "core/view_targets.h"
#include "deep_sky/galaxy_model.h"
#include "deep_sky/galaxy_structure.h"
#include "foundation/celestial_frames.h"
#include "foundation/math3d.h"
#include "foundation/random.h"
#include "grid_render_view.h"
#include "render_scene.h"
#include "solar_system/target_position.h"
#include "tools/lib/galaxy_model_source.h"

namespace {

bool only_our_galaxy(const char* drawer, const view_state*) {
    return std::strcmp(drawer, "draw_our_galaxy") != 0 && std::strcmp(drawer, "clear_depth") != 0;
}

vec3d galactic(double x, double y, double z) {
    return mat3d_mul_vec3d(celestial_frames().gal_to_scene, vec3d{x, y, z});
}

struct luminance_picture {
    const image_buffer& image;
    double at(int x, int y) const {
        const rgb_pixel p = pixel_at(image, x, y);
        return (p.r + p.g + p.b) / 3.0;
    }
    // Mean over a square of side 2 r + 1.
    double mean(int x, int y, int r) const {
        double sum = 0;
        int n = 0;
        for (int j = y - r; j <= y + r; ++j)
            for (int i = x - r; i <= x + r; ++i, ++n) sum += at(i, j);
        return sum / n;
    }
};

class galaxy_model_render : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        const std::vector<unsigned char> bytes =
            encode_galaxy_model(make_galaxy_model_source(galaxy_model_counts{}));
        std::string error;
        ASSERT_TRUE(parse_galaxy_model(bytes, our_galaxy_model, error)) << error;
    }
    static void TearDownTestSuite() { our_galaxy_model = galaxy_model(); }
    void SetUp() override {
        if (!harness.open(320, 240)) GTEST_SKIP() << harness.error;
        harness.prepare();
        view.begin();
        settings.galaxy_display_bits = 0x01;
        frame_hook = only_our_galaxy;
        // The rays' sample points come from the shared stream: the same stream, the same rays.
        seed_random(77);
        free_galaxy_buffers();
    }
    void TearDown() override {
        free_galaxy_buffers();
        view.end();
    }
    // The camera distance_pc from the Galactic centre along `back` (galactic axes), with `up`;
    // `shift` moves the point looked at (galactic axes, parsecs from the centre).
    image_buffer render_from(const vec3d& back, const vec3d& up, double distance_pc,
                             const vec3d& shift = {}) {
        set_target_point(galactic(8000 + shift.x, shift.y, shift.z));
        aim_camera(scale_vec3d(galactic(back.x, back.y, back.z), -1), galactic(up.x, up.y, up.z));
        // The camera stands ObjZ / scale from its target, the scale being f / view distance.
        set_view_distance(distance_pc * field_of_view_factor() / config.obj_z);
        return harness.render();
    }

    render_harness harness;
    sky_layer_view view;
};

}  // namespace

TEST_F(galaxy_model_render, face_on_from_sixty_kiloparsecs_shows_a_barred_spiral) {
    // Looking down on the disc from the north, the Sun towards the top of the picture.
    const image_buffer picture = render_from({0, 0, 1}, {-1, 0, 0}, 60000);
    const luminance_picture lum{picture};
    // The disc is 20 kpc in radius: at 60 kpc it fills about a third of the 45-degree view.
    EXPECT_GT(lum.mean(160, 120, 3), 120) << "no bright bulge at the centre";
    EXPECT_LT(lum.mean(10, 10, 5), 3) << "the corner is not dark sky";
    // Along the line from the centre outwards through the Sun the arms come and go.
    double highest = 0, lowest = 255;
    for (int y = 140; y < 190; ++y) {
        const double v = lum.mean(160, y, 1);
        highest = std::max(highest, v);
        lowest = std::min(lowest, v);
    }
    EXPECT_GT(highest - lowest, 10) << "no arm contrast between the bulge and the Sun";
    const std::string why = compare_with_reference("galaxy_face_on", picture, 3);
    EXPECT_TRUE(why.empty()) << why;
}

TEST_F(galaxy_model_render, edge_on_from_forty_kiloparsecs_shows_the_dust_lane) {
    // In the plane, looking at the centre from the far side of the Sun's azimuth plus 90 degrees.
    const image_buffer picture = render_from({0, -1, 0}, {0, 0, 1}, 40000);
    const luminance_picture lum{picture};
    // A bright disc across the picture with the bulge in the middle, fading above and below.
    const double beside = std::max(lum.mean(160, 115, 1), lum.mean(160, 125, 1));
    EXPECT_GT(beside, 120) << "no bulge beside the plane";
    EXPECT_LT(lum.mean(160, 5, 3), 0.2 * beside) << "the glow does not fade away from the plane";
    EXPECT_GT(lum.mean(60, 120, 1), 3 * lum.mean(60, 5, 1)) << "no disc beside the bulge";
    // The dust lane: the plane itself is darker than the light just above and below it.
    EXPECT_LT(lum.mean(160, 120, 0), 0.7 * beside) << "no dust lane along the plane";
    const std::string why = compare_with_reference("galaxy_edge_on", picture, 3);
    EXPECT_TRUE(why.empty()) << why;
}

TEST_F(galaxy_model_render, every_vertex_of_the_mesh_is_shaded_anew_each_frame) {
    // First the whole disc is in view (many rays); then the point looked at moves 15 kpc to the
    // right, which leaves the right of the picture to the screen grid alone. Its vertices must
    // be shaded in that frame, not keep the colours of the rays they replaced.
    render_from({0, 0, 1}, {-1, 0, 0}, 60000);
    const image_buffer moved = render_from({0, 0, 1}, {-1, 0, 0}, 40000, {0, 15000, 0});
    const luminance_picture lum{moved};
    EXPECT_GT(lum.mean(40, 120, 3), 20) << "the galaxy is not at the left";
    double brightest = 0;
    for (int y = 10; y < 230; y += 10)
        for (int x = 270; x < 320; x += 10) brightest = std::max(brightest, lum.at(x, y));
    EXPECT_LT(brightest, 3) << "the right of the picture glows where no galaxy is";
}

TEST_F(galaxy_model_render, a_ray_count_below_a_thousand_is_never_exceeded_far_out) {
    // 200 kpc out the disc spans about 6 degrees: fewer rays, at least a thousand, but never
    // more than the 500 the buffers were made for.
    config.galaxy_ray_num = 500;
    free_galaxy_buffers();
    const image_buffer picture = render_from({0, 0, 1}, {-1, 0, 0}, 200000);
    const luminance_picture lum{picture};
    EXPECT_GT(lum.mean(160, 120, 1), 60);
    EXPECT_LT(lum.mean(160, 30, 3), 3);
}

TEST_F(galaxy_model_render, beyond_two_megaparsecs_one_point_remains) {
    const image_buffer picture = render_from({0, 0, 1}, {-1, 0, 0}, 3.0e6);
    const luminance_picture lum{picture};
    EXPECT_GT(lum.at(160, 120) + lum.at(159, 119) + lum.at(160, 119) + lum.at(159, 120), 200);
    EXPECT_LT(lum.mean(160, 60, 5), 1);
}

TEST(galaxy_model_densities, the_built_maps_light_the_arms_and_darken_between_them) {
    galaxy_model model;
    std::string error;
    ASSERT_TRUE(parse_galaxy_model(
        encode_galaxy_model(make_galaxy_model_source({10, 10, 10, 10})), model, error));
    const galaxy_tables& t = shared_galaxy_tables();
    // Along the Sun-centre line: Perseus at 10 kpc, Sagittarius-Carina at 7 kpc; between them
    // at 12 kpc and 5.85 kpc.
    // The young disc's density over its exponential fall is the map's brightness.
    auto brightness = [&](float radius) {
        return galaxy_densities_at(model, t, {-radius, 0, 0}).young / std::exp(-radius / 3800);
    };
    EXPECT_GT(brightness(10000), 2.5f * brightness(12000));
    EXPECT_GT(brightness(7000), 1.8f * brightness(5850));
    // The dust map raises the dust on the arms' inner edges only.
    EXPECT_GT(galaxy_densities_at(model, t, {-9750, 0, 0}).dust,
              1.3f * galaxy_densities_at(model, t, {-10250, 0, 0}).dust);
}

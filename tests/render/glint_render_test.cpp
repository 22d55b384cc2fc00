// The Sun's glint on the Earth's oceans seen from space.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "body_render_fixture.h"
#include "core/configuration.h"
#include "core/display_settings.h"
#include "core/view_targets.h"
#include "foundation/astro.h"
#include "foundation/math3d.h"
#include "solar_system/body_drawing.h"
#include "solar_system/ocean_glint.h"
#include "solar_system/orientations.h"
#include "solar_system/planets.h"

namespace {

constexpr double degrees = std::numbers::pi / 180;
constexpr int target_earth_id = 4;

class glint_render : public body_render {
  protected:
    void SetUp() override {
        body_render::SetUp();
        if (IsSkipped()) return;
        list_bodies({{object_planet, 2, 0}});
        set_body_display_flags_value(0, 0x01);
        saved_mode = settings.atmosphere_mode.load();
        settings.atmosphere_mode = 0;
        // An ocean mask that is all ocean.
        glGenTextures(1, &mask);
        glBindTexture(GL_TEXTURE_2D, mask);
        const unsigned char white[4 * 2 * 3] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                                255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 4, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, white);
        earth = planet_position(2);
        radius = 6378.14 * static_cast<double>(astro_units().pc_km_inv);
    }
    void TearDown() override {
        settings.atmosphere_mode = saved_mode;
        if (mask != 0) glDeleteTextures(1, &mask);
        body_render::TearDown();
    }
    unsigned mask = 0;
    int saved_mode = 2;
    vec3d earth;
    double radius = 0;
};

// 1 January 2024, 0h UT: the Sun stands over the date line, so the glint lies on the Pacific.
TEST_F(glint_render, glint_lies_on_the_pacific_where_the_sun_is_mirrored) {
    const vec3d to_sun = normalize_vec3d(scale_vec3d(earth, -1));
    // 25 degrees round from the Sun, in the ecliptic.
    const vec3d across = normalize_vec3d(cross_vec3d({0, 0, 1}, to_sun));
    const vec3d from = add_vec3d(scale_vec3d(to_sun, std::cos(25 * degrees)),
                                 scale_vec3d(across, std::sin(25 * degrees)));
    look_at(target_earth_id, from, (3.0 - 1) * radius * 2000.0 / 617.3);
    const image_buffer bare = harness.render();
    body_textures.earth_specular = mask;
    const image_buffer glint = harness.render();
    EXPECT_EQ(compare_with_reference("earth_glint_pacific", glint, 3), "");

    const vec3d eye = add_vec3d(earth, scale_vec3d(from, 3 * radius));
    const vec3d g = glint_point({}, earth, eye, radius);
    // Its longitude in the Earth's frame (the textures' 180-degree offset aside).
    const vec3d body = mat3d_mul_vec3d(planet_body_frame(2), normalize_vec3d(subtract_vec3d(g, earth)));
    const double longitude = std::atan2(body.y, body.x) / degrees;
    EXPECT_TRUE(longitude > 140 || longitude < -120) << longitude;

    int x = 0, y = 0;
    ASSERT_TRUE(project(g, x, y));
    const rgb_pixel lit = pixel_at(glint, x, y), before = pixel_at(bare, x, y);
    // Sunlight's near-white added to the blue ocean (whose blue is nearly full already).
    EXPECT_GT(lit.r - before.r, 60);
    EXPECT_GT(lit.g - before.g, 60);
    // The highlight is a spot: a quarter of the disc away it has faded.
    const vec3d away = add_vec3d(earth, scale_vec3d(normalize_vec3d(subtract_vec3d(
                                                         scale_vec3d(across, -1), scale_vec3d(to_sun, -0.3))), radius));
    int ax = 0, ay = 0;
    ASSERT_TRUE(project(away, ax, ay));
    EXPECT_LT(pixel_at(glint, ax, ay).r - pixel_at(bare, ax, ay).r, 10);
    // Without the mask there is no glint at all (it would lie on the land too).
    body_textures.earth_specular = 0;
    EXPECT_TRUE(harness.render().pixels == bare.pixels);
}

}  // namespace

// The star colour table, the sprite image, point styles and the arithmetic of the projection.
#include <gtest/gtest.h>

#include <cmath>

#include "deep_sky/star_brightness.h"
#include "deep_sky/star_colours.h"
#include "deep_sky/star_sprites.h"
#include "foundation/colour.h"
#include "foundation/math3d.h"
#include "platform/gl_offscreen.h"

#include <string>
#include <vector>

namespace {

const std::uint8_t* pixel(const image_buffer& image, int x, int y) {
    return &image.pixels[static_cast<std::size_t>((y * image.width + x) * image.channels)];
}

// A symmetric frustum of 90 degrees each way, near plane 1.
view_frustum square_frustum() {
    view_frustum f;
    f.left = -1;
    f.right = 1;
    f.bottom = -1;
    f.top = 1;
    f.near = 1;
    f.far = 25000;  // the near layer's far plane
    return f;
}

}  // namespace

TEST(star_colour_table, sixteen_logarithmic_steps_between_2000_and_40000_k) {
    const star_colour_table& t = star_colour_table_value();
    ASSERT_EQ(t.step_temperatures.size(), 16u);
    ASSERT_EQ(t.step_bounds.size(), 15u);
    ASSERT_EQ(t.ramps.size(), 16u);
    EXPECT_NEAR(t.step_temperatures.front(), 2000.0f, 0.1f);
    EXPECT_NEAR(t.step_temperatures.back(), 40000.0f, 2.0f);
    const double ratio = std::pow(20.0, 1.0 / 15);
    for (std::size_t i = 0; i < 15; ++i) {
        EXPECT_NEAR(t.step_temperatures[i + 1] / t.step_temperatures[i], ratio, 1e-5);
        EXPECT_NEAR(t.step_bounds[i],
                    std::sqrt(t.step_temperatures[i] * t.step_temperatures[i + 1]),
                    t.step_bounds[i] * 1e-5);
    }
}

TEST(star_colour_table, ramps_run_from_black_to_white_through_the_step_colour) {
    const star_colour_table& t = star_colour_table_value();
    for (std::size_t i = 0; i < 16; ++i) {
        ASSERT_EQ(t.ramps[i].size(), 256u);
        const vec3f black = t.ramps[i][0], white = t.ramps[i][255];
        EXPECT_EQ(black.x + black.y + black.z, 0.0f) << i;
        EXPECT_NEAR(white.x + white.y + white.z, 3.0f, 1e-5) << i;  // each channel >= the weakest
        for (std::size_t j = 1; j < 256; ++j) {
            EXPECT_GE(t.ramps[i][j].x, t.ramps[i][j - 1].x);
            EXPECT_GE(t.ramps[i][j].z, t.ramps[i][j - 1].z);
        }
    }
    // Cool stars red, hot stars blue, the middle of the range near white.
    const vec3f cool = star_ramp_colour(0, t, 0.01f), hot = star_ramp_colour(15, t, 0.2f);
    EXPECT_GT(cool.x, cool.y);
    EXPECT_GT(cool.y, cool.z);
    EXPECT_GT(hot.z, hot.y);
    EXPECT_GT(hot.y, hot.x);
    const vec3f mid = star_ramp_colour(6, t, 0.5f);
    EXPECT_NEAR(mid.x, mid.z, 0.05f);
    // The strongest channel of step 0 divided by the weakest: red is far above blue.
    const vec3f c = star_step_linear_colour(2000.0f);
    EXPECT_GT(c.x / c.z, 50.0f);
}

TEST(star_colour_table, step_of_a_temperature) {
    const star_colour_table& t = star_colour_table_value();
    struct row {
        float temperature;
        int step;
    } rows[] = {
        {-5000.0f, 0}, {0.0f, 0},      {2000.0f, 0},   {2209.0f, 0}, {2211.0f, 1},   {5800.0f, 5},
        {9878.0f, 8},  {36198.0f, 14}, {36300.0f, 15}, {1e7f, 15},   {INFINITY, 15}, {NAN, 15},
    };
    for (const row& r : rows)
        EXPECT_EQ(star_colour_step(t, r.temperature), r.step) << r.temperature;
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(star_colour_step(t, t.step_temperatures[static_cast<std::size_t>(i)]), i);
    EXPECT_EQ(star_colour_step(t, t.step_bounds[3]), 4);  // a bound belongs to the hotter step
}

TEST(star_colour_table, ramp_levels_and_brightness_percentages) {
    const star_colour_table& t = star_colour_table_value();
    EXPECT_EQ(star_ramp_colour(3, t, 7.0f).x, t.ramps[3][255].x);
    EXPECT_EQ(star_ramp_colour(3, t, 0.5f).y, t.ramps[3][127].y);  // int(255 x 0.5)
    EXPECT_EQ(star_ramp_colour(3, t, -1.0f).x, 0.0f);
    EXPECT_EQ(star_ramp_colour(99, t, 1.0f).x, t.ramps[15][255].x);  // a step past the table
    struct row {
        float b;
        int percent;
    } rows[] = {{2.0f, 100}, {1.0f, 100}, {0.5f, 50}, {0.079f, 7}, {0.0f, 0}, {-3.0f, 0}, {NAN, 0}};
    for (const row& r : rows) EXPECT_EQ(brightness_percent(r.b), r.percent) << r.b;
}

TEST(point_style, size_grows_with_the_square_root_of_the_scaled_brightness) {
    const star_colour_table& t = star_colour_table_value();
    point_style style;
    set_point_style_temperature(style, 4000.0f);
    const vec3f bb = blackbody_colour(4000.0f);
    EXPECT_FLOAT_EQ(style.colour_scale, std::max({bb.x, bb.y, bb.z}));
    EXPECT_FLOAT_EQ(style.colour_min, std::min({bb.x, bb.y, bb.z}));
    struct row {
        float b;
        float size;
    } rows[] = {{0.2f, 1.0f}, {4.0f / style.colour_scale, 2.0f}, {1e6f, 50.0f}};
    for (const row& r : rows) {
        star_point_style(t, style, r.b);
        EXPECT_NEAR(style.point_size, r.size, 1e-4) << r.b;
        EXPECT_EQ(style.small, r.size <= 1.0f);
        EXPECT_EQ(style.step, star_colour_step(t, 4000.0f));
        EXPECT_EQ(style.brightness_percentage, brightness_percent(r.b));
        EXPECT_EQ(style.colour[0], star_ramp_colour(style.step, t, r.b).x);
    }
}

TEST(star_sprites, sixteen_soft_discs_with_white_cores) {
    image_buffer image;
    ASSERT_TRUE(render_star_sprites(image, 0.35f, 4.0f));
    EXPECT_EQ(image.width, 2048);
    EXPECT_EQ(image.height, 128);
    EXPECT_EQ(image.channels, 4);
    for (int i = 0; i < 16; ++i) {
        const int x0 = 128 * i;
        const std::uint8_t* centre = pixel(image, x0 + 64, 64);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(centre[k], 255) << i;
        const std::uint8_t* corner = pixel(image, x0, 0);
        EXPECT_EQ(corner[3], 0) << i;
        // Round: the same at the same distance in four directions.
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(pixel(image, x0 + 64 + 40, 64)[k], pixel(image, x0 + 64 - 40, 64)[k]);
            EXPECT_EQ(pixel(image, x0 + 64, 64 + 40)[k], pixel(image, x0 + 64, 64 - 40)[k]);
        }
        // Alpha is the sum of the channels, capped.
        const std::uint8_t* edge = pixel(image, x0 + 64 + 45, 64);
        EXPECT_NEAR(edge[3], std::min(255, edge[0] + edge[1] + edge[2]), 3) << i;
    }
    // The weak channel's disc is the smaller: red reaches farther on a cool sprite, blue on a hot.
    const std::uint8_t* cool = pixel(image, 64 + 40, 64);
    const std::uint8_t* hot = pixel(image, 15 * 128 + 64 + 40, 64);
    EXPECT_GT(cool[0], cool[2]);
    EXPECT_GT(hot[2], hot[0]);
}

TEST(star_projection, brightness_factor_and_sprite_sizes) {
    struct row {
        double l_ref, divisor, distance, k;
    } rows[] = {
        {1, 1, 3, 1e5},       {1, 1, 500, 1e5},    {1, 1, 5000, 17e5},
        {0.5, 2, 5000, 17e5}, {1, 1, 50000, 65e5}, {0.1, 1, 1, 1e6},
    };
    for (const row& r : rows)
        EXPECT_NEAR(space_brightness_factor(r.l_ref, r.divisor, r.distance), r.k, r.k * 1e-12)
            << r.distance;
    EXPECT_EQ(sphere_brightness_factor(0.5), 2e5);
    EXPECT_NEAR(space_sprite_size(16.0, 0.5), 4.0f, 1e-6);
    EXPECT_NEAR(space_sprite_size(0.25, 0.38), 0.5f, 1e-6);
    EXPECT_NEAR(sphere_sprite_size(16.0, 0.5), 4.0f, 1e-6);
    EXPECT_EQ(sphere_sprite_size(0.25, 0.38), 1.0f);
    struct mark {
        double distance, alpha;
    } marks[] = {{100, 1}, {2000, 1}, {3000, 0.5}, {4000, 0}, {5000, -0.5}};
    for (const mark& m : marks) EXPECT_DOUBLE_EQ(star_mark_alpha(m.distance), m.alpha);
}

TEST(star_projection, point_state_tests_the_side_planes_and_the_layer_depths) {
    const view_frustum f = square_frustum();
    struct row {
        double depth, x, y;
        std::uint8_t state;
    } rows[] = {
        {29.9, 0, 0, point_hidden},  // nearer than NearZ
        {30, 0, 0, point_near},      // on the near distance: kept
        {24999, 0, 0, point_near},    {25000, 0, 0, point_far},
        {1e9, 0, 0, point_far},       // past the near frustum's far plane: still drawn, far layer
        {100, 99, 0, point_near},     // just inside the side plane
        {100, 101, 0, point_hidden},  // outside the right side
        {100, 0, -101, point_hidden}, {-100, 0, 0, point_hidden},  // behind the eye
        {NAN, 0, 0, point_hidden},
    };
    for (const row& r : rows)
        EXPECT_EQ(star_point_state(f, r.depth, r.x, r.y, 30, 25000), r.state)
            << r.depth << " " << r.x << " " << r.y;
}

TEST(star_projection, far_stars_are_pulled_in_but_keep_their_brightness) {
    star_projection_params p;
    p.camera = {0, 0, 10};
    p.frustum = square_frustum();
    p.near_z = 0.5;
    p.mid_z = 5;
    p.pull_in_radius = 100;
    p.k = 1e5;
    p.pow_index = 0.5;
    // Looking down -z from the camera: a star 1000 pc ahead.
    const star_projection far = project_star_in_space(p, {0, 0, -990}, 1e-3);
    EXPECT_EQ(far.state, point_far);
    EXPECT_NEAR(length_vec3d(far.direction), 100.0, 1e-9);
    EXPECT_NEAR(far.direction.z, -100.0, 1e-9);
    EXPECT_NEAR(far.distance_squared, 1e6, 1);
    EXPECT_NEAR(far.brightness, 1e-3 * 1e5 / 1e6, 1e-9);
    EXPECT_NEAR(far.sprite_size, std::sqrt(far.brightness), 1e-6);

    const star_projection near = project_star_in_space(p, {0.1, 0, 8}, 1.0);
    EXPECT_EQ(near.state, point_near);
    EXPECT_NEAR(near.direction.x, 0.1, 1e-12);
    EXPECT_NEAR(near.brightness, 1e5 / 4.01, 1e-2);
    EXPECT_NEAR(near.sprite_size, std::sqrt(1e5 / 4.01), 1e-2);

    // Behind the camera: hidden, with no brightness left over for its label.
    const star_projection behind = project_star_in_space(p, {0, 0, 20}, 1.0);
    EXPECT_EQ(behind.state, point_hidden);
    EXPECT_EQ(behind.brightness, 0.0f);
    EXPECT_EQ(behind.sprite_size, 0.0f);
}

// The sky pass's modelview for a field of view f (degrees), looking down -z: the unit sphere
// scaled by its radius R, its centre moved back by the eye offset R - H (H = half the far
// distance), so that the edge of the field lies at the edge of a 45-degree frustum.
star_projection_params sky_pass(double field_of_view, double h) {
    const double pi = 3.14159265358979323846;
    const double x = field_of_view / 2 * pi / 180;
    const double radius = h / (std::sin(x) / std::tan(22.5 * pi / 180) + 1 - std::cos(x));
    star_projection_params p;
    p.world_to_eye = {{{radius, 0, 0}, {0, radius, 0}, {0, 0, radius}}};
    p.eye_translation = {0, 0, radius - h};
    p.frustum = {-3, -3, 3, 3, 1, 1e9f};  // wide, so that only the sphere's geometry hides
    p.near_z = 1;
    p.mid_z = 10;
    p.k = 1e5;
    p.pow_index = 0.38;
    return p;
}

TEST(star_projection, on_the_sphere_only_the_sky_in_front_of_the_observer_shows) {
    // Directions in the x-z plane at an angle from the line of sight. In fields wider than 90
    // degrees the eye lies outside the sphere: a sight line then meets it twice, and where it
    // enters is a direction behind the observer (straight back would show in the middle).
    struct row {
        double field, angle;
        std::uint8_t state;
    } rows[] = {
        {45, 0, point_far},    {45, 60, point_far},      {45, 120, point_hidden},
        {30, 0, point_far},    {30, 95, point_hidden},   {120, 0, point_far},
        {120, 120, point_far}, {120, 140, point_hidden}, {180, 0, point_far},
        {180, 100, point_far}, {180, 150, point_hidden}, {180, 180, point_hidden},
    };
    const double pi = 3.14159265358979323846;
    for (const row& r : rows) {
        star_projection_params p = sky_pass(r.field, 100);
        p.camera = {1, 2, 3};
        const double a = r.angle * pi / 180;
        const vec3d position{1 + 40 * std::sin(a), 2, 3 - 40 * std::cos(a)};
        const star_projection s = project_star_on_sphere(p, position, 0.01);
        SCOPED_TRACE(testing::Message() << r.field << " degrees, star at " << r.angle);
        EXPECT_EQ(s.state, r.state);
        if (s.state == point_hidden) {
            EXPECT_EQ(s.sprite_size, 0.0f);
            continue;
        }
        EXPECT_NEAR(length_vec3d(s.direction), 1.0, 1e-12);
        EXPECT_NEAR(s.direction.x, std::sin(a), 1e-12);
        EXPECT_NEAR(s.distance_squared, 1600, 1e-3);
        EXPECT_NEAR(s.brightness, 0.01 * 1e5 / 1600, 1e-6);
        EXPECT_EQ(s.sprite_size, 1.0f);  // b < 1 on the sphere: size 1
    }
}

TEST(star_projection, on_the_sphere_layers_frustum_and_a_star_at_the_camera) {
    star_projection_params p = sky_pass(45, 100);
    p.mid_z = 150;  // the point straight ahead lies at depth 100
    EXPECT_EQ(project_star_on_sphere(p, {0, 0, -5}, 1).state, point_near);
    p.mid_z = 100;
    EXPECT_EQ(project_star_on_sphere(p, {0, 0, -5}, 1).state, point_far);
    // Bright: b^p above 1.
    const star_projection bright = project_star_on_sphere(p, {0, 0, -5}, 1);
    EXPECT_NEAR(bright.sprite_size, std::pow(1e5 / 25, 0.38), 1e-3);
    p.frustum.left = -0.05f;  // a narrow view: 30 degrees off the axis falls outside
    p.frustum.right = 0.05f;
    EXPECT_EQ(project_star_on_sphere(p, {5, 0, -8.66}, 1).state, point_hidden);
    // A star where the camera stands has no direction: hidden, nothing infinite left behind.
    const star_projection at = project_star_on_sphere(p, {0, 0, 0}, 1);
    EXPECT_EQ(at.state, point_hidden);
    EXPECT_EQ(at.brightness, 0.0f);
    EXPECT_EQ(at.sprite_size, 0.0f);
}

TEST(star_projection, l_ref_is_shared) {
    const float before = get_l_ref();
    EXPECT_EQ(before, 1.0f);
    set_l_ref(0.25f);
    EXPECT_EQ(get_l_ref(), 0.25f);
    set_l_ref(before);
}

TEST(star_sprites, texture_and_lists_draw_a_coloured_disc) {
    gl_offscreen_context context;
    std::string error;
    if (!open_gl_offscreen(context, 64, 64, error)) GTEST_SKIP() << error;
    create_star_texture();
    build_star_sprite_lists();
    ASSERT_NE(star_texture(), 0u);
    ASSERT_NE(star_sprite_list_base(), 0u);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, star_texture());
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glColor3f(1, 1, 1);
    glCallList(star_sprite_list_base() + 15);  // the hottest step fills the viewport
    glFinish();
    std::vector<unsigned char> pixels(64 * 64 * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const unsigned char* centre = &pixels[(32 * 64 + 32) * 4];
    const unsigned char* rim = &pixels[(32 * 64 + 52) * 4];
    const unsigned char* corner = &pixels[(1 * 64 + 1) * 4];
    EXPECT_GT(centre[0], 240);
    EXPECT_GT(centre[2], 240);
    EXPECT_GT(rim[2], rim[0]);  // blue reaches farther on a hot star
    EXPECT_LT(corner[0] + corner[1] + corner[2], 10);
    glDeleteLists(star_sprite_list_base(), 16);
    const GLuint texture = star_texture();
    glDeleteTextures(1, &texture);
}

// Pictures of the sky from the surface: the ground and the compass, the horizontal grid, and a
// wide field that must not show what lies behind the viewer.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "app/frame_composition.h"
#include "app/gl_scene.h"
#include "core/configuration.h"
#include "deep_sky/surface_sky.h"
#include "foundation/outline_font.h"
#include "render_harness.h"
#include "render_scene.h"
#include "sky_scene.h"

namespace {

constexpr double pi = std::numbers::pi;
constexpr double deg = pi / 180.0;

vec3d sky_colour_of_test{0.2, 0.3, 0.6};

// A cap of directions within `radius` (radians) of unit direction d, on the unit sphere.
void cap(const vec3d& d, double radius, float r, float g, float b) {
    vec3d u = std::fabs(d.z) < 0.9 ? vec3d{0, 0, 1} : vec3d{1, 0, 0};
    const auto cross = [](const vec3d& a, const vec3d& c) {
        return vec3d{a.y * c.z - a.z * c.y, a.z * c.x - a.x * c.z, a.x * c.y - a.y * c.x};
    };
    vec3d e1 = cross(d, u);
    const double n = std::sqrt(e1.x * e1.x + e1.y * e1.y + e1.z * e1.z);
    e1 = {e1.x / n, e1.y / n, e1.z / n};
    const vec3d e2 = cross(d, e1);
    glColor3f(r, g, b);
    glBegin(GL_TRIANGLE_FAN);
    glVertex3d(d.x, d.y, d.z);
    for (int k = 0; k <= 36; ++k) {
        const double a = k * 10 * deg;
        const double c = std::cos(radius), s = std::sin(radius);
        glVertex3d(c * d.x + s * (std::cos(a) * e1.x + std::sin(a) * e2.x),
                   c * d.y + s * (std::cos(a) * e1.y + std::sin(a) * e2.y),
                   c * d.z + s * (std::cos(a) * e1.z + std::sin(a) * e2.z));
    }
    glEnd();
}

// The whole sky sphere in one colour, behind everything as the Milky Way background is.
void uniform_sky() {
    glDisable(GL_DEPTH_TEST);
    glColor3d(sky_colour_of_test.x, sky_colour_of_test.y, sky_colour_of_test.z);
    for (int t = 0; t < 180; t += 10) {
        glBegin(GL_QUAD_STRIP);
        for (int p = 0; p <= 360; p += 10)
            for (int q : {t, t + 10}) {
                const double a = q * deg, b = p * deg;
                glVertex3d(std::sin(a) * std::cos(b), std::sin(a) * std::sin(b), std::cos(a));
            }
        glEnd();
    }
    glEnable(GL_DEPTH_TEST);
}

enum class sky_picture { uniform, front_and_back };
sky_picture picture = sky_picture::uniform;
bool with_local_sky = true;

// The ground and compass as they were drawn before any of them was left out: every quad of the
// bowl in immediate mode and all eight labels.
void whole_ground_and_compass(const view_state& state) {
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glColor3f(0, 0, 0);
    glBegin(GL_QUADS);
    for (int a = 0; a < 90; a += 5)
        for (int b = 0; b < 360; b += 5) {
            const auto vertex = [](int alpha, int beta) {
                const double al = alpha * deg, be = beta * deg;
                glVertex3d(std::sin(al) * std::cos(be), std::sin(al) * std::sin(be), -std::cos(al));
            };
            vertex(a, b);
            vertex(a + 5, b);
            vertex(a + 5, b + 5);
            vertex(a, b + 5);
        }
    glEnd();
    glColor3f(0.6f, 0.6f, 0.5f);
    for (int i = 0; i < 8; ++i) {
        const std::string_view text = compass_text(i, state.language);
        glPushMatrix();
        glScaled(0.99, 0.99, 0.99);
        glRotated(45.0 * i - 90.0, 0, 0, 1);
        glRotated(-3, 1, 0, 0);
        glTranslated(0, 1, 0);
        glRotated(90, 1, 0, 0);
        glScaled(0.04, 0.04, 0.04);
        float width = 0, height = 0;
        measure_text(text_font, text, width, height);
        glTranslated(-width / 2, -height / 2, 0);
        draw_text(text_font, text, 0);
        glPopMatrix();
    }
}
bool whole_ground = false;

bool draw_sky_scene(const char* name, const view_state* state) {
    const std::string n = name;
    if (n == "draw_celestial_sphere" || n == "draw_horizontal_grid" || n == "draw_sky_dome")
        return false;
    if (n == "draw_ground_and_compass" && whole_ground && state) {
        whole_ground_and_compass(*state);
        return true;
    }
    if (n == "draw_surface_sky" || n == "draw_ground_and_compass") return !with_local_sky;
    if (n == "draw_milky_way_background" && state) {
        if (picture == sky_picture::uniform) {
            uniform_sky();
        } else {
            // Green ahead of the viewer, red straight behind.
            const vec3d f = state->current_camera.forward;
            cap(f, 10 * deg, 0, 1, 0);
            cap({-f.x, -f.y, -f.z}, 10 * deg, 1, 0, 0);
        }
        return true;
    }
    return true;  // everything else is left out
}

// The grid sphere as the grids draw it: meridians every 30 degrees, parallels every 15.
void grid_lines() {
    glBegin(GL_LINES);
    const auto point = [](int theta, int phi) {
        const double t = theta * deg, p = phi * deg;
        glVertex3d(std::sin(t) * std::cos(p), std::sin(t) * std::sin(p), std::cos(t));
    };
    for (int lon = 0; lon < 360; lon += 30)
        for (int t = 0; t < 180; t += 2) {
            point(t, lon);
            point(t + 2, lon);
        }
    for (int t = 0; t < 180; t += 15)
        for (int p = 0; p < 360; p += 2) {
            point(t, p);
            point(t, p + 2);
        }
    glEnd();
}

bool is_cyan(const rgb_pixel& p) {
    return p.r < 40 && p.g > 90 && p.b > 120;
}
bool is_compass(const rgb_pixel& p) {
    return std::abs(p.r - 153) <= 3 && std::abs(p.g - 153) <= 3 && std::abs(p.b - 127) <= 3;
}
bool is_sky(const rgb_pixel& p) {
    return std::abs(p.r - 51) <= 2 && std::abs(p.g - 76) <= 2 && std::abs(p.b - 153) <= 2;
}

// Each test has a GL context of its own: the glyph lists made in it go with it.
void forget_glyphs() {
    for (glyph_cache* cache : {&text_font.single_byte, &text_font.double_byte}) {
        for (const auto& [code, g] : cache->glyphs)
            if (g.display_list != 0) glDeleteLists(g.display_list, 1);
        cache->glyphs.clear();
    }
    reset_glyph_atlas(label_atlas());
}

class sky_render_test : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!harness.open(320, 240)) GTEST_SKIP() << harness.error;
        harness.prepare();
        forget_glyphs();
        set_test_view();
        saved = save_sky_settings();
        settings.star_display_bits = 0;
        settings.atmosphere_mode = 0;
        picture = sky_picture::uniform;
        with_local_sky = true;
        whole_ground = false;
        frame_hook = draw_sky_scene;
    }
    void TearDown() override {
        frame_hook = nullptr;
        forget_glyphs();
        if (test_grid != 0) {
            glDeleteLists(test_grid, 1);
            grid_sphere_list = 0;
        }
        restore_sky_settings(saved);
    }
    void use_test_grid() {
        test_grid = glGenLists(1);
        glNewList(test_grid, GL_COMPILE);
        grid_lines();
        glEndList();
        grid_sphere_list = test_grid;
        settings.horizontal_grid_shown = true;
    }
    render_harness harness;
    sky_view_saved saved;
    unsigned test_grid = 0;
};

// The window row (from the bottom) where the centre column of a 320 x 240 view at altitude
// `look` meets altitude `a`, with the 45-degree field of the unshifted eye.
double row_of_altitude(double look, double a) {
    return 120 + 120 * std::tan((a - look) * deg) / std::tan(22.5 * deg);
}

}  // namespace

TEST_F(sky_render_test, ground_hides_the_lower_half_and_the_compass_stands_at_the_horizon) {
    // Without air the sky above is the test sky alone; with it the dome's colours lie over it
    // (the Sun is up at this date), and either way the ground hides all below the horizon.
    for (int atmosphere : {0, 1, 2}) {
        settings.atmosphere_mode = atmosphere;
        stand_on(target_earth, 4.85e-6, 180, 0, 45);  // looking north along the horizon
        while (glGetError() != GL_NO_ERROR) {
        }
        const image_buffer image = harness.render();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << atmosphere;
        int sky_above = 0, lit_below = 0, compass = 0;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x) {
                const rgb_pixel p = pixel_at(image, x, y);
                if (y >= 122 && is_sky(p)) ++sky_above;
                if (y < 118 && (p.r | p.g | p.b) != 0) {
                    ++lit_below;
                    // The only thing on the ground: the N, centred 3 degrees below the horizon.
                    EXPECT_TRUE(is_compass(p)) << x << "," << y;
                    EXPECT_NEAR(x, 160, 14) << y;
                    EXPECT_NEAR(y, row_of_altitude(0, -3), 12) << x;
                    if (is_compass(p)) ++compass;
                }
            }
        EXPECT_GT(compass, 20) << atmosphere;
        EXPECT_EQ(compass, lit_below) << atmosphere;
        if (atmosphere != 0) continue;
        EXPECT_EQ(sky_above, 320 * 118);
        EXPECT_EQ(compare_with_reference("sky_ground_compass", image, 2), "");
    }
}

TEST_F(sky_render_test, horizontal_grid_lies_in_the_horizon_frame) {
    use_test_grid();
    stand_on(target_earth, 4.85e-6, 180, 20, 45);
    const image_buffer image = harness.render();
    // On a column left of the north meridian exactly the parallels of 15 and 30 degrees cross
    // above the horizon, where the horizon frame puts them (nearly: the column is 30 pixels off
    // the centre).
    const int x = 130;
    std::vector<double> runs;
    int start = -1;
    for (int y = 25; y <= 240; ++y) {
        const bool on = y < 240 && is_cyan(pixel_at(image, x, y));
        if (on && start < 0) start = y;
        if (!on && start >= 0) {
            runs.push_back((start + y - 1) / 2.0);
            start = -1;
        }
    }
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_NEAR(runs[0], row_of_altitude(20, 15), 3);
    EXPECT_NEAR(runs[1], row_of_altitude(20, 30), 3);
    // The north meridian runs up the centre column.
    int meridian = 0;
    for (int y = 30; y < 230; ++y)
        if (is_cyan(pixel_at(image, 159, y)) || is_cyan(pixel_at(image, 160, y))) ++meridian;
    EXPECT_GT(meridian, 150);
    EXPECT_EQ(compare_with_reference("sky_horizontal_grid", image, 2), "");
}

TEST_F(sky_render_test, horizontal_grid_only_on_a_planet_or_satellite) {
    use_test_grid();
    struct row {
        int target;
        bool grid;
    };
    for (const row r : {row{target_earth, true}, row{13, true}, row{0, false}, row{1, false}}) {
        stand_on(r.target, 4.85e-6, 180, 20, 45);
        const image_buffer image = harness.render();
        int cyan = 0;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x) cyan += is_cyan(pixel_at(image, x, y));
        EXPECT_EQ(cyan > 0, r.grid) << r.target;
    }
}

TEST_F(sky_render_test, wide_field_shows_nothing_from_behind_the_viewer) {
    picture = sky_picture::front_and_back;
    with_local_sky = false;
    for (float fov : {60.0f, 100.0f, 120.0f, 180.0f}) {
        stand_on(target_earth, 4.85e-6, 180, 10, fov);
        const image_buffer image = harness.render();
        int red = 0, green = 0;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x) {
                const rgb_pixel p = pixel_at(image, x, y);
                red += p.r > 128;
                green += p.g > 128;
            }
        EXPECT_EQ(red, 0) << fov;
        EXPECT_GT(green, 0) << fov;
        EXPECT_GT(pixel_at(image, 160, 120).g, 128) << fov;
    }
}

TEST_F(sky_render_test, ground_and_compass_out_of_view_are_left_out_without_a_pixel_changing) {
    const struct {
        double azimuth, altitude;
        float field;
    } rows[] = {
        {180, 0, 45},     // along the horizon, the N in view
        {180, 19.3, 45},  // the N cut by the lower edge, its centre under it
        {180, 19.6, 45},
        {180, 20, 45},    // the N just under the lower edge
        {180, 24, 45},    // the ground just out of view
        {200, 14, 45},    // the N's top at the lower edge
        {150, 35, 60},    // high up
        {90, -30, 45},    // into the ground
        {0, -90, 30},     // straight down
        {30, 60, 150},    // a wide field with the ground round the edges
        {135, 5, 100},
    };
    const int saved_language = config.ui_language;
    // English, and Japanese with the readings over the labels.
    for (const int language : {2, 0})
        for (const auto& row : rows) {
            SCOPED_TRACE(std::to_string(language) + ": " + std::to_string(row.azimuth) + " " +
                         std::to_string(row.altitude) + " " + std::to_string(row.field));
            config.ui_language = language;
            stand_on(target_earth, 4.85e-6, row.azimuth, row.altitude, row.field);
            whole_ground = true;
            const image_buffer whole = harness.render();
            whole_ground = false;
            const image_buffer culled = harness.render();
            EXPECT_TRUE(culled.pixels == whole.pixels) << "the pictures differ";
        }
    config.ui_language = saved_language;
}

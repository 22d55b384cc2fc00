// The minor planets and the size-comparison charts drawn by the frame: the asteroid belt as a
// ring of points seen from above the ecliptic, the planet chart as one row of globes, and the
// star-colour chart as five globes from blue to red.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "../solar_system/minor_planet_fixture.h"
#include "core/display_settings.h"
#include "core/view_camera.h"
#include "core/view_targets.h"
#include "foundation/image_files.h"
#include "foundation/math3d.h"
#include "foundation/outline_font.h"
#include "foundation/units.h"
#include "render_harness.h"
#include "render_scene.h"
#include "solar_system/scene_objects.h"
#include "solar_system/target_position.h"

namespace {

constexpr double belt_jd = 2459800.5;

void keep(const image_buffer& image, const char* name) {
    if (const char* dir = std::getenv("CELVAN_SCENE_SHOTS"))
        save_png(image, std::string(dir) + "/" + name + ".png", 0);
}

class minor_planet_render : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!harness.open(400, 300)) GTEST_SKIP() << harness.error;
        harness.prepare();
        // Glyphs made in an earlier test's GL context are gone with it.
        for (glyph_cache* c : {&text_font.single_byte, &text_font.double_byte})
            set_face_name(*c, std::string(c->face_name));
        set_test_view();
        saved_list = object_list;
        object_list.clear();
        clear_minor_planets();
        set_body_display_flags_value(2, body_flag_display);
        set_body_display_flags_value(3, body_flag_display);
    }
    void TearDown() override {
        clear_minor_planets();
        object_list = saved_list;
        reset_body_display_flags();
        settings.interaction_mode = 0;
        settings.chart_index = 0;
    }
    render_harness harness;
    std::vector<object_ref> saved_list;
};

// 3000 asteroids on near-circular orbits from 2.2 to 3.3 AU, spread round the Sun.
std::string belt_records() {
    std::vector<minor_planet_elements> records;
    for (int i = 0; i < 3000; ++i) {
        const double a = 2.2 + 1.1 * ((i * 37) % 1000) / 1000.0;
        minor_planet_elements e =
            elements(i + 1, static_cast<float>(0.985607669 / std::pow(a, 1.5)), 0.05f);
        e.epoch_jd = belt_jd;
        e.mean_anomaly_deg =
            static_cast<float>((i * 137.508) - 360 * std::floor(i * 137.508 / 360));
        e.ascending_node_deg = static_cast<float>((i * 71) % 360);
        e.inclination_deg = 5;
        records.push_back(e);
    }
    return element_bytes(records);
}

}  // namespace

TEST_F(minor_planet_render, the_asteroid_belt_seen_from_above_is_a_ring_round_the_sun) {
    read_element_file(belt_records(), minor_planet_asteroid);
    update_minor_planet_positions(belt_jd);
    set_view_distance(30 * parsecs_per_au);  // the eye about 9 AU above the Sun
    const image_buffer frame = harness.render();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    keep(frame, "asteroid_belt");
    // Lit pixels by distance from the centre of the picture, in pixels.
    int inner = 0, ring = 0, lit = 0;
    double sx = 0, sy = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const rgb_pixel p = pixel_at(frame, x, y);
            if (p.r < 40) continue;
            ++lit;
            sx += x;
            sy += y;
            const double r = std::hypot(x - frame.width / 2.0, y - frame.height / 2.0);
            if (r < 50) ++inner;
            if (r > 60 && r < 140) ++ring;
        }
    ASSERT_GT(lit, 500);
    EXPECT_EQ(inner, 0);  // nothing inside 2.2 AU (about 75 pixels)
    EXPECT_GT(ring, lit * 9 / 10);
    // Centred on the Sun, round (not an edge-on band).
    EXPECT_NEAR(sx / lit, frame.width / 2.0, 10);
    EXPECT_NEAR(sy / lit, frame.height / 2.0, 10);
}

namespace {

// Runs of lit pixels along the picture's row y: {first x, last x, brightest pixel}.
struct run {
    int x0 = 0, x1 = 0;
    rgb_pixel peak;
};
std::vector<run> runs_along(const image_buffer& image, int y) {
    std::vector<run> runs;
    bool in = false;
    for (int x = 0; x < image.width; ++x) {
        const rgb_pixel p = pixel_at(image, x, y);
        const bool lit = p.r + p.g + p.b > 60;
        if (lit && !in) runs.push_back({x, x, p});
        if (lit) {
            run& r = runs.back();
            r.x1 = x;
            if (p.r + p.g + p.b > r.peak.r + r.peak.g + r.peak.b) r.peak = p;
        }
        in = lit;
    }
    return runs;
}

}  // namespace

TEST_F(minor_planet_render, the_planet_chart_is_one_row_of_nine_globes_to_scale) {
    settings.interaction_mode = 6;
    settings.chart_index = 0;
    const image_buffer frame = harness.render();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    keep(frame, "planet_chart");
    const std::vector<run> runs = runs_along(frame, frame.height / 2);
    ASSERT_GE(runs.size(), 7u);  // the smallest may fall between pixels
    // Jupiter is the widest globe; Saturn's rings make the widest run of all.
    int widest = 0;
    for (const run& r : runs) widest = std::max(widest, r.x1 - r.x0 + 1);
    EXPECT_GT(widest, frame.width / 10);  // Jupiter, 44 of 400 pixels
    EXPECT_LT(widest, frame.width / 3);
    // The row is centred.
    EXPECT_NEAR((runs.front().x0 + runs.back().x1) / 2.0, frame.width / 2.0, frame.width / 20.0);
    settings.chart_index = 3;  // no such chart: nothing
    const image_buffer none = harness.render();
    EXPECT_TRUE(runs_along(none, none.height / 2).empty());
}

TEST_F(minor_planet_render, the_star_chart_shows_five_colours_from_blue_to_red) {
    settings.interaction_mode = 6;
    settings.chart_index = 2;
    const image_buffer frame = harness.render();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    keep(frame, "star_chart");
    const std::vector<run> runs = runs_along(frame, frame.height / 2);
    ASSERT_EQ(runs.size(), 5u);
    double last = 1e9;
    for (const run& r : runs) {
        const double blue_over_red = (r.peak.b + 1.0) / (r.peak.r + 1.0);
        EXPECT_LT(blue_over_red, last) << r.x0;
        last = blue_over_red;
    }
    EXPECT_GT(runs.front().peak.b, runs.front().peak.r);     // ζ Orionis
    EXPECT_GT(runs.back().peak.r, runs.back().peak.b + 60);  // Betelgeuse
}

TEST_F(minor_planet_render, a_large_body_is_a_lit_ellipsoid_in_its_colour_behind_its_switch) {
    // Eris alone, 40 AU out on the x axis at the date; the view on it from 40,000 km.
    minor_planet_elements eris =
        elements(136199, static_cast<float>(0.985607669 / std::pow(40, 1.5)), 0.0f);
    eris.epoch_jd = belt_jd;
    read_element_file(element_bytes({eris}), minor_planet_trans_neptunian);
    register_large_bodies();
    update_minor_planet_positions(belt_jd);
    const int row = find_minor_planet(136199);
    ASSERT_GE(row, 0);
    set_target_point(minor_planet_position(row));
    set_view_distance(40000 * parsecs_per_km);
    const image_buffer frame = harness.render();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    keep(frame, "eris");
    int lit = 0;
    long r = 0, b = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const rgb_pixel p = pixel_at(frame, x, y);
            if (p.r + p.g + p.b < 90) continue;
            ++lit;
            r += p.r;
            b += p.b;
        }
    EXPECT_GT(lit, 1000);
    EXPECT_GT(r, b);  // B-V 0.71: a black body of about 5100 K, a little yellow
    set_body_display_flags_value(3, 0);
    const image_buffer hidden = harness.render();
    int left = 0;
    for (int y = 0; y < hidden.height; ++y)
        for (int x = 0; x < hidden.width; ++x) {
            const rgb_pixel p = pixel_at(hidden, x, y);
            left += p.r + p.g + p.b >= 90;
        }
    EXPECT_EQ(left, 0);
}

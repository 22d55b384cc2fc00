// Orbit lines, the scale grid and solar-system labels drawn by the frame, each against a
// small reference picture or against the frame without them.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <string>

#include "core/configuration.h"
#include "core/display_settings.h"
#include "app/frame_composition.h"
#include "core/view_camera.h"
#include "core/view_targets.h"
#include "foundation/astro.h"
#include "foundation/outline_font.h"
#include "foundation/units.h"
#include "render_harness.h"
#include "render_scene.h"
#include "solar_system/annotations.h"
#include "solar_system/labels.h"
#include "solar_system/orbit_lines.h"
#include "solar_system/planets.h"
#include "solar_system/scene_objects.h"
#include "solar_system/target_position.h"
#include "solar_system/time_hub.h"

namespace {

std::set<std::string> allowed;

// Only the drawers under test run.
bool only_allowed(const char* name, const view_state*) {
    return allowed.count(name) == 0;
}

// Glyph display lists live in one GL context; the program's font outlives each test's context,
// so its glyphs are dropped with the context (the next test would call dead lists).
// Lists are deleted only in the context that made them.
void forget_font_glyphs(bool delete_lists) {
    for (glyph_cache* cache : {&text_font.single_byte, &text_font.double_byte}) {
        for (const auto& entry : cache->glyphs)
            if (delete_lists && entry.second.display_list != 0)
                glDeleteLists(entry.second.display_list, 1);
        set_face_name(*cache, std::string(cache->face_name));
    }
}

double au() {
    return parsecs_per_au;
}

class annotation_render : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!harness.open()) GTEST_SKIP() << harness.error;
        harness.prepare();
        forget_font_glyphs(false);
        saved_objects = object_list;
        saved_labels = label_list;
        saved_lines = orbit_line_list;
        object_list.clear();
        label_list.clear();
        orbit_line_list.clear();
        solar_system = solar_system_state{};
        current_magnification_row = 0;
        init_planet_elements();
        {
            std::lock_guard<std::mutex> lock(scene_lock);
            update_time(2451545.0, true, true);
        }
        set_test_view();
        set_body_display_defaults(false);
        allowed = {"draw_orbit_lines"};
        frame_hook = only_allowed;
    }
    void TearDown() override {
        if (harness.context.state) forget_font_glyphs(true);
        frame_hook = nullptr;
        object_list = saved_objects;
        label_list = saved_labels;
        orbit_line_list = saved_lines;
        settings.scale_line_bits = 0;
        set_body_display_defaults(false);
        set_view_distance(1.0);
    }

    // Pixels that differ between two pictures, and their bounds.
    struct difference {
        int count = 0, x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
    };
    static difference differ(const image_buffer& a, const image_buffer& b) {
        difference d;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) {
                const rgb_pixel p = pixel_at(a, x, y), q = pixel_at(b, x, y);
                if (p.r == q.r && p.g == q.g && p.b == q.b) continue;
                ++d.count;
                d.x0 = std::min(d.x0, x);
                d.y0 = std::min(d.y0, y);
                d.x1 = std::max(d.x1, x);
                d.y1 = std::max(d.y1, y);
            }
        return d;
    }

    static int lit_pixels(const image_buffer& a) {
        int n = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) {
                const rgb_pixel p = pixel_at(a, x, y);
                if (p.r + p.g + p.b > 0) ++n;
            }
        return n;
    }

    render_harness harness;
    std::vector<object_ref> saved_objects;
    std::vector<label_record> saved_labels;
    std::vector<orbit_line> saved_lines;
};

}  // namespace

// From far above the ecliptic the outer planets' orbits are ellipses around the centre; the
// inner ones look too small and have faded out.
TEST_F(annotation_render, planet_orbits_seen_from_far_out) {
    create_planet_orbits();
    rebuild_orbit_lines();
    set_view_distance(150 * au());
    const image_buffer picture = harness.render();
    EXPECT_EQ(compare_with_reference("orbit_lines_far_out", picture), "");
    // The outermost orbit that crosses the horizontal midline does so on both sides of the Sun.
    const int mid = picture.height / 2;
    int left = -1, right = -1;
    for (int x = 0; x < picture.width / 2; ++x)
        if (pixel_at(picture, x, mid).g > 40 && left < 0) left = x;
    for (int x = picture.width - 1; x >= picture.width / 2; --x)
        if (pixel_at(picture, x, mid).g > 40 && right < 0) right = x;
    ASSERT_GE(left, 0);
    ASSERT_GE(right, 0);
    EXPECT_NEAR(left + right, picture.width, 12);
    // Nothing is drawn at the Sun: the inner planets' orbits are faded out.
    const rgb_pixel centre = pixel_at(picture, picture.width / 2, mid);
    EXPECT_EQ(centre.r + centre.g + centre.b, 0);
}

TEST_F(annotation_render, orbit_switch_off_draws_nothing) {
    create_planet_orbits();
    rebuild_orbit_lines();
    set_view_distance(150 * au());
    for (int g = 0; g < body_flag_group_count; ++g)
        set_body_display_flags_value(g, body_display_flags_value(g) & ~body_flag_orbit);
    const image_buffer picture = harness.render();
    EXPECT_EQ(lit_pixels(picture), 0);
}

TEST_F(annotation_render, scale_grid_around_the_anchor) {
    allowed = {"draw_scale_grid"};
    settings.scale_line_bits = 2;
    set_body_display_flags_value(0, 0x01);  // no captions: the squares alone
    set_view_distance(1.0);
    const image_buffer picture = harness.render();
    EXPECT_EQ(compare_with_reference("orbit_scale_grid", picture), "");
    // With captions the corners of the squares carry text.
    set_body_display_flags_value(0, 0x03);
    const image_buffer captioned = harness.render();
    const difference d = differ(captioned, picture);
    EXPECT_GT(d.count, 20);
    EXPECT_GT(d.x0, picture.width / 2);  // up and to the right of the centre
    EXPECT_GT(d.y0, picture.height / 2);
}

TEST_F(annotation_render, a_planet_label_sits_up_and_right_of_its_planet) {
    allowed = {"draw_solar_system_objects"};
    create_planet_labels();
    const vec3d jupiter = planet_position(4);
    set_target_point(jupiter);
    set_view_distance(0.05 * au());
    set_body_display_flags_value(0, 0x01);
    const image_buffer without = harness.render();
    set_body_display_flags_value(0, 0x03);
    const image_buffer with = harness.render();
    const difference d = differ(with, without);
    EXPECT_GT(d.count, 30);
    // The label starts just beside the centre, where Jupiter is, and goes up and right.
    EXPECT_GE(d.x0, with.width / 2);
    EXPECT_GE(d.y0, with.height / 2);
    EXPECT_LT(d.x0, with.width / 2 + 40);
    EXPECT_LT(d.y0, with.height / 2 + 40);
}

// The target table, target selection, the view anchor and the body display flags.
#include <gtest/gtest.h>

#include <numbers>

#include "app/control_commands.h"
#include "core/configuration.h"
#include "core/view_camera.h"
#include "core/view_targets.h"
#include "foundation/math3d.h"
#include "foundation/units.h"
#include "solar_system/planets.h"
#include "solar_system/target_position.h"

namespace {


// Selects targets by id and checks what follows from it: the stored id, the view distance, the
// target's position and the anchor the camera looks at. Table row, magnification, view mode and
// catalogue points are global inputs, so the fixture resets the selection, the view and the
// magnification row before each test. The position is held rather than worked out on each read, so
// after a point is changed update_target_position or a new selection has to follow. The display
// flags are checked on their own.
class view_targets_test : public ::testing::Test {
  protected:
    void SetUp() override {
        config = configuration();
        view_mode = space_view;
        set_current_target_id(0);
        set_target_point({});
        set_camera_orientation(quatd{});
        set_view_distance(1e-9);
        current_magnification_row = 0;
    }
    void TearDown() override {
        set_current_target_id(0);
        current_magnification_row = 0;
    }
};

}  // namespace

TEST_F(view_targets_test, table_rows) {
    struct row {
        int id;
        int kind, a, b, c;
        double distance;
    };
    // What a, b and c hold depends on the kind. For planets b counts from 0 at Mercury, so id 4
    // has b = 2, the Earth; for stars c is a Hipparcos number, 32349 being Sirius.
    const row rows[] = {
        {0, target_free_point, 0, 0, 0, 1},
        {1, target_sun, 0, 0, 0, 1},
        {4, target_planet, 0, 2, 0, 1},
        {10, target_planet, 0, 8, 0, 1},
        {12, target_minor_body, 90377, 1, 0, 1},
        {14, target_satellite, 3, 1, 0, 1},
        {15, target_spacecraft, 0, 0, 0, 1e4 * parsecs_per_km},
        {21, target_star, 0, 1, 32349, 10},
        {24, target_deep_sky, 0, 0, 0, 200},
        {29, target_deep_sky, 5, 0, 0, 3.8e9},
    };
    for (const row& r : rows) {
        const target_record& t = target_table[static_cast<std::size_t>(r.id)];
        EXPECT_EQ(t.target_kind, r.kind) << r.id;
        EXPECT_EQ(t.a, r.a) << r.id;
        EXPECT_EQ(t.b, r.b) << r.id;
        EXPECT_EQ(t.c, r.c) << r.id;
        // The tolerance is relative because the distances run from about 3e-10 to 3.8e9 parsecs.
        EXPECT_NEAR(t.viewing_distance, r.distance, r.distance * 1e-12) << r.id;
    }
}

TEST_F(view_targets_test, ids_outside_the_table_are_ignored) {
    ASSERT_TRUE(select_target(target_earth));
    // The last valid id is 29, so 30 tests the first one past the end. A refused id must leave the
    // Earth selected, not fall back to the free point.
    for (int id : {30, 255, -1}) {
        EXPECT_FALSE(select_target(id));
        EXPECT_FALSE(set_current_target_id(id));
        EXPECT_EQ(current_target_id(), target_earth);
    }
    EXPECT_DOUBLE_EQ(target_viewing_distance(30), 0);
}

TEST_F(view_targets_test, selection_zooms_out_only_to_a_larger_distance) {
    // Starts far closer than two astronomical units (about 9.7e-6 parsecs), so that selecting the
    // Sun has to move the view out.
    set_view_distance(1e-9);
    select_target(1);  // the Sun: 2 AU
    EXPECT_NEAR(view_distance(), 2 * parsecs_per_au, 1e-15);
    set_view_distance(50.0);
    select_target(1);
    EXPECT_DOUBLE_EQ(view_distance(), 50.0);
    select_target(28);  // Virgo
    EXPECT_DOUBLE_EQ(view_distance(), 21800000.0);
    // The Sun's recommended distance follows its size magnification.
    const double plain = target_viewing_distance(1);
    const double plain_factor = magnification_factor(1);
    current_magnification_row = 3;
    const double grown = target_viewing_distance(1);
    const double grown_factor = magnification_factor(1);
    // Compares ratios, so the check holds whatever the factors in the magnification rows are: the
    // distance must grow by the same factor as the drawn Sun.
    EXPECT_NEAR(grown / plain, grown_factor / plain_factor, 1e-12);
}

TEST_F(view_targets_test, deep_sky_viewpoints_and_missing_catalogue_objects) {
    // The point is global and may hold a value from an earlier test; zero stands for a catalogue
    // that has not been read.
    set_deep_sky_point(0, {});
    select_target(target_m13);  // before the cluster catalogue: the origin
    EXPECT_DOUBLE_EQ(length_vec3d(target_position()), 0);
    set_deep_sky_point(0, {10, 20, 30});
    // M13 is already selected, so its new point reaches target_position only through this call.
    update_target_position();
    EXPECT_DOUBLE_EQ(target_position().y, 20);
    // Stored before the selection, which then picks it up without a separate update.
    set_galactic_center_viewpoint({-8000, 1, 2});
    select_target(25);
    EXPECT_DOUBLE_EQ(target_position().x, -8000);
    set_deep_sky_point(6, {1, 1, 1});  // no such point: ignored
    EXPECT_DOUBLE_EQ(length_vec3d(deep_sky_point(6)), 0);
    for (int id : {11, 12, 20, 23, 15}) {  // minor bodies, stars, spacecraft without data
        // The target before this loop stood at x = -8000, so a zero position shows that the
        // selection replaced it and did not keep the old place.
        select_target(id);
        EXPECT_DOUBLE_EQ(length_vec3d(target_position()), 0) << id;
    }
}

TEST_F(view_targets_test, anchor_faces_the_camera_in_space_view_and_stands_on_the_landing_site) {
    select_target(3);  // Venus
    const vec3d centre = target_position();
    const double r = target_radius();
    // The radius is the drawn one: Venus's 6051.8 km times the current magnification.
    EXPECT_NEAR(r / parsecs_per_km, 6051.8 * magnification_factor(0), 1e-6);
    const vec3d a = view_anchor_position();
    // The camera looks down -z: the anchor is the near side, r toward the camera.
    EXPECT_NEAR(a.z - centre.z, r, 1e-18);
    // A free point: anchor and target coincide.
    select_target(0);
    set_target_point({1, 2, 3});
    update_target_position();
    EXPECT_DOUBLE_EQ(view_anchor_position().x, 1);
    // Surface view: the landing site on the Earth, one radius out.
    view_mode = surface_view;
    select_target(target_earth);
    // The vector from the Earth's centre to the anchor; only its length is checked below, not
    // which site it points to.
    const vec3d up{view_anchor_position().x - target_position().x,
                   view_anchor_position().y - target_position().y,
                   view_anchor_position().z - target_position().z};
    EXPECT_NEAR(length_vec3d(up) / parsecs_per_km, planet_drawn_radius_km(2, true), 1e-6);
}

TEST_F(view_targets_test, body_display_flags) {
    set_body_display_defaults(false);
    EXPECT_EQ(body_display_flags_value(0), 0x27);
    EXPECT_FALSE(body_display_flag_set(0, body_flag_city_lights));
    config.city_lights = true;
    reset_body_display_flags();
    // 0x67 is 0x27 with bit 0x40 added, so the config switch changes the city lights bit and
    // nothing else in group 0.
    EXPECT_EQ(body_display_flags_value(0), 0x67);
    EXPECT_TRUE(body_display_flag_set(0, body_flag_city_lights));
    for (int g = 1; g < 4; ++g) EXPECT_EQ(body_display_flags_value(g), 0x0f) << g;
    // Groups outside 0..3 neither read nor write anything.
    set_body_display_flags_value(4, 0xff);
    set_body_display_flags_value(-1, 0xff);
    EXPECT_FALSE(body_display_flag_set(4, 0xff));
    EXPECT_EQ(body_display_flags_value(-1), 0);
    // Group 3 borders on the refused group 4, so its unchanged value shows that the write did not
    // spill over.
    EXPECT_EQ(body_display_flags_value(3), 0x0f);
}

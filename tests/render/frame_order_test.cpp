// The order in which a frame calls its drawers, traced through the frame's hook.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/configuration.h"
#include "app/frame_composition.h"
#include "render_harness.h"
#include "render_scene.h"

namespace {

using trace = std::vector<std::string>;

// Compares the names of the drawers a frame calls with a written list. The hook fills `calls`
// while the harness renders, and each test changes settings from the baseline set here, so an
// expected list holds only for that baseline plus the test's own changes.
class frame_order_test : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!harness.open(64, 48)) GTEST_SKIP() << harness.error;
        harness.prepare();
        set_test_view();
        // The traces below are written for this baseline, not the program's defaults.
        settings.date_shown = false;
        // Bit 0x01 brings in our galaxy, which the far and near lists below include.
        settings.galaxy_display_bits = 0x01;
        settings.scale_line_bits = 0;
        use_trace(calls);
    }
    void TearDown() override {
        // The hook writes into a member of this fixture, so it has to be gone before the fixture
        // is destroyed.
        stop_hook();
        settings.stereo_mode = 0;
        settings.date_shown = false;
        settings.key_help_shown = false;
        settings.path_info_shown = false;
        settings.date_shown = true;
        // 31 is 0x1f, all five layer bits. The settings outlive the fixture, so later tests would
        // otherwise start from this one's values.
        settings.galaxy_display_bits = 31;
        settings.scale_line_bits = 1;
    }
    // Clearing first keeps a second call in the same test from returning both frames' names. The
    // result is a copy, which later frames leave alone.
    trace frame() {
        calls.clear();
        harness.render();
        return calls;
    }
    render_harness harness;
    trace calls;
};

// Drawers that work in both layers are told apart by the suffix /far or /near in their traced
// name.
const trace far_layer = {
    "draw_milky_way_background", "draw_stars_far",       "draw_spacecraft_trajectories/far",
    "draw_our_galaxy/far",       "draw_orbit_lines/far", "draw_solar_system_objects/far"};
const trace near_layer = {"draw_our_galaxy/near",     "draw_our_galaxy_label",
                          "draw_stars_near",          "draw_star_labels_in_space",
                          "draw_minor_planet_points", "draw_spacecraft_trajectories/near",
                          "draw_spacecraft_models",   "draw_solar_system_objects/near",
                          "draw_orbit_lines/near"};

// One whole pass under the baseline has 17 names: the projection, 6 far drawers, the depth clear
// and 9 near ones. The clear keeps depths left by the far layer from hiding the near one.
trace space_view_pass() {
    trace t = {"project_stars_in_space"};
    t.insert(t.end(), far_layer.begin(), far_layer.end());
    t.push_back("clear_depth");
    t.insert(t.end(), near_layer.begin(), near_layer.end());
    return t;
}

// Appends from the argument and not from the copy, since inserting a vector's own range into
// itself is undefined.
trace twice(const trace& t) {
    trace both = t;
    both.insert(both.end(), t.begin(), t.end());
    return both;
}

}  // namespace

TEST_F(frame_order_test, mono_space_view_draws_far_then_near_layer) {
    EXPECT_EQ(frame(), space_view_pass());
}

TEST_F(frame_order_test, both_anaglyphs_draw_two_whole_passes) {
    // Each mode must repeat the star projection and the depth clear as well, 34 names in all.
    for (int mode : {1, 2}) {
        settings.stereo_mode = mode;
        EXPECT_EQ(frame(), twice(space_view_pass())) << mode;
    }
}

TEST_F(frame_order_test, surface_view_draws_only_the_celestial_sphere_pass) {
    view_mode = surface_view;
    set_current_target_id(target_earth);
    EXPECT_EQ(frame(), trace{"draw_celestial_sphere"});
}

// Against the baseline, both our_galaxy entries give way to the quasar, nearby and SDSS drawers,
// which run in each layer under the same name. The galaxy's label stays, while the star labels go
// because of the interaction mode.
TEST_F(frame_order_test, every_layer_flag_in_its_place) {
    settings.star_display_bits = 0x01;
    settings.constellation_display_bits = 0x0f;
    settings.galaxy_display_bits = 0x1f;  // nearby galaxies replace our galaxy
    settings.equatorial_grid_shown = true;
    settings.galactic_grid_shown = true;
    settings.ecliptic_shown = true;
    settings.scale_line_bits = 0x02;
    settings.path_info_shown = true;
    settings.date_shown = true;
    settings.key_help_shown = true;
    settings.interaction_mode = 5;  // an image is shown: no star labels
    // The star-by-star model belongs to this target, so draw_cluster_model can be expected in the
    // near layer.
    set_current_target_id(target_m13);
    const trace expected = {
        "project_stars_in_space", "draw_milky_way_background", "draw_stars_far",
        "draw_equatorial_grid", "draw_galactic_grid", "draw_constellation_lines/far",
        "draw_constellation_boundaries", "draw_constellation_figures", "draw_constellation_names",
        "draw_spacecraft_trajectories/far", "draw_quasars", "draw_nearby_galaxies",
        "draw_sdss_galaxies", "draw_orbit_lines/far", "draw_solar_system_objects/far",
        "clear_depth", "draw_quasars", "draw_nearby_galaxies", "draw_sdss_galaxies",
        "draw_our_galaxy_label", "draw_globular_clusters", "draw_cluster_model", "draw_stars_near",
        "draw_constellation_lines/near", "draw_minor_planet_points",
        "draw_spacecraft_trajectories/near", "draw_spacecraft_models",
        "draw_solar_system_objects/near", "draw_orbit_lines/near", "draw_ecliptic_plane",
        "draw_scale_grid", "draw_path",
        // screen-fixed overlays, then the panel of the mode
        "draw_date", "draw_path_info", "draw_key_help", "draw_image_display"};
    EXPECT_EQ(frame(), expected);
    // TearDown does not put these back. A failed EXPECT_EQ does not leave the test, so the lines
    // run even when the order is wrong.
    settings.equatorial_grid_shown = false;
    settings.galactic_grid_shown = false;
    settings.interaction_mode = 0;
    set_current_target_id(0);
}

// The surface view reduces the scene to one call, so what follows it is the panels alone. The
// subtitle comes after the panel in each mode tried except 2, where the menu is drawn over it.
TEST_F(frame_order_test, panels_subtitle_menu_after_the_scene) {
    view_mode = surface_view;
    settings.subtitles_shown = true;
    struct row {
        int mode;
        trace after;
    };
    const row rows[] = {
        {1, {"draw_step_indicator", "draw_subtitle"}}, {2, {"draw_subtitle", "draw_menu_stack"}},
        {3, {"draw_orbit_frame", "draw_subtitle"}},    {4, {"draw_title_pages", "draw_subtitle"}},
        {6, {"draw_chart_mode", "draw_subtitle"}},
    };
    for (const row& r : rows) {
        settings.interaction_mode = r.mode;
        trace expected = {"draw_celestial_sphere"};
        expected.insert(expected.end(), r.after.begin(), r.after.end());
        EXPECT_EQ(frame(), expected) << r.mode;
    }
    // With the menu hidden, mode 2 adds nothing of its own and the subtitle remains.
    config.menu.visible = false;
    settings.interaction_mode = 2;
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(frame(), (trace{"draw_celestial_sphere", "draw_subtitle"}));
    settings.subtitles_shown = false;
    settings.interaction_mode = 0;
}

// In network mode a machine that is not the controller adds the waiting notice after the scene,
// and loses it as soon as the connected flag is set.
TEST_F(frame_order_test, display_machine_waits_for_its_controller) {
    config.network_mode = true;
    config.controller = false;
    view_mode = surface_view;
    EXPECT_EQ(frame(), (trace{"draw_celestial_sphere", "draw_waiting_for_connection"}));
    settings.controller_connected = true;
    EXPECT_EQ(frame(), trace{"draw_celestial_sphere"});
    settings.controller_connected = false;
}

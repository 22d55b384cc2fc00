// The order of the celestial-sphere pass and which pieces of the local sky it draws, traced
// through the frame's hook.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "app/frame_composition.h"
#include "render_harness.h"
#include "render_scene.h"
#include "sky_scene.h"

namespace {

using trace = std::vector<std::string>;
// The hook's arguments carry no context, so record reaches the running test's list through this
// pointer. It is null outside a test and record does not check it.
trace* recorded = nullptr;

// Records every drawer; only the pass and the local sky run, everything else is left out.
bool record(const char* name, const view_state*) {
    // Copied into a string so that the comparisons below go by content, not by pointer.
    const std::string n = name;
    recorded->push_back(n);
    // True makes the frame leave the drawer out. The two named here return false and run, so that
    // the pieces drawn inside them reach the hook as well.
    return n != "draw_celestial_sphere" && n != "draw_surface_sky";
}

constexpr double near_sun = 4.85e-6;  // about 1 AU, in parsecs

// Writes both states outright instead of toggling, so a row does not inherit these switches from
// the row before it.
void all_switches(bool on) {
    settings.star_display_bits = on ? 0x01 : 0;
    settings.constellation_display_bits = on ? 0x0f : 0;
    settings.equatorial_grid_shown = on;
    settings.ecliptic_shown = on;
    settings.galactic_grid_shown = on;
    settings.horizontal_grid_shown = on;
    settings.ngc_shown = on;
    set_body_display_flags_value(0, on ? body_flag_display : 0);
    set_body_display_flags_value(1, on ? body_flag_display : 0);
    // Stays 2 even when the rest goes off; a row that wants another mode must set it after this
    // call.
    settings.atmosphere_mode = 2;
}

class sky_pass_test : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!harness.open(64, 48)) GTEST_SKIP() << harness.error;
        harness.prepare();
        set_test_view();
        // Taken after set_test_view, so TearDown puts back the settings as that call left them.
        saved = save_sky_settings();
        recorded = &calls;
        frame_hook = record;
    }
    void TearDown() override {
        // The hook goes first: record must not be called once its pointer is null.
        frame_hook = nullptr;
        recorded = nullptr;
        restore_sky_settings(saved);
    }
    render_harness harness;
    sky_view_saved saved;
    trace calls;
};

}  // namespace

TEST_F(sky_pass_test, pass_draws_in_its_fixed_order_and_leaves_out_what_is_switched_off) {
    const trace everything = {"draw_celestial_sphere",
                              "project_stars_on_sphere",
                              "draw_milky_way_background",
                              "draw_constellation_boundaries",
                              "draw_constellation_figures",
                              "draw_constellation_lines",
                              "draw_equatorial_grid",
                              "draw_ecliptic_plane",
                              "draw_galactic_grid",
                              "draw_horizontal_grid",
                              "draw_sun",
                              "draw_planets_in_sky",
                              "draw_planet_points_in_sky",
                              "draw_moon",
                              "draw_ngc_labels",
                              "draw_constellation_names",
                              "draw_star_labels_on_sphere",
                              "draw_stars_on_sphere",
                              "draw_surface_sky",
                              "draw_sky_dome",
                              "draw_ground_and_compass"};
    // What is still called with the switches off. The dome and the ground depend on the target and
    // the air, so the rows append them where they belong.
    const trace bare = {"draw_celestial_sphere", "project_stars_on_sphere",
                        "draw_milky_way_background", "draw_star_labels_on_sphere",
                        "draw_surface_sky"};
    // Filtered from the full list to keep its order: 21 names less 7 leave 14. The dome and ground
    // go too, because a free point has neither; the row at 0.1 pc appends them again.
    trace far_from_sun;
    for (const std::string& n : everything)
        if (n != "draw_planets_in_sky" && n != "draw_planet_points_in_sky" && n != "draw_moon" &&
            n != "draw_ngc_labels" &&
            n != "draw_constellation_names" && n != "draw_sky_dome" &&
            n != "draw_ground_and_compass")
            far_from_sun.push_back(n);
    // Takes the list by value, so bare and far_from_sun stay as they are for the other rows.
    // Appending at the end is right only because the dome and the ground come last in the pass.
    auto with = [](trace t, std::initializer_list<const char*> more) {
        t.insert(t.end(), more.begin(), more.end());
        return t;
    };
    struct row {
        const char* what;
        int target;
        double anchor;
        bool switches;
        int atmosphere;
        trace expected;
    };
    const row rows[] = {
        {"the Earth, everything on", target_earth, near_sun, true, 2, everything},
        {"the Earth, everything off", target_earth, near_sun, false, 2,
         with(bare, {"draw_sky_dome", "draw_ground_and_compass"})},
        {"the Earth without air", target_earth, near_sun, false, 0,
         with(bare, {"draw_ground_and_compass"})},
        {"Mars: ground, no dome", 5, near_sun, false, 2, with(bare, {"draw_ground_and_compass"})},
        {"the Moon: no ground", 13, near_sun, false, 2, bare},
        // From 0.1 pc on the bodies, NGC objects and constellation names are left out.
        {"a free point at 1 pc", 0, 1.0, true, 2, far_from_sun},
        {"the Earth's row at 0.1 pc", target_earth, 0.1, true, 2,
         with(far_from_sun, {"draw_sky_dome", "draw_ground_and_compass"})},
    };
    for (const row& r : rows) {
        all_switches(r.switches);
        // Has to follow all_switches, which sets 2; in the other order the row without air would
        // still get a dome.
        settings.atmosphere_mode = r.atmosphere;
        stand_on(r.target, r.anchor, 180, 22.5f, 45);
        // Emptied just before the render, so the trace holds one frame only.
        calls.clear();
        harness.render();
        // Compares whole lists, so a missing, extra, repeated or misplaced drawer fails the row.
        EXPECT_EQ(calls, r.expected) << r.what;
    }
}

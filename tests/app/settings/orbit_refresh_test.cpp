// Commands that recompute the positions at once also refresh the satellites' orbit lines, so a
// line never trails its parent or keeps the old magnification.
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "recording_link.h"
#include "solar_system/orbit_lines.h"
#include "solar_system/planets.h"
#include "solar_system/satellites.h"
#include "solar_system/scene_objects.h"

namespace {

class orbit_refresh : public machine_fixture {
  protected:
    void SetUp() override {
        machine_fixture::SetUp();
        saved_lines = orbit_line_list;
        orbit_line_list.clear();
        init_planet_elements();
        update_time(test_start_jd, true, true);
        orbit_line line;
        line.ref = {object_satellite, 0, 0};  // the Moon
        add_orbit_line(line);
        rebuild_orbit_lines();
    }
    void TearDown() override {
        orbit_line_list = saved_lines;
        settings.magnification_index.store(0);
        machine_fixture::TearDown();
    }
    std::vector<orbit_line> saved_lines;
};

// The largest coordinate difference between two lines of points; -1 when their lengths differ.
double largest_difference(const std::vector<vec3d>& a, const std::vector<vec3d>& b) {
    if (a.size() != b.size()) return -1;
    double d = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        d = std::max(
            {d, std::abs(a[i].x - b[i].x), std::abs(a[i].y - b[i].y), std::abs(a[i].z - b[i].z)});
    return d;
}

// How far the Moon's line as it stands is from the line built now for jd.
double line_lag(double jd) {
    orbit_line fresh = orbit_line_list[0];
    build_satellite_orbit_points(fresh, jd);
    return largest_difference(fresh.points, orbit_line_list[0].points);
}

}  // namespace

TEST_F(orbit_refresh, the_moon_line_follows_the_command_that_moved_it) {
    const struct {
        const char* what;
        double days_later;  // the clock moved without a frame applying it
        std::function<void()> command;
    } rows[] = {
        {"new magnification", 0, [] { set_magnification(2); }},
        {"take-off", 3,
         [] {
             view_mode = surface_view;
             take_off();
         }},
        {"landing", 5, [] { land_at(139.7f, 35.7f); }},
    };
    for (const auto& r : rows) {
        const double jd = current_julian_date() + r.days_later;
        simulation_time.current_jd.store(jd);
        const std::vector<vec3d> before = orbit_line_list[0].points;
        ASSERT_EQ(before.size(), 200u) << r.what;
        const vec3d earth_before = planet_position(2);
        r.command();
        EXPECT_GT(largest_difference(orbit_line_list[0].points, before), 0)
            << r.what << ": the line was not rebuilt";
        EXPECT_EQ(line_lag(jd), 0.0) << r.what;
        if (r.days_later > 0) {
            const vec3d earth = planet_position(2);
            EXPECT_GT(std::abs(earth.x - earth_before.x) + std::abs(earth.y - earth_before.y), 0)
                << r.what << ": positions were not recomputed for the new date";
        }
    }
}

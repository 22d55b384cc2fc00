// Orbit lines of the planets and satellites: registration, sampling, the satellites' refresh
// and the display switches and fades that decide whether a line is drawn.
#include <algorithm>
#include <cmath>
#include <limits>

#include "annotation_fixture.h"
#include "solar_system/annotations.h"
#include "solar_system/satellites.h"

namespace {

class orbit_lines : public annotation_lists {
  protected:
    void SetUp() override {
        annotation_lists::SetUp();
        create_planet_orbits();
        create_satellite_orbits();
        rebuild_orbit_lines();
    }
    static const orbit_line& line_of(int kind, int index) {
        for (const orbit_line& l : orbit_line_list)
            if (l.ref.kind == kind && l.ref.index == index) return l;
        ADD_FAILURE() << "no line " << kind << " " << index;
        static const orbit_line none;
        return none;
    }
    static double nearest_distance(const orbit_line& line, const vec3d& p) {
        double best = std::numeric_limits<double>::infinity();
        for (const vec3d& q : line.points) best = std::min(best, norm(minus(q, p)));
        return best;
    }
};

}  // namespace

TEST_F(orbit_lines, one_line_per_planet_and_satellite_with_its_colour) {
    ASSERT_EQ(orbit_line_list.size(), static_cast<std::size_t>(planet_count + satellite_count));
    for (const orbit_line& l : orbit_line_list) {
        EXPECT_EQ(l.points.size(), 200u);
        EXPECT_FLOAT_EQ(l.width, configuration().orbit_width);
    }
    EXPECT_EQ(line_of(object_planet, 2).colour, color_orbit_planet);
    EXPECT_EQ(line_of(object_planet, 8).colour, color_orbit_dwarf_planet);
    EXPECT_EQ(line_of(object_satellite, 0).colour, color_orbit_satellite);
}

// Perihelion and aphelion from the J2000 mean elements of Standish, "Keplerian Elements for
// Approximate Positions of the Major Planets" (JPL), a in AU; inclination in degrees.
TEST_F(orbit_lines, planet_orbits_reach_perihelion_at_the_first_point) {
    const struct {
        int planet;
        double a, e, inclination;
    } rows[] = {
        {0, 0.38709927, 0.20563593, 7.00497902}, {2, 1.00000261, 0.01671123, 0.0},
        {3, 1.52371034, 0.09339410, 1.84969142}, {4, 5.20288700, 0.04838624, 1.30439695},
        {5, 9.53667594, 0.05386179, 2.48599187}, {8, 39.48211675, 0.24882730, 17.14001206},
    };
    for (const auto& r : rows) {
        const orbit_line& l = line_of(object_planet, r.planet);
        ASSERT_EQ(l.points.size(), 200u);
        // Point k sits at eccentric anomaly k 2 pi / 200: E = 0 the perihelion, E = pi the
        // aphelion. The program's mean elements are of another epoch; Saturn's a differs by 0.2%.
        const double tolerance = 4e-3 * r.a;
        EXPECT_NEAR(norm(l.points[0]) / au_pc(), r.a * (1 - r.e), tolerance) << r.planet;
        EXPECT_NEAR(norm(l.points[100]) / au_pc(), r.a * (1 + r.e), tolerance) << r.planet;
        for (const vec3d& p : l.points) {
            const double d = norm(p) / au_pc();
            ASSERT_GE(d, r.a * (1 - r.e) - tolerance) << r.planet;
            ASSERT_LE(d, r.a * (1 + r.e) + tolerance) << r.planet;
        }
        const vec3d normal = cross3(l.points[0], l.points[50]);
        EXPECT_NEAR(angle_deg(normal, {0, 0, 1}), r.inclination, 0.05) << r.planet;
    }
}

TEST_F(orbit_lines, each_planet_sits_on_its_orbit_line) {
    for (int i = 0; i < planet_count; ++i) {
        const orbit_line& l = line_of(object_planet, i);
        const double a = planet_semi_major_axis(i) * au_pc();
        // Within the chord spacing (2 pi a / 200) of the sampled points, and more for the
        // perturbed outer planets.
        EXPECT_LT(nearest_distance(l, planet_position(i)), 0.04 * a) << i;
    }
}

TEST_F(orbit_lines, satellite_orbits_ring_their_parent_and_follow_it) {
    // The Moon's perigee and apogee extremes; the others from their own elements.
    const auto range_km = [](int i, double& least, double& most) {
        if (i == 0) {
            least = 356000;
            most = 407000;
            return;
        }
        const satellite_element_row& e = satellite_elements[static_cast<std::size_t>(i - 1)];
        least = e.a_km * (1 - e.e) * 0.999;
        most = e.a_km * (1 + e.e) * 1.001;
    };
    for (const int i : {0, 3, 24, 43, 44}) {
        double least = 0, most = 0;
        range_km(i, least, most);
        const orbit_line& l = line_of(object_satellite, i);
        const vec3d parent = planet_position(satellite_parent(i));
        ASSERT_EQ(l.points.size(), 200u);
        for (const vec3d& p : l.points) {
            const double d = norm(minus(p, parent)) / km_pc();
            ASSERT_GT(d, least) << i;
            ASSERT_LT(d, most) << i;
        }
        // Nereid's orbit is so eccentric that 200 points are far apart near periapsis.
        if (i != 43) {
            EXPECT_LT(nearest_distance(l, satellite_position(i)) / km_pc(), 0.05 * most) << i;
        }
    }
    // A month later Jupiter has moved by far more than Io's orbit: the line goes with it.
    const double later = test_jd + 30;
    run_update(later, true);
    update_satellite_orbits(later);
    const orbit_line& io = line_of(object_satellite, 3);
    EXPECT_LT(nearest_distance(io, satellite_position(3)) / km_pc(), 0.05 * 424000);
    EXPECT_LT(norm(minus(io.points[0], planet_position(4))) / km_pc(), 424000);
}

TEST_F(orbit_lines, rebuilding_fills_every_kind_and_leaves_bad_rows_empty) {
    orbit_line_list.clear();
    create_distance_circles();
    add_orbit_line({{object_planet, 9, 0}, 0, 1, {{1, 2, 3}}});
    add_orbit_line({{object_satellite, 45, 0}, 0, 1, {{1, 2, 3}}});
    add_orbit_line({{object_distance_circle, 21, 0}, 0, 1, {{1, 2, 3}}});
    rebuild_orbit_lines();
    for (int i = 0; i < distance_circle_count; ++i)
        EXPECT_EQ(orbit_line_list[static_cast<std::size_t>(i)].points.size(), 200u) << i;
    for (std::size_t i = distance_circle_count; i < orbit_line_list.size(); ++i)
        EXPECT_TRUE(orbit_line_list[i].points.empty()) << i;
}

TEST_F(orbit_lines, switches_and_fades_by_kind) {
    const struct {
        const char* what;
        int group, flags;
        object_ref ref;
        bool visible;
    } rows[] = {
        {"planet orbits on", 0, 0x05, {object_planet, 4, 0}, true},
        {"names alone do not show orbits", 0, 0x03, {object_planet, 4, 0}, false},
        {"planets hidden", 0, 0x04, {object_planet, 4, 0}, false},
        {"Pluto follows group 3", 3, 0x05, {object_planet, 8, 0}, true},
        {"major satellite, selected only", 1, 0x0d, {object_satellite, 24, 0}, true},
        {"minor satellite, selected only", 1, 0x0d, {object_satellite, 25, 0}, false},
        {"minor satellite, all shown", 1, 0x05, {object_satellite, 25, 0}, true},
        {"minor planet, switches on", 2, 0x05, {object_minor_planet, 0, 0}, true},
        {"minor planet, selected only without the flag",
         2,
         0x0d,
         {object_minor_planet, 0, 0},
         false},
    };
    for (const auto& r : rows) {
        for (int g = 0; g < body_flag_group_count; ++g) set_body_display_flags_value(g, 0);
        set_body_display_flags_value(r.group, r.flags);
        EXPECT_EQ(orbit_visible(r.ref), r.visible) << r.what;
    }
    // Jupiter's orbit waits until the view is past 0.035 AU, then fades with its apparent size.
    const double au = au_pc();
    EXPECT_EQ(orbit_alpha({object_planet, 4, 0}, view_from({0, 0, 10 * au}, 0.03 * au)), 0);
    EXPECT_NEAR(orbit_alpha({object_planet, 4, 0}, view_from({0, 0, 10 * au}, 1 * au)), 1, 1e-6);
    EXPECT_LT(orbit_alpha({object_planet, 4, 0}, view_from({0, 0, 1e4 * au}, 1e4 * au)), 0.05f);
}

TEST(orbit_line_width, pixels_follow_the_pixel_angle) {
    EXPECT_FLOAT_EQ(line_width_for(1.2f, 0.001f), 1.2f);
    EXPECT_FLOAT_EQ(line_width_for(1.2f, 0.002f), 0.6f);
    EXPECT_FLOAT_EQ(line_width_for(1.2f, 0), 1.2f);
}

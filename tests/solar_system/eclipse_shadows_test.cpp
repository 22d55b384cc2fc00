// Eclipse geometry: the hidden fraction of the Sun's disc, the shadow cones, the penumbra grid,
// what a shadow draws, and the program's own eclipses of 2017, 2022 and 2024.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <numbers>
#include <string>

#include <unistd.h>

#include "foundation/delaunay.h"
#include "foundation/math3d.h"
#include "solar_fixture.h"
#include "solar_system/body_shapes.h"
#include "solar_system/eclipse_shadows.h"
#include "solar_system/orientations.h"
#include "solar_system/planetary_series.h"
#include "solar_system/satellites.h"

namespace {

constexpr double pi = std::numbers::pi;

// The hidden part of a unit disc by a disc of radius a at distance b, by slicing both across
// the line of centres and integrating the overlap of the chords (midpoint rule).
double integrated_fraction(double a, double b) {
    const int steps = 200000;
    double area = 0;
    const double h = 2.0 / steps;
    for (int i = 0; i < steps; ++i) {
        const double x = -1 + (i + 0.5) * h;
        const double sun = std::sqrt(std::max(0.0, 1 - x * x));
        const double dx = x - b;
        if (a * a <= dx * dx) continue;
        const double caster = std::sqrt(a * a - dx * dx);
        area += 2 * std::min(sun, caster) * h;
    }
    return area / pi;
}

}  // namespace

TEST(eclipse_fraction, known_overlaps) {
    const struct {
        double a, b, expected, tolerance;
    } rows[] = {
        {0.5, 0, 0.25, 1e-12},           // a small disc inside: its own area
        {2, 0.5, 1, 1e-12},              // a large disc covering the Sun
        {1, 2.5, 0, 1e-12},              // apart
        {1, 1, 0.391, 0.001},            // equal discs whose rims pass through each other's centres
        {1, 0, 1, 1e-12},                // equal and concentric: the lens formula would divide by 0
        {1, 1e-300, 1, 1e-9},            // nearly so
        {0.999, 0.001, 0.998001, 1e-9},  // at the inner contact
        {1.5, 0.5, 1, 1e-9},             // at the inner contact of a larger disc
        {1, 2, 0, 1e-9},                 // touching from outside
        // Contacts where the differences of squares round below 0.
        {2.252960413295803, 3.252960413295803, 0, 1e-9},
        {3.9457295221662108, 2.9457295221662108, 1, 1e-9},
    };
    for (const auto& r : rows)
        EXPECT_NEAR(eclipse_fraction(r.a, r.b), r.expected, r.tolerance) << r.a << " " << r.b;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(eclipse_fraction(nan, 0.5), 0);
    EXPECT_EQ(eclipse_fraction(0.5, nan), 0);
    EXPECT_EQ(eclipse_fraction(0, 0), 0);
}

TEST(eclipse_fraction, matches_an_area_integration_of_the_two_discs) {
    for (double a : {0.05, 0.3, 0.9, 1.0, 1.03, 1.6, 4.0})
        for (double step : {0.02, 0.15, 0.35, 0.5, 0.65, 0.85, 0.98}) {
            // Separations spread over the whole partial range |1 - a| .. 1 + a.
            const double lo = std::fabs(1 - a), hi = 1 + a;
            const double b = lo + step * (hi - lo);
            const double expected = integrated_fraction(a, b);
            EXPECT_NEAR(eclipse_fraction(a, b), expected, 0.005 * expected + 1e-6)
                << "a " << a << " b " << b;
        }
}

// Sun at the origin with radius 1, a caster 100 away along x.
TEST(shadow_cone, apexes_and_half_angles) {
    const vec3d S{0, 0, 0}, C{100, 0, 0}, R{110, 0, 0};
    const shadow_cone_geometry small = shadow_cone(S, C, R, 0.5, 0.25, 1);
    ASSERT_EQ(small.valid, 1);
    EXPECT_NEAR(small.u.x, 1, 1e-15);
    EXPECT_NEAR(dot_vec3d(small.u, small.p), 0, 1e-15);
    EXPECT_NEAR(length_vec3d(small.p), 1, 1e-15);
    EXPECT_NEAR(dot_vec3d(cross_vec3d(small.u, small.p), small.q), 1, 1e-15);
    // L = A r_C / (r_S - r_C) behind the caster; F = A / (r_C / r_S + 1) from the Sun.
    EXPECT_TRUE(small.umbra_closes);
    EXPECT_NEAR(small.umbra_apex.x, 100 + 100 * 0.25 / 0.75, 1e-12);
    EXPECT_NEAR(small.umbra_sine, 0.25 / (100 * 0.25 / 0.75), 1e-15);
    EXPECT_NEAR(small.penumbra_apex.x, 80, 1e-12);
    EXPECT_NEAR(small.penumbra_sine, 0.25 / 20, 1e-15);
    EXPECT_NEAR(small.penumbra_cosine, std::sqrt(1 - 0.0125 * 0.0125), 1e-15);

    // Casters as large as the Sun or larger (the magnified views): no apex, no NaN.
    for (double r_C : {1.0, 3.0}) {
        const shadow_cone_geometry big = shadow_cone(S, C, R, 0.5, r_C, 1);
        EXPECT_EQ(big.valid, 1) << r_C;
        EXPECT_FALSE(big.umbra_closes) << r_C;
        EXPECT_NEAR(big.umbra_sine, (1 - r_C) / 100, 1e-15) << r_C;
        EXPECT_TRUE(std::isfinite(big.umbra_cosine) && std::isfinite(big.umbra_apex.x)) << r_C;
        EXPECT_NEAR(big.penumbra_apex.x, 100 / (r_C + 1), 1e-12) << r_C;
    }
}

TEST(shadow_cone, receiver_inside_outside_and_at_the_edge_of_the_penumbra) {
    const vec3d S{0, 0, 0}, C{100, 0, 0};
    const double r_S = 1, r_C = 0.25, r_R = 0.5;
    // The penumbral cone starts at x = 80 with sine 0.0125; at x = 110 its surface is K away
    // from the axis where K cos - J sin = r_R.
    const double sine = 0.0125, cosine = std::sqrt(1 - sine * sine);
    const double edge = (r_R + 30 * sine) / cosine;
    const struct {
        const char* name;
        vec3d receiver;
        int valid;
    } rows[] = {
        {"on the axis", {110, 0, 0}, 1},
        {"just inside the edge", {110, edge - 1e-6, 0}, 1},
        {"just outside the edge", {110, edge + 1e-6, 0}, 0},
        {"far off the axis", {110, 0, 20}, 0},
        {"nearer the Sun than the caster", {-99, 0, 0}, 0},
        {"as far from the Sun as the caster", {0, 100, 0}, 0},
        {"between the Sun and the caster", {60, 0, 0}, 0},
    };
    for (const auto& r : rows)
        EXPECT_EQ(shadow_cone(S, C, r.receiver, r_R, r_C, r_S).valid, r.valid) << r.name;
    // A caster on the Sun's centre has no axis.
    EXPECT_EQ(shadow_cone(S, S, {110, 0, 0}, r_R, r_C, r_S).valid, 0);
}

namespace {

// The Sun, the Moon and the Earth in km: the Moon 1 AU out, the Earth behind it on the axis.
constexpr double sun_km = 696000, moon_km = 1737.4, earth_km = 6378.14, au_km = 1.495978707e8;
shadow_receiver earth_behind_moon(double moon_distance, double offset = 0) {
    return {{au_km + moon_distance, offset, 0}, earth_km, {0, 0, 1}, 0.0034};
}
const vec3d sun_centre{0, 0, 0}, moon_centre{au_km, 0, 0};
// Seen from well out on the day side.
const vec3d day_eye{au_km - 1e6, 0, 0};
const mat3d identity_frame{};

double grid_peak_fraction() {
    double peak = 0;
    for (const shadow_sample& s : shadow_samples()) peak = std::max<double>(peak, s.fraction);
    return peak;
}

}  // namespace

// The umbra reaches the Earth 357000 km behind the Moon (its apex is 374400 km back), not
// 400000 km behind; 8000 km off the axis only the penumbra touches it.
TEST(shadow_cone, total_annular_and_partial_eclipses) {
    const struct {
        const char* name;
        shadow_receiver earth;
        double peak_min, peak_max;
        bool umbra_lines, dashed;
    } rows[] = {
        {"total", earth_behind_moon(357000), 1, 1, true, false},
        {"annular", earth_behind_moon(400000), 0.85, 0.99, true, true},
        {"partial", earth_behind_moon(384000, 8000), 0.05, 0.9, false, false},
    };
    for (const auto& r : rows) {
        const shadow_receiver& e = r.earth;
        ASSERT_GT(build_penumbra_grid(e.centre, e.radius, e.pole, e.flattening, moon_centre,
                                      moon_km, sun_centre, sun_km),
                  0)
            << r.name;
        const double peak = grid_peak_fraction();
        EXPECT_GE(peak, r.peak_min) << r.name;
        EXPECT_LE(peak, r.peak_max) << r.name;
        // On the axis the annular fraction is the ratio of the discs' areas.
        if (r.dashed) {
            const vec3d point{au_km + 400000 - earth_km, 0, 0};
            const double c = std::atan(moon_km / (400000 - earth_km)),
                         s = std::atan(sun_km / (au_km + 400000 - earth_km));
            EXPECT_NEAR(shadow_fraction_at(point, moon_centre, moon_km, sun_centre, sun_km),
                        (c / s) * (c / s), 1e-9);
        }
        body_shadow_plan plan;
        ASSERT_TRUE(plan_body_shadow(day_eye, e, moon_centre, moon_km, sun_centre, sun_km,
                                     identity_frame, 0, false, true, plan))
            << r.name;
        EXPECT_EQ(!plan.umbra_border.empty(), r.umbra_lines) << r.name;
        for (const shadow_polyline& line : plan.umbra_border)
            EXPECT_EQ(line.dashed, r.dashed) << r.name;
        ASSERT_FALSE(plan.penumbra_border.empty()) << r.name;
        EXPECT_EQ(plan.centre_shown, r.name != std::string("partial")) << r.name;
    }
}

// On the shadow axis the two centres line up exactly: the cosine of their separation can round
// past 1, and its arc cosine must not become NaN (the sample would then be lost).
TEST(shadow_fraction, on_the_axis_gives_the_total_or_annular_value) {
    int checked = 0;
    for (int i = 1; i <= 400; ++i) {
        // Points along a slanted axis, so that every coordinate rounds.
        const vec3d u = normalize_vec3d({1, 0.37 + i * 1e-4, -0.21});
        const vec3d caster = scale_vec3d(u, au_km * (1 + i * 1e-5));
        const double behind = 300000 + 250.0 * i;
        const vec3d point = add_vec3d(caster, scale_vec3d(u, behind));
        const double c = std::atan(moon_km / behind), s = std::atan(sun_km / length_vec3d(point));
        const double expected = c > s ? 1 : (c / s) * (c / s);
        const double f = shadow_fraction_at(point, caster, moon_km, sun_centre, sun_km);
        ASSERT_TRUE(std::isfinite(f)) << i;
        EXPECT_NEAR(f, expected, 1e-6) << i;
        ++checked;
    }
    EXPECT_EQ(checked, 400);
}

TEST(penumbra_grid, samples_lie_on_the_receiver_facing_the_sun_and_number_the_triangles) {
    const shadow_receiver e = earth_behind_moon(370000, 3000);
    const int triangles = build_penumbra_grid(e.centre, e.radius, e.pole, e.flattening, moon_centre,
                                              moon_km, sun_centre, sun_km);
    ASSERT_GT(triangles, 100);
    const std::span<const shadow_sample> samples = shadow_samples();
    ASSERT_GE(samples.size(), 3u);
    EXPECT_LE(samples.size(), 2012u);
    const shadow_cone_geometry cone =
        shadow_cone(sun_centre, moon_centre, e.centre, e.radius, moon_km, sun_km);
    for (const shadow_sample& s : samples) {
        EXPECT_GT(s.fraction, 0);
        EXPECT_LE(s.fraction, 1);
        // On the flattened surface: the pole component stretched by 1 / (1 - f) gives a sphere.
        vec3d v = subtract_vec3d(s.point, e.centre);
        v.z /= 1 - e.flattening;
        EXPECT_NEAR(length_vec3d(v), earth_km, 1e-6);
        // Facing the penumbra's apex, so that no triangle joins the near and far sides.
        EXPECT_GT(
            dot_vec3d(receiver_normal(e, s.point), subtract_vec3d(cone.penumbra_apex, s.point)), 0);
    }
    for (const delaunay_triple& t : triangulation_triangles()) {
        for (int i : {t.a, t.b, t.c}) {
            ASSERT_GE(i, 0);
            ASSERT_LT(static_cast<std::size_t>(i), samples.size());
        }
        // Neighbouring samples: no triangle spans more than the penumbra.
        EXPECT_LT(length_vec3d(subtract_vec3d(samples[t.a].point, samples[t.b].point)),
                  2 * earth_km);
    }

    // Out of the cone: nothing, and the table is emptied.
    EXPECT_EQ(build_penumbra_grid({au_km + 384000, 50000, 0}, earth_km, {0, 0, 1}, 0.0034,
                                  moon_centre, moon_km, sun_centre, sun_km),
              0);
    EXPECT_TRUE(shadow_samples().empty());
}

TEST(body_shadow_plan, switches_viewer_and_size) {
    const shadow_receiver e = earth_behind_moon(370000);
    const vec3d night_eye{au_km + 370000 + 1e6, 0, 0};
    const double tiny_pixel = 1e-6;
    const struct {
        const char* name;
        vec3d eye;
        double pixel_angle;
        bool shading, borders;
        bool drawn, triangles, lines;
    } rows[] = {
        {"shading alone: no lines", day_eye, tiny_pixel, true, false, true, true, false},
        {"borders alone: no triangles", day_eye, tiny_pixel, false, true, true, false, true},
        {"both", day_eye, tiny_pixel, true, true, true, true, true},
        // From the night side the shadow faces away: drawn without the depth test it would
        // darken the night side through the globe.
        {"from the night side", night_eye, tiny_pixel, true, true, true, false, false},
        {"eye inside the receiver", e.centre, tiny_pixel, true, true, false, false, false},
        {"receiver under a pixel", day_eye, 0.01, true, true, false, false, false},
    };
    body_shadow_plan plan;
    for (const auto& r : rows) {
        EXPECT_EQ(plan_body_shadow(r.eye, e, moon_centre, moon_km, sun_centre, sun_km,
                                   identity_frame, r.pixel_angle, r.shading, r.borders, plan),
                  r.drawn)
            << r.name;
        EXPECT_EQ(!plan.triangles.empty(), r.triangles) << r.name;
        const bool lines =
            !plan.umbra_border.empty() || !plan.penumbra_border.empty() || plan.centre_shown;
        EXPECT_EQ(lines, r.lines) << r.name;
    }

    // The vertices are in the body frame with unit radius, the lines a little above it.
    const mat3d turned = mat3d_rotation_z(0.7);
    ASSERT_TRUE(plan_body_shadow(day_eye, e, moon_centre, moon_km, sun_centre, sun_km, turned,
                                 tiny_pixel, true, true, plan));
    const vec3d axis_point = mat3d_mul_vec3d(turned, {-1, 0, 0});
    EXPECT_NEAR(plan.centre.x, 1.004 * axis_point.x, 1e-6);
    EXPECT_NEAR(plan.centre.y, 1.004 * axis_point.y, 1e-6);
    for (const shadow_vertex& v : plan.triangles) EXPECT_NEAR(length_vec3d(v.position), 1, 0.004);
    for (const shadow_polyline& line : plan.penumbra_border)
        for (const vec3d& p : line.points) EXPECT_NEAR(length_vec3d(p), 1.004, 0.005);
}

// The Earth on the Moon: a caster 3.67 times the receiver draws three times the segments.
// At the Moon's distance the Earth's umbra is 4606 km across the axis; a Moon centred on that
// border is crossed by an arc of 2 asin(1737.4 / 4606) = 44 degrees: 18 of 3 x 50 + 1 points.
TEST(body_shadow_plan, a_caster_larger_than_the_receiver_draws_more_border_segments) {
    const vec3d earth{au_km, 0, 0};
    const shadow_receiver moon{{au_km + 384400, 4606, 0}, moon_km, {0, 0, 1}, 0};
    body_shadow_plan plan;
    ASSERT_TRUE(plan_body_shadow({au_km - 1e5, 0, 0}, moon, earth, earth_km, sun_centre, sun_km,
                                 identity_frame, 0, false, true, plan));
    std::size_t points = 0;
    for (const shadow_polyline& line : plan.umbra_border) {
        EXPECT_FALSE(line.dashed);
        points += line.points.size();
    }
    EXPECT_GE(points, 16u);
    EXPECT_LE(points, 20u);
}

// The Moon magnified 1500 times (magnification row 3) is larger than the Sun.
TEST(body_shadow_plan, a_caster_larger_than_the_sun_gives_a_widening_umbra_without_nan) {
    const double big_moon = moon_km * 1500;
    const shadow_receiver e{{au_km + 384400 * 70, 0, 0}, earth_km * 1500, {0, 0, 1}, 0.0034};
    body_shadow_plan plan;
    ASSERT_TRUE(plan_body_shadow(day_eye, e, moon_centre, big_moon, sun_centre, sun_km,
                                 identity_frame, 0, true, true, plan));
    ASSERT_FALSE(plan.triangles.empty());
    for (const shadow_vertex& v : plan.triangles) {
        EXPECT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.alpha));
        EXPECT_GE(v.alpha, 0);
        EXPECT_LE(v.alpha, 1);
    }
    for (const shadow_polyline& line : plan.umbra_border) {
        EXPECT_FALSE(line.dashed);
        for (const vec3d& p : line.points) EXPECT_TRUE(std::isfinite(p.x + p.y + p.z));
    }
    EXPECT_FALSE(plan.umbra_border.empty());
}

// ---- The program's own eclipses ----

namespace {

double great_circle_km(double lat1, double lon1, double lat2, double lon2) {
    const double r = pi / 180;
    const double c = std::sin(lat1 * r) * std::sin(lat2 * r) +
                     std::cos(lat1 * r) * std::cos(lat2 * r) * std::cos((lon1 - lon2) * r);
    return std::acos(std::clamp(c, -1.0, 1.0)) * 6371.0;
}

struct ground_point {
    bool hit = false;
    double lat = 0, lon = 0;  // geodetic, degrees
};

// Where the shadow axis first meets the Earth, as the program's positions place it.
ground_point shadow_axis_on_earth() {
    const mat3d B = planet_body_frame(2);
    const shadow_receiver earth{planet_position(2),
                                body_radius(2, false) * km_pc(),
                                {B.m[2][0], B.m[2][1], B.m[2][2]},
                                planet_flattening(2)};
    const shadow_cone_geometry cone =
        shadow_cone({}, satellite_position(0), earth.centre, earth.radius,
                    satellite_semi_axes(0, false).x * km_pc(), sun_radius());
    ground_point g;
    double near = 0, far = 0;
    if (!cone.valid || !receiver_intersections(earth, cone.penumbra_apex, cone.u, near, far))
        return g;
    const vec3d x = add_vec3d(cone.penumbra_apex, scale_vec3d(cone.u, near));
    const vec3d body = mat3d_mul_vec3d(B, subtract_vec3d(x, earth.centre));
    const double k = 1 - earth.flattening;
    g.hit = true;
    g.lon = std::atan2(body.y, body.x) * 180 / pi;
    g.lat = std::atan2(body.z, k * k * std::hypot(body.x, body.y)) * 180 / pi;
    return g;
}

class program_eclipses : public fresh_solar_system {
  protected:
    void SetUp() override {
        fresh_solar_system::SetUp();
        // The planetary series of the default data set, when there is one: the Sun's direction
        // from the mean elements alone is off by up to an arcminute, 110 km on the ground.
        const char* dir = std::getenv("CELVAN_DATA_DIR");
        series = dir && read_cf96(std::string(dir) + "/cf96.dat") && cf96_loaded();
    }
    void TearDown() override {
        if (series) {
            // A file that is not a series unloads it for the tests that follow.
            const std::string empty =
                ::testing::TempDir() + "celvan_no_series_" + std::to_string(getpid());
            std::ofstream(empty).put('x');
            read_cf96(empty);
            std::filesystem::remove(empty);
        }
        fresh_solar_system::TearDown();
    }
    // The closest approach of the program's track to a place within +-10 minutes of jd.
    void closest(double jd, double lat, double lon, double& distance_km, double& minutes) {
        distance_km = 1e9;
        for (int s = -600; s <= 600; s += 5) {
            run_update(jd + s / 86400.0, true, true);
            const ground_point g = shadow_axis_on_earth();
            if (!g.hit) continue;
            const double d = great_circle_km(g.lat, g.lon, lat, lon);
            if (d < distance_km) {
                distance_km = d;
                minutes = s / 60.0;
            }
        }
    }
    bool series = false;
};

}  // namespace

// Greatest eclipse (NASA/Espenak): 2017-08-21 18:25:32 UT at 36.97 N, 87.67 W and 2024-04-08
// 18:17:16 UT at 25.29 N, 104.14 W. The clock takes UT for dynamical time, which leaves the
// Moon about 69 s of its motion behind (some 40 km along the track). With the planetary series
// the axis falls within 30 km of both points; the mean elements alone put it 210 km away.
TEST_F(program_eclipses, the_moons_shadow_axis_meets_the_published_points_of_greatest_eclipse) {
    const struct {
        const char* name;
        double jd;
        double lat, lon;
    } rows[] = {
        {"2017-08-21", julian_date_from_calendar(2017, 8, 21, 18, 25, 32), 36.97, -87.67},
        {"2024-04-08", julian_date_from_calendar(2024, 4, 8, 18, 17, 16), 25.29, -104.14},
    };
    const double tolerance_km = series ? 150 : 300;
    for (const auto& r : rows) {
        run_update(r.jd, true, true);
        const ground_point g = shadow_axis_on_earth();
        ASSERT_TRUE(g.hit) << r.name;
        const double offset = great_circle_km(g.lat, g.lon, r.lat, r.lon);
        double nearest = 0, minutes = 0;
        closest(r.jd, r.lat, r.lon, nearest, minutes);
        std::printf(
            "%s%s: axis at %.2f, %.2f, %.0f km from the published point; the track "
            "passes %.0f km from it %+.2f min later\n",
            r.name, series ? "" : " (mean elements)", g.lat, g.lon, offset, nearest, minutes);
        EXPECT_LT(offset, tolerance_km) << r.name;
        EXPECT_LT(nearest, tolerance_km) << r.name;
    }
}

// Greatest eclipse 2022-11-08 10:59:11 UT, umbral magnitude 1.36 (NASA/Espenak): the whole
// Sun is hidden from the Moon's centre, and at 09:15 UT (the umbra touched the Moon's
// limb at 09:09 UT) only partly.
TEST_F(program_eclipses, the_moon_is_inside_the_earths_umbra_on_2022_11_08) {
    const auto fraction_at_moon = [](double jd) {
        run_update(jd, true, true);
        return shadow_fraction_at(satellite_position(0), planet_position(2),
                                  body_radius(2, false) * km_pc(), {}, sun_radius());
    };
    EXPECT_EQ(fraction_at_moon(julian_date_from_calendar(2022, 11, 8, 10, 59, 11)), 1);
    const double before = fraction_at_moon(julian_date_from_calendar(2022, 11, 8, 9, 15, 0));
    EXPECT_LT(before, 1);
    EXPECT_GT(before, 0);
    const shadow_cone_geometry cone = shadow_cone({}, planet_position(2), satellite_position(0),
                                                  satellite_semi_axes(0, false).x * km_pc(),
                                                  body_radius(2, false) * km_pc(), sun_radius());
    EXPECT_EQ(cone.valid, 1);
}

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "foundation/math3d.h"
#include "solar_fixture.h"
#include "solar_system/orientations.h"
#include "solar_system/satellites.h"

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double rad = pi / 180.0;
constexpr double obliquity = 0.40909280422232897;

class orientations : public fresh_solar_system {};

// Equatorial (J2000) unit vector to the scene's ecliptic.
vec3d equatorial_to_scene(const vec3d& q) {
    return {q.x, std::cos(obliquity) * q.y + std::sin(obliquity) * q.z,
            -std::sin(obliquity) * q.y + std::cos(obliquity) * q.z};
}

vec3d scene_to_equatorial(const vec3d& v) {
    return {v.x, std::cos(obliquity) * v.y - std::sin(obliquity) * v.z,
            std::sin(obliquity) * v.y + std::cos(obliquity) * v.z};
}

vec3d radec(double ra, double dec) {
    return {std::cos(dec * rad) * std::cos(ra * rad), std::cos(dec * rad) * std::sin(ra * rad),
            std::sin(dec * rad)};
}

// The IAU rotation elements evaluated by hand from the 2000 report's expressions (Earth,
// Mars, Jupiter System III, the Moon with its E1..E13) at J2000 and at JD 2460310.5.
struct element_row {
    const char* body;
    int planet;  // -1 for the Moon
    double jd, a0, d0, W;
};
const element_row published[] = {
    {"Earth", 2, 2451545.0, 0.0, 90.0, 190.147},
    {"Mars", 3, 2451545.0, 317.68143, 52.8865, 176.630},
    {"Jupiter", 4, 2451545.0, 268.05, 64.49, 284.95},
    {"Moon", -1, 2451545.0, 266.857733, 65.641103, 41.195264},
    {"Earth", 2, 2460310.5, -0.153831, 89.866328, 9.629789},
    {"Mars", 3, 2460310.5, 317.655967, 52.871885, 80.300500},
    {"Jupiter", 4, 2460310.5, 268.047840, 64.490720, 53.885451},
    {"Moon", -1, 2460310.5, 268.505806, 68.027143, 337.064394},
};

TEST(rotation_elements, match_the_published_expressions) {
    for (const element_row& r : published) {
        const rotation_elements e =
            r.planet < 0 ? moon_rotation_elements(r.jd) : planet_rotation_elements(r.planet, r.jd);
        EXPECT_NEAR(angle_difference(e.a0, r.a0), 0.0, 2e-3) << r.body << " " << r.jd;
        EXPECT_NEAR(e.d0, r.d0, 2e-3) << r.body << " " << r.jd;
        // The Earth's W follows Greenwich sidereal time instead (reference_ephemeris_test).
        if (r.planet != 2) {
            EXPECT_NEAR(angle_difference(e.W, r.W), 0.0, 2e-3) << r.body << " " << r.jd;
        }
    }
    const rotation_elements plain = satellite_rotation_elements(20, 2451545.0);
    EXPECT_EQ(plain.a0, 0.0);
    EXPECT_EQ(plain.d0, 90.0);
    EXPECT_EQ(plain.W, 0.0);
}

TEST_F(orientations, body_frame_axes_are_the_pole_and_the_prime_meridian) {
    const double jd = 2460310.5;
    run_update(jd, true);
    for (int i = 0; i < planet_count; ++i) {
        const rotation_elements e = planet_rotation_elements(i, jd);
        const mat3d b = planet_body_frame(i);
        // Built independently: the pole from (a0, d0), the node Q = z_eq x pole, and the prime
        // meridian W along the body's equator from Q.
        const vec3d pole = radec(e.a0, e.d0);
        const vec3d node = normalize_vec3d(cross3(vec3d{0, 0, 1}, pole));
        const vec3d along = cross3(pole, node);
        const vec3d meridian{std::cos(e.W * rad) * node.x + std::sin(e.W * rad) * along.x,
                             std::cos(e.W * rad) * node.y + std::sin(e.W * rad) * along.y,
                             std::cos(e.W * rad) * node.z + std::sin(e.W * rad) * along.z};
        EXPECT_NEAR(angle_deg(frame_row(b, 2), equatorial_to_scene(pole)), 0.0, 1e-9) << i;
        EXPECT_NEAR(angle_deg(frame_row(b, 0), equatorial_to_scene(meridian)), 0.0, 1e-9) << i;
        EXPECT_NEAR(
            angle_deg(frame_row(solar_system.planet_pole_frames[i], 0), equatorial_to_scene(node)),
            0.0, 1e-9);
        EXPECT_NEAR(dot3(cross3(frame_row(b, 0), frame_row(b, 1)), frame_row(b, 2)), 1.0, 1e-12);
    }
}

TEST_F(orientations, earth_prime_meridian_follows_the_earth_rotation_angle) {
    // Earth rotation angle, IAU 2000 (Capitaine et al. 2000): 2 pi (0.7790572732640 +
    // 1.00273781191135448 Du), Du days of UT1 from J2000; the IAU W runs on TDB, about 64 s
    // ahead of UT in these years.
    for (double jd : {2451545.0, 2455197.5, 2460310.5}) {
        run_update(jd, true);
        const double du = jd - 2451545.0;
        const double era = 360.0 * std::fmod(0.7790572732640 + 1.00273781191135448 * du, 1.0);
        const vec3d x = scene_to_equatorial(frame_row(planet_body_frame(2), 0));
        const double ra = std::atan2(x.y, x.x) / rad;
        EXPECT_NEAR(angle_difference(ra, era), 0.0, 0.4) << jd;
    }
}

// Low-precision geocentric Moon, ecliptic of date (Astronomical Almanac, "Low-precision
// formulae for the Moon", about 0.3 degrees), degrees.
vec3d almanac_moon_direction(double jd) {
    const double T = (jd - 2451545.0) / 36525.0;
    auto s = [](double deg) { return std::sin(deg * rad); };
    const double lon = 218.32 + 481267.881 * T + 6.29 * s(135.0 + 477198.87 * T) -
                       1.27 * s(259.3 - 413335.36 * T) + 0.66 * s(235.7 + 890534.22 * T) +
                       0.21 * s(269.9 + 954397.74 * T) - 0.19 * s(357.5 + 35999.05 * T) -
                       0.11 * s(186.5 + 966404.03 * T) - 1.39697 * T;
    const double lat = 5.13 * s(93.3 + 483202.02 * T) + 0.28 * s(228.2 + 960400.89 * T) -
                       0.28 * s(318.3 + 6003.15 * T) - 0.17 * s(217.6 - 407332.21 * T);
    return {std::cos(lat * rad) * std::cos(lon * rad), std::cos(lat * rad) * std::sin(lon * rad),
            std::sin(lat * rad)};
}

TEST_F(orientations, the_moon_turns_its_near_side_to_the_earth) {
    // The mean sub-Earth point is longitude 0, latitude 0; the librations stay under about
    // 8 degrees in longitude and 7 in latitude.
    for (double jd : {2451545.0, 2455000.5, 2458123.25, 2462000.5}) {
        run_update(jd, true);
        const vec3d to_earth = minus(vec3d{}, almanac_moon_direction(jd));
        EXPECT_LT(angle_deg(frame_row(satellite_body_frame(0), 0), to_earth), 11.0) << jd;
        // The Moon's pole stays 1.5 degrees from the ecliptic pole.
        EXPECT_NEAR(angle_deg(frame_row(satellite_body_frame(0), 2), vec3d{0, 0, 1}), 1.54, 0.1);
    }
}

TEST_F(orientations, longitude_and_latitude_round_trip) {
    run_update(2460310.5, true);
    const struct {
        double lat, lon;
    } points[] = {{0, 0}, {35.7, 139.7}, {-33.9, -70.6}, {89.9, 45}, {-60, 180}, {10, -179.5}};
    for (int body : {2, 3, 4}) {
        for (const auto& p : points) {
            double lon, lat;
            body_longitude_latitude(body, body_surface_direction(p.lat, p.lon, body), lon, lat);
            EXPECT_NEAR(lat, p.lat, 1e-9);
            EXPECT_NEAR(angle_difference(lon, p.lon), 0.0, 1e-9);
        }
        double lon, lat;
        const vec3d pole = frame_row(planet_body_frame(body), 2);
        body_longitude_latitude(body, vec3d{pole.x * 5, pole.y * 5, pole.z * 5}, lon, lat);
        EXPECT_NEAR(lat, 90.0, 1e-9);
        body_longitude_latitude(body, frame_row(planet_body_frame(body), 0), lon, lat);
        EXPECT_NEAR(lon, 0.0, 1e-9);
        EXPECT_NEAR(lat, 0.0, 1e-9);
        body_longitude_latitude(body, body_surface_direction(0, 180, body), lon, lat);
        EXPECT_NEAR(lon, 180.0, 1e-9);
    }
}

bool finite(const quatd& q) {
    return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

TEST_F(orientations, surface_frames_look_where_asked_also_at_the_poles) {
    run_update(2460310.5, true);
    const int body = 2;
    const vec3d pole = body_surface_direction(90, 0, body);
    const struct {
        double lat, lon, azimuth, altitude;
    } views[] = {{35, 139, 180, 22.5}, {-20, 10, 90, 0},  {90, 0, 0, 10},
                 {-90, 30, 270, 45},   {90, 75, 180, 90}, {0, 0, 0, -30}};
    for (const auto& v : views) {
        const quatd q = surface_view_frame(v.lat, v.lon, body, v.azimuth, v.altitude);
        ASSERT_TRUE(finite(q)) << v.lat;
        vec3d right, up, forward;
        quatd_to_axes(q, right, up, forward);
        const vec3d vertical = body_surface_direction(v.lat, v.lon, body);
        EXPECT_NEAR(std::asin(std::clamp(dot3(forward, vertical), -1.0, 1.0)) / rad, v.altitude,
                    1e-6)
            << v.lat;
        EXPECT_NEAR(dot3(up, forward), 0.0, 1e-9);
        if (std::fabs(v.lat) < 89 && std::fabs(v.altitude) < 89) {
            // Azimuth from the south: the northward component is -cos(azimuth).
            const vec3d east = normalize_vec3d(cross3(pole, vertical));
            const vec3d north = cross3(vertical, east);
            const double az = std::atan2(dot3(forward, east), -dot3(forward, north)) / rad;
            EXPECT_NEAR(angle_difference(az, v.azimuth), 0.0, 1e-6) << v.lat;
        }
    }
    // Straight up: forward is the vertical and the screen's up is the heading reversed.
    const quatd zenith = surface_view_frame(35, 139, body, 180, 90);
    vec3d right, up, forward;
    quatd_to_axes(zenith, right, up, forward);
    const vec3d vertical = body_surface_direction(35, 139, body);
    EXPECT_NEAR(angle_deg(forward, vertical), 0.0, 1e-6);
    // Azimuth 180 heads north, so the screen's up points south.
    EXPECT_LT(dot3(up, pole), -0.5);
}

TEST_F(orientations, heading_frame_gives_back_its_azimuth) {
    run_update(2460310.5, true);
    for (int body : {2, 3}) {
        for (double lat : {-90.0, -45.0, 0.0, 30.0, 90.0}) {
            for (double azimuth : {0.0, 45.0, 180.0, 300.0}) {
                const quatd q = surface_heading_frame(lat, 20, body, azimuth);
                ASSERT_TRUE(finite(q));
                vec3d right, up, forward;
                quatd_to_axes(q, right, up, forward);
                EXPECT_NEAR(angle_deg(forward, body_surface_direction(lat, 20, body)), 180.0, 1e-6);
                if (std::fabs(lat) < 90) {
                    EXPECT_NEAR(angle_difference(view_azimuth_on_body(body, q), azimuth), 0.0, 1e-6)
                        << lat << " " << azimuth;
                }
            }
        }
    }
}

}  // namespace

namespace {

TEST_F(orientations, gl_matrix_carries_body_axes_to_scene_axes) {
    run_update(2460310.5, true);
    const mat4d m = planet_orientation_gl_matrix(3);
    const mat3d b = planet_body_frame(3);
    // Column-major: the image of body x is the first column, which must be body x in the scene.
    for (int axis = 0; axis < 3; ++axis)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(m.m[4 * axis + k], b.m[axis][k]);
    EXPECT_EQ(m.m[15], 1.0);
}

}  // namespace

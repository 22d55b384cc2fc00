#include "foundation/celestial_frames.h"

#include <gtest/gtest.h>

#include <cmath>

#include "foundation/astro.h"

namespace {

constexpr double deg = 3.14159265358979323846 / 180.0;

vec3d apply(const mat3d& m, const vec3d& v) {
    return {m.m[0][0] * v.x + m.m[0][1] * v.y + m.m[0][2] * v.z,
            m.m[1][0] * v.x + m.m[1][1] * v.y + m.m[1][2] * v.z,
            m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z};
}

vec3d from_lon_lat(double lon_deg, double lat_deg) {
    return {std::cos(lat_deg * deg) * std::cos(lon_deg * deg),
            std::cos(lat_deg * deg) * std::sin(lon_deg * deg), std::sin(lat_deg * deg)};
}

// Longitude 0..360 and latitude of a vector, degrees.
void to_lon_lat(const vec3d& v, double& lon_deg, double& lat_deg) {
    lon_deg = std::atan2(v.y, v.x) / deg;
    if (lon_deg < 0) lon_deg += 360.0;
    lat_deg = std::atan2(v.z, std::hypot(v.x, v.y)) / deg;
}

}  // namespace

TEST(celestial_frames, equatorial_to_ecliptic_tilts_by_the_catalogue_obliquity) {
    const frame_rotations& f = celestial_frames();
    const double eps = 23.43870583 * deg;
    // The celestial pole leans towards ecliptic longitude 90; RA 6h on the equator lies below.
    const vec3d pole = apply(f.eq_to_ecl, {0, 0, 1});
    EXPECT_NEAR(pole.x, 0, 1e-15);
    EXPECT_NEAR(pole.y, std::sin(eps), 1e-12);
    EXPECT_NEAR(pole.z, std::cos(eps), 1e-12);
    const vec3d ra6h = apply(f.eq_to_ecl, {0, 1, 0});
    EXPECT_NEAR(ra6h.z, -std::sin(eps), 1e-12);
    const vec3d equinox = apply(f.eq_to_ecl, {1, 0, 0});
    EXPECT_EQ(equinox.x, 1.0);
}

TEST(celestial_frames, galactic_axes_are_the_matrix_columns) {
    const galactic_axis_vectors& axes = galactic_axes();
    const mat3d m = galactic_axes_to_matrix();
    const vec3f columns[3] = {axes.centre, axes.pole_cross_centre, axes.north_pole};
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(m.m[0][j], static_cast<double>(columns[j].x));
        EXPECT_EQ(m.m[1][j], static_cast<double>(columns[j].y));
        EXPECT_EQ(m.m[2][j], static_cast<double>(columns[j].z));
    }
    // The centre and pole directions, computed here in double from the published coordinates.
    const vec3d centre = from_lon_lat(266.41684, -(29 + 0 / 60.0 + 28.069 / 3600.0));
    const vec3d pole = from_lon_lat(192.85, 27 + 8 / 60.0);
    EXPECT_NEAR(m.m[0][0], centre.x, 1e-6);
    EXPECT_NEAR(m.m[1][0], centre.y, 1e-6);
    EXPECT_NEAR(m.m[2][0], centre.z, 1e-6);
    EXPECT_NEAR(m.m[0][2], pole.x, 1e-6);
    EXPECT_NEAR(m.m[1][2], pole.y, 1e-6);
    EXPECT_NEAR(m.m[2][2], pole.z, 1e-6);
    EXPECT_EQ(&galactic_axes(), &axes);
}

TEST(celestial_frames, known_directions_land_at_their_published_galactic_coordinates) {
    const frame_rotations& f = celestial_frames();
    struct row {
        const char* what;
        double ra_deg, dec_deg;  // equatorial J2000
        double l_deg, b_deg;     // published Galactic coordinates
        double tolerance_deg;
    } rows[] = {
        {"north celestial pole", 0, 90, 122.93, 27.13, 0.1},
        {"vernal equinox", 0, 0, 96.34, -60.19, 0.1},
        {"Galactic centre", 266.41684, -29.0078, 0, 0, 0.06},
        {"north Galactic pole", 192.85, 27.1333, 0, 90, 0.06},
    };
    // The centre is Sgr A* rather than the IAU zero point and the pole is rounded, so the axes
    // are 0.056 degrees from orthogonal and longitudes sit up to 0.08 degrees off the IAU ones.
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        const vec3d scene = apply(f.eq_to_ecl, from_lon_lat(r.ra_deg, r.dec_deg));
        double l = 0, b = 0;
        to_lon_lat(apply(f.scene_to_gal, scene), l, b);
        EXPECT_NEAR(b, r.b_deg, r.tolerance_deg);
        if (std::fabs(r.b_deg) < 89) {
            EXPECT_NEAR(std::remainder(l - r.l_deg, 360.0), 0, r.tolerance_deg);
        }
    }
}

TEST(celestial_frames, galactic_to_scene_is_the_product_and_nearly_orthogonal) {
    const frame_rotations& f = celestial_frames();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double product = 0, self = 0;
            for (int k = 0; k < 3; ++k) {
                product += f.eq_to_ecl.m[i][k] * f.gal_to_eq.m[k][j];
                self += f.gal_to_scene.m[i][k] * f.scene_to_gal.m[k][j];
            }
            EXPECT_NEAR(f.gal_to_scene.m[i][j], product, 1e-15);
            EXPECT_EQ(f.scene_to_gal.m[i][j], f.gal_to_scene.m[j][i]);
            // The published centre and pole are not exactly 90 degrees apart.
            EXPECT_NEAR(self, i == j ? 1.0 : 0.0, 2e-3);
        }
    // The Galactic centre in the scene: ecliptic longitude about 266.85, latitude -5.6.
    double lon = 0, lat = 0;
    to_lon_lat(apply(f.gal_to_scene, {1, 0, 0}), lon, lat);
    EXPECT_NEAR(lon, 266.85, 0.05);
    EXPECT_NEAR(lat, -5.61, 0.05);
}

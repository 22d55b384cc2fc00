// The grids' rotations and the catalogue frames against rotations built here from published
// formulas and constants, and the grid sphere's lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "deep_sky/celestial_grids.h"
#include "foundation/celestial_frames.h"
#include "foundation/math3d.h"
#include "grid_render_view.h"

namespace {

constexpr double deg = 3.14159265358979323846 / 180.0;
constexpr double catalogue_obliquity_deg = 23.43870583;
constexpr double series_obliquity_deg = 23.4392911;

void lon_lat(const vec3d& v, double& lon_deg, double& lat_deg) {
    lon_deg = std::atan2(v.y, v.x) / deg;
    if (lon_deg < 0) lon_deg += 360;
    lat_deg = std::atan2(v.z, std::hypot(v.x, v.y)) / deg;
}

double separation_deg(const vec3d& a, const vec3d& b) {
    return std::atan2(length_vec3d(cross_vec3d(a, b)), dot_vec3d(a, b)) / deg;
}

// Ecliptic to equatorial: Meeus (1998), eq. 13.3 and 13.4 (degrees).
void equatorial_of(const vec3d& ecliptic, double obliquity_deg, double& ra_deg, double& dec_deg) {
    double lon = 0, lat = 0;
    lon_lat(ecliptic, lon, lat);
    const double l = lon * deg, b = lat * deg, e = obliquity_deg * deg;
    ra_deg = std::atan2(std::sin(l) * std::cos(e) - std::tan(b) * std::sin(e), std::cos(l)) / deg;
    if (ra_deg < 0) ra_deg += 360;
    dec_deg = std::asin(std::sin(b) * std::cos(e) + std::cos(b) * std::sin(e) * std::sin(l)) / deg;
}

// Equatorial J2000 to Galactic with the IAU (1958) pole and the longitude of the celestial
// pole in J2000: Blaauw et al. (1960) MNRAS 121, 123; pole RA 192.85948, Dec 27.12825, l of
// the north celestial pole 122.93192 (degrees).
void galactic_of(double ra_deg, double dec_deg, double& l_deg, double& b_deg) {
    const double ap = 192.85948 * deg, dp = 27.12825 * deg, l_ncp = 122.93192;
    const double a = ra_deg * deg, d = dec_deg * deg;
    b_deg =
        std::asin(std::sin(d) * std::sin(dp) + std::cos(d) * std::cos(dp) * std::cos(a - ap)) / deg;
    l_deg = l_ncp -
            std::atan2(std::cos(d) * std::sin(a - ap),
                       std::sin(d) * std::cos(dp) - std::cos(d) * std::sin(dp) * std::cos(a - ap)) /
                deg;
    l_deg = std::fmod(l_deg + 720.0, 360.0);
}

}  // namespace

TEST(grid_frames, catalogue_frames_agree_with_the_iau_galactic_rotation_over_the_sky) {
    const frame_rotations& f = celestial_frames();
    // The frames take Sgr A* as the centre and a rounded pole: up to about 0.08 degrees off
    // the IAU axes, nowhere more.
    double worst = 0;
    for (int ra = 0; ra < 360; ra += 30)
        for (int dec = -90; dec <= 90; dec += 30) {
            double l = 0, b = 0;
            galactic_of(ra, dec, l, b);
            const vec3d scene = mat3d_mul_vec3d(f.eq_to_ecl, unit_direction(ra, dec));
            EXPECT_LT(separation_deg(scene, ecliptic_direction(ra, dec, catalogue_obliquity_deg)),
                      1e-9)
                << "RA " << ra << " Dec " << dec;
            const vec3d galactic = mat3d_mul_vec3d(f.scene_to_gal, scene);
            const double off = separation_deg(galactic, unit_direction(l, b));
            EXPECT_LT(off, 0.1) << "RA " << ra << " Dec " << dec;
            worst = std::max(worst, off);
        }
    EXPECT_GT(worst, 0.01);  // the frames are not the IAU axes themselves
}

TEST(grid_frames, equatorial_grid_tilts_by_the_series_obliquity_not_the_catalogue_one) {
    const mat3d grid = sky_grid_to_scene(sky_grid::equatorial);
    for (int ra = 0; ra < 360; ra += 45)
        for (int dec = -60; dec <= 90; dec += 30) {
            const vec3d scene = mat3d_mul_vec3d(grid, unit_direction(ra, dec));
            EXPECT_LT(separation_deg(scene, ecliptic_direction(ra, dec, series_obliquity_deg)),
                      1e-6)
                << "RA " << ra << " Dec " << dec;
        }
    // Its pole lies 23.439291 degrees from the ecliptic pole, 2.1 arcseconds from the pole the
    // stars are turned with.
    const vec3d pole = mat3d_mul_vec3d(grid, {0, 0, 1});
    EXPECT_NEAR(separation_deg(pole, {0, 0, 1}), equatorial_grid_obliquity_deg, 1e-9);
    const vec3d star_pole = mat3d_mul_vec3d(celestial_frames().eq_to_ecl, {0, 0, 1});
    EXPECT_NEAR(separation_deg(pole, star_pole), 23.439291111111114 - catalogue_obliquity_deg,
                1e-8);
}

TEST(grid_frames, galactic_grid_axes_land_on_their_published_places) {
    const mat3d grid = sky_grid_to_scene(sky_grid::galactic);
    struct row {
        const char* what;
        double grid_l, grid_b;  // on the grid
        double ra, dec;         // the direction the frames are built on (J2000)
        double iau_l, iau_b;    // where the IAU axes put it
    } rows[] = {
        // The meridian labelled 0 passes through the centre; the pole is the grid's pole.
        {"Galactic centre", 0, 0, 266.41684, -29.0078, 359.944, -0.046},
        {"north Galactic pole", 0, 90, 192.85, 27.1333, 0, 90},
        // l = 90 lies in Cygnus, to the left of the centre seen with the pole up.
        {"l = 90", 90, 0, 318.004, 48.330, 90, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        const vec3d scene = mat3d_mul_vec3d(grid, unit_direction(r.grid_l, r.grid_b));
        EXPECT_NEAR(length_vec3d(scene), 1.0, 2e-3);  // the frames' axes are not quite orthogonal
        double ra = 0, dec = 0;
        equatorial_of(normalize_vec3d(scene), catalogue_obliquity_deg, ra, dec);
        EXPECT_LT(separation_deg(unit_direction(ra, dec), unit_direction(r.ra, r.dec)), 0.08);
        double l = 0, b = 0;
        galactic_of(ra, dec, l, b);
        EXPECT_LT(separation_deg(unit_direction(l, b), unit_direction(r.iau_l, r.iau_b)), 0.1);
    }
    // The centre and the pole themselves are exact up to the frames' float axes.
    EXPECT_LT(separation_deg(
                  mat3d_mul_vec3d(grid, {1, 0, 0}),
                  ecliptic_direction(266.41684, -(29 + 28.069 / 3600), catalogue_obliquity_deg)),
              1e-5);
    EXPECT_LT(separation_deg(mat3d_mul_vec3d(grid, {0, 0, 1}),
                             ecliptic_direction(192.85, 27 + 8 / 60.0, catalogue_obliquity_deg)),
              1e-5);
}

TEST(grid_frames, grid_sphere_meridians_run_pole_to_pole_and_parallels_close) {
    const std::vector<grid_segment> segments = grid_sphere_segments();
    ASSERT_EQ(segments.size(), 12u * 90u + 12u * 180u);
    auto near = [](const vec3f& a, const vec3f& b) {
        return std::fabs(a.x - b.x) < 1e-6f && std::fabs(a.y - b.y) < 1e-6f &&
               std::fabs(a.z - b.z) < 1e-6f;
    };
    std::set<int> meridian_longitudes, parallel_polar_angles;
    for (int m = 0; m < 12; ++m) {
        const grid_segment* line = &segments[m * 90];
        EXPECT_TRUE(near(line[0].from, {0, 0, 1})) << "meridian " << m;
        EXPECT_TRUE(near(line[89].to, {0, 0, -1})) << "meridian " << m;
        for (int i = 1; i < 90; ++i) EXPECT_TRUE(near(line[i - 1].to, line[i].from));
        const vec3f mid = line[45].from;  // on the equator
        meridian_longitudes.insert(
            static_cast<int>(std::lround(std::atan2(mid.y, mid.x) / deg + 360)) % 360);
    }
    for (int p = 0; p < 12; ++p) {
        const grid_segment* line = &segments[12 * 90 + p * 180];
        EXPECT_TRUE(near(line[179].to, line[0].from)) << "parallel " << p;
        for (int i = 1; i < 180; ++i) EXPECT_TRUE(near(line[i - 1].to, line[i].from));
        parallel_polar_angles.insert(
            static_cast<int>(std::lround(std::acos(line[0].from.z) / deg)));
    }
    EXPECT_EQ(meridian_longitudes,
              (std::set<int>{0, 30, 60, 90, 120, 150, 180, 210, 240, 270, 300, 330}));
    EXPECT_EQ(parallel_polar_angles,
              (std::set<int>{0, 15, 30, 45, 60, 75, 90, 105, 120, 135, 150, 165}));
}

TEST(grid_frames, line_width_and_radius_by_view) {
    struct row {
        float pixel_angle, width;
    } widths[] = {{0.001f, 2.0f},  {0.004f, 0.5f}, {0.0f, 1.0f},
                  {-0.001f, 1.0f}, {NAN, 1.0f},    {INFINITY, 1.0f}};
    for (const row& r : widths)
        EXPECT_FLOAT_EQ(sky_grid_line_width(r.pixel_angle), r.width) << r.pixel_angle;
    EXPECT_EQ(sky_grid_radius(false, 1234.5), 1234.5);
    EXPECT_EQ(sky_grid_radius(true, 1234.5), 1.00005);
}

// The air's scattering integrals, apart from any drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "solar_system/atmosphere.h"

namespace {

constexpr double ground = 6378140, height = 8000, top = ground + 20 * height, n0 = 2.69e25;

vec3d unit(double x, double y, double z) {
    const double n = std::sqrt(x * x + y * y + z * z);
    return {x / n, y / n, z / n};
}
double dot(const vec3d& a, const vec3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
vec3d at(const vec3d& o, const vec3d& d, double t) {
    return {o.x + t * d.x, o.y + t * d.y, o.z + t * d.z};
}
double radius(const vec3d& p) { return std::sqrt(dot(p, p)); }

// Where the ray leaves the sphere of radius r (or 0 when it never meets it ahead).
double exit_distance(const vec3d& o, const vec3d& d, double r) {
    const double p = dot(o, d), disc = p * p - dot(o, o) + r * r;
    return disc > 0 ? std::max(0.0, std::sqrt(disc) - p) : 0;
}

// Single scattering with e^(-h), 2000 view samples (trapezoid) and 2000 along each Sun path,
// no shadow (the cases below keep every sample in sunlight).
vec3f reference_single(const vec3d& o, const vec3d& d, const vec3d& l, double intensity) {
    const std::array<double, 3>& sigma = rayleigh_cross_section();
    const int n = 2000;
    double t_end = exit_distance(o, d, top);
    const double p = dot(o, d), g = p * p - dot(o, o) + ground * ground;
    if (g > 0 && -p - std::sqrt(g) > 0) t_end = -p - std::sqrt(g);
    // Heights count from 0.9999 of the ground radius, as the program's do.
    const auto rho = [](const vec3d& x) {
        return std::exp(-(radius(x) - 0.9999 * ground) / height);
    };
    const auto column = [&](const vec3d& a, const vec3d& dir, double length) {
        double s = 0;
        for (int k = 0; k <= n; ++k) s += (k == 0 || k == n ? 0.5 : 1) * rho(at(a, dir, length * k / n));
        return s * length / n;
    };
    double sum[3] = {0, 0, 0};
    for (int k = 0; k <= n; ++k) {
        const double t = t_end * k / n;
        const vec3d x = at(o, d, t);
        const double c = column(o, d, t) + column(x, l, exit_distance(x, l, top));
        const double w = (k == 0 || k == n ? 0.5 : 1) * t_end / n * rho(x);
        for (int ch = 0; ch < 3; ++ch) sum[ch] += w * std::exp(-n0 * sigma[ch] * c);
    }
    const double f = intensity * 3 / (16 * std::numbers::pi) * (1 + dot(l, d) * dot(l, d));
    return {static_cast<float>(n0 * sigma[0] * sum[0] * f), static_cast<float>(n0 * sigma[1] * sum[1] * f),
            static_cast<float>(n0 * sigma[2] * sum[2] * f)};
}

struct ray_case {
    const char* name;
    vec3d origin, direction, light;
    double fine_tolerance = 0.03;
};

TEST(single_scattering, follows_an_independent_integration) {
    const ray_case cases[] = {
        {"zenith at noon", {0, 0, ground + 1}, {0, 0, 1}, unit(0.3, 0, 1)},
        {"low sky, Sun high", {0, 0, ground + 1}, unit(1, 0, 0.2), unit(0, 0.5, 1)},
        {"zenith, Sun at 10 degrees", {0, 0, ground + 1}, {0, 0, 1}, unit(1, 0, 0.18)},
        {"limb from space", {0, 0, 3 * ground}, unit(ground + 3 * height, 0, -3 * ground),
         unit(1, 0, 0.3), 0.12},  // its far half has Sun paths of few samples
    };
    for (const ray_case& c : cases) {
        const vec3f want = reference_single(c.origin, c.direction, c.light, 6);
        // With many samples the program's sums converge on the integral (the rational density
        // is within 0.1 % of e^(-h), the rest is the rectangle rule of the columns); its own 14 samples, each over more than a scale height
        // near the ground, stay within a factor of 2.5.
        const vec3f fine = single_scattering_colour(c.direction, 400, ground, top, n0, height, 6,
                                                    c.origin, c.light);
        const vec3f coarse = single_scattering_colour(c.direction, 14, ground, top, n0, height,
                                                      6, c.origin, c.light);
        const float w[3] = {want.x, want.y, want.z}, f[3] = {fine.x, fine.y, fine.z},
                    g[3] = {coarse.x, coarse.y, coarse.z};
        for (int ch = 0; ch < 3; ++ch) {
            EXPECT_NEAR(f[ch], w[ch], c.fine_tolerance * w[ch]) << c.name << ", channel " << ch;
            EXPECT_GT(g[ch], w[ch] / 2.5) << c.name << ", channel " << ch;
            EXPECT_LT(g[ch], w[ch] * 2.5) << c.name << ", channel " << ch;
        }
    }
}

TEST(single_scattering, sky_is_blue_at_noon_and_red_at_sunset) {
    const vec3d eye{0, 0, ground + 1};
    const vec3f noon = sky_scattering_colour({0, 0, float(ground + 1)}, {0, 0, 1}, ground, top,
                                             n0, height, 20, {0.2f, 0, 0.98f});
    EXPECT_GT(noon.z, noon.y);
    EXPECT_GT(noon.y, noon.x);
    const vec3f sunset = single_scattering_colour({0, 0, 1}, 22, ground, top, n0, height, 20,
                                                  eye, {1, 0, 0});
    EXPECT_GT(sunset.x, sunset.z);
    const vec3f towards_sun = single_scattering_colour(unit(1, 0, 0.05), 22, ground, top, n0,
                                                       height, 20, eye, {1, 0, 0});
    EXPECT_GT(towards_sun.x, 2 * towards_sun.z);
}

TEST(single_scattering, ends_at_the_ground_and_in_the_shadow) {
    const vec3d eye{0, 0, 2 * ground};
    // Straight down over the day side: the ray stops at the ground, so adding air below it
    // (a thicker top) above the same ground changes little, and looking past the planet from
    // the night side into its shadow gives black.
    const vec3f down = single_scattering_colour({0, 0, -1}, 14, ground, top, n0, height, 6, eye,
                                                {0, 0, 1});
    EXPECT_GT(down.z, 0);
    const vec3f night = single_scattering_colour({0, 0, -1}, 14, ground, top, n0, height, 6,
                                                 {0, 0, 2 * ground}, {0, 0, -1});
    EXPECT_EQ(night.x + night.y + night.z, 0);
    // A ray that misses the shell is black.
    const vec3f miss = single_scattering_colour({1, 0, 0}, 14, ground, top, n0, height, 6, eye,
                                                {0, 0, 1});
    EXPECT_EQ(miss.z, 0);
}

TEST(shadow_cylinder, lit_parts_of_a_ray) {
    const double u = 1;
    const vec3d l{1, 0, 0};  // the Sun along +x: the shadow runs along -x
    struct shadow_case {
        const char* name;
        vec3d o, d;
        double t_near, t_far;
        int count;
        double a0, b0, a1, b1;
    };
    const shadow_case cases[] = {
        // Starting in the shadow, leaving it at t = 2 (y from -0.5 ... leaves at y = 1).
        {"in shadow, leaves", {-3, -0.5, 0}, {0, 1, 0}, 0, 5, 1, 1.5, 5, 0, 0},
        {"in shadow throughout", {-3, -0.5, 0}, {0, 1, 0}, 0, 1, 0, 0, 0, 0, 0},
        {"in the day-side cylinder", {3, -0.5, 0}, {0, 1, 0}, 0, 5, 1, 0, 5, 0, 0},
        {"crosses the shadow", {-3, -2, 0}, {0, 1, 0}, 0, 5, 2, 0, 1, 3, 5},
        {"enters the shadow and stays", {-3, -2, 0}, {0, 1, 0}, 0, 2, 1, 0, 1, 0, 0},
        {"ends before the shadow", {-3, -2, 0}, {0, 1, 0}, 0, 0.5, 1, 0, 0.5, 0, 0},
        {"passes the day side", {3, -2, 0}, {0, 1, 0}, 0, 5, 1, 0, 5, 0, 0},
        {"misses the cylinder", {-3, 2, 0}, {1, 0, 0}, 0, 5, 1, 0, 5, 0, 0},
    };
    for (const shadow_case& c : cases) {
        const lit_pieces p = lit_parts(c.o, c.d, l, u, c.t_near, c.t_far);
        ASSERT_EQ(p.count, c.count) << c.name;
        if (c.count > 0) {
            EXPECT_NEAR(p.a[0], c.a0, 1e-9) << c.name;
            EXPECT_NEAR(p.b[0], c.b0, 1e-9) << c.name;
        }
        if (c.count > 1) {
            EXPECT_NEAR(p.a[1], c.a1, 1e-9) << c.name;
            EXPECT_NEAR(p.b[1], c.b1, 1e-9) << c.name;
        }
    }
}

// A table of even emission 1 and no extinction: the walk adds up the length of the ray
// between the eye (or where it enters) and where it leaves the shells or meets the ground.
atmosphere_table flat_table() {
    atmosphere_table t;
    t.n = 11;
    t.m = 5;
    t.r_min = 100;
    t.r_max = 200;
    t.density_scale_height = 10;
    t.density_factor = 0;
    t.angle_range = std::numbers::pi * 1.01;
    for (int i = 0; i < t.n; ++i) t.radii.push_back(100 + 10.0 * i);
    t.emission.assign(static_cast<std::size_t>(t.n * t.m), vec3f{1, 1, 1});
    t.loaded = true;
    return t;
}

TEST(atmosphere_colour, walks_the_shells_up_and_down) {
    const atmosphere_table t = flat_table();
    const double chord = 2 * std::sqrt(200.0 * 200 - 150.0 * 150);
    struct walk_case {
        const char* name;
        vec3d o, d;
        double length;
    };
    const walk_case cases[] = {
        {"up from the ground", {0, 0, 100}, {0, 0, 1}, 100},
        {"up from the middle", {0, 0, 155}, {0, 0, 1}, 45},
        {"down to the ground", {0, 0, 155}, {0, 0, -1}, 55},
        {"from outside, down to the ground", {0, 0, 300}, {0, 0, -1}, 100},
        {"from outside, grazing: turns at its lowest point", {-400, 150, 0}, {1, 0, 0}, chord},
        {"from inside, down and turning", {0, 150, 0}, unit(-1, -1e-9, 0), chord / 2},
        {"from outside, away", {0, 0, 300}, {0, 0, 1}, 0},
        {"from outside, missing", {-400, 250, 0}, {1, 0, 0}, 0},
    };
    for (const walk_case& c : cases) {
        const vec3f got = atmosphere_colour(t, c.o, c.d, {0, 0, 1});
        EXPECT_NEAR(got.y, c.length, 1e-6 * (1 + c.length)) << c.name;
    }
    atmosphere_table empty;
    EXPECT_EQ(atmosphere_colour(empty, {0, 0, 150}, {0, 0, 1}, {0, 0, 1}).y, 0);
}

TEST(atmosphere_colour, extinction_dims_the_far_shells) {
    atmosphere_table t = flat_table();
    t.density_factor = 1e26;
    const vec3f got = atmosphere_colour(t, {0, 0, 100}, {0, 0, 1}, {0, 0, 1});
    EXPECT_GT(got.x, 0);
    EXPECT_LT(got.z, got.x);  // blue is scattered away sooner
    EXPECT_LT(got.x, 100);
}

std::vector<std::uint8_t> table_file(std::int32_t n, std::int32_t m, double r0, double r1,
                                     std::size_t records) {
    std::vector<std::uint8_t> b(48 + records * 12, 0);
    std::memcpy(&b[0], &n, 4);
    std::memcpy(&b[4], &m, 4);
    const double header[5] = {r0, r1, 8000, 2.69e25, 1.8};
    std::memcpy(&b[8], header, sizeof header);
    for (std::size_t k = 0; k < records * 3; ++k) {
        const float v = 0.5f;
        std::memcpy(&b[48 + 4 * k], &v, 4);
    }
    return b;
}

TEST(atmosphere_table_file, header_is_checked) {
    atmosphere_table t;
    std::string error;
    ASSERT_TRUE(parse_atmosphere_table(table_file(3, 4, 6.4e6, 6.5e6, 12), t, error)) << error;
    EXPECT_TRUE(t.loaded);
    EXPECT_DOUBLE_EQ(t.radii[1], 6.45e6);
    EXPECT_FLOAT_EQ(t.emission[11].z, 0.5f);
    struct bad_case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    const bad_case bad[] = {
        {"n of 1", table_file(1, 4, 6.4e6, 6.5e6, 4)},
        {"negative m", table_file(3, -4, 6.4e6, 6.5e6, 0)},
        {"one record short", table_file(3, 4, 6.4e6, 6.5e6, 11)},
        {"one record long", table_file(3, 4, 6.4e6, 6.5e6, 13)},
        {"radii that shrink", table_file(3, 4, 6.5e6, 6.4e6, 12)},
        {"huge grid", table_file(1 << 20, 1 << 20, 6.4e6, 6.5e6, 1)},
        {"header cut", std::vector<std::uint8_t>(20, 0)},
    };
    for (const bad_case& c : bad) {
        error.clear();
        EXPECT_FALSE(parse_atmosphere_table(c.bytes, t, error)) << c.name;
        EXPECT_FALSE(t.loaded) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

TEST(atmosphere_table_file, missing_file_leaves_it_unloaded) {
    EXPECT_FALSE(read_atmosphere_table(std::string("/nonexistent/emmap.dat")));
    EXPECT_FALSE(atmosphere_data.loaded);
}

TEST(sky_shell, job_geometry) {
    atmosphere_job job;
    // Inside the solid planet, or too small on the screen: nothing.
    EXPECT_FALSE(prepare_atmosphere_job(1, 0.9, false, ground, height, 6, n0, 6, 1, {0, 0, 1}, job));
    EXPECT_FALSE(prepare_atmosphere_job(1, 500, false, ground, height, 6, n0, 6, 1, {0, 0, 1}, job));
    // Just outside the top (within 0.1 %) counts as inside.
    const double top_eye = 1 + 6 * height / ground;
    ASSERT_TRUE(prepare_atmosphere_job(1, top_eye * 1.0005, false, ground, height, 6, n0, 6, 1,
                                       {0, 0, 1}, job));
    EXPECT_TRUE(job.inside);
    ASSERT_TRUE(prepare_atmosphere_job(1, 3, true, ground, height, 6, n0, 6, 2, {0, 0, 1}, job));
    EXPECT_FALSE(job.inside);
    EXPECT_EQ(job.step, 1);
    EXPECT_DOUBLE_EQ(job.table_eye_distance, job.eye_distance / 2);
    ASSERT_TRUE(prepare_atmosphere_job(1, 30, false, ground, height, 6, n0, 6, 1, {0, 0, 1}, job));
    EXPECT_EQ(job.step, 2);
    ASSERT_TRUE(prepare_atmosphere_job(1, 100, false, ground, height, 6, n0, 6, 1, {0, 0, 1}, job));
    EXPECT_EQ(job.step, 4);
}

TEST(sky_shell, every_thread_count_fills_the_same_grid) {
    atmosphere_job job;
    ASSERT_TRUE(prepare_atmosphere_job(1, 2.5, false, ground, height, 6, n0, 6, 1,
                                       {1, 0, 0}, job));
    static sky_grid one, many;
    EXPECT_EQ(run_sky_workers(job, one, 1), 0);
    EXPECT_EQ(run_sky_workers(job, many, 5), 4);
    for (int p = 0; p < 2; ++p)
        for (int k = 0; k < sky_rows; ++k)
            for (int j = 0; j < sky_columns; ++j)
                for (int c = 0; c < 4; ++c)
                    ASSERT_EQ(one.pass[p][k][j].colour[c], many.pass[p][k][j].colour[c]);
    // The lit limb glows; the shell is dark on the night side.
    float day = 0, night = 0;
    for (int j = 0; j < sky_columns; ++j) {
        const sky_vertex& v = one.pass[0][8][j];
        (v.position.x > 0 ? day : night) += v.colour[2];
    }
    EXPECT_GT(day, 5 * night);
    // Low over the limb where the terminator meets it, the sunlight has crossed the air
    // edgewise: red leads there (column 16 lies along the terminator; the outer pass's
    // first rows pass a few kilometres over the ground).
    const sky_vertex& dusk = one.pass[0][1][16];
    EXPECT_GT(dusk.colour[0], dusk.colour[2]);
    EXPECT_GT(dusk.colour[0], 0.01f);
}

}  // namespace

#pragma once
// The dark-matter halo of the close-up galaxy model (NGC 4486): two-zone NFW point clouds and
// the column density of the glow, without GL.
#include <array>
#include <vector>

#include "foundation/math_types.h"

struct halo_point_set {
    std::vector<vec3d> points;  // parsecs from the galaxy's centre
    vec3f colour;               // largest channel 1
};

// The NFW mass function: mass within x = r / scale is proportional to g(x) - 1.
double nfw_mass_function(double x);

// The two zones of one set (kiloparsecs): inner scale R from the centre to P, outer scale Q
// from P to S.
struct halo_zones {
    double p = 0, q = 0, r = 0, s = 0;
    double inner_mass = 0, outer_mass = 0;  // M1, M2
    double inner_probability = 0;           // p_in
};
halo_zones make_halo_zones(double p, double q, double r, double s);

// Bisection for F(x) = u - (g(x) - c) / m = 0 on [lower, upper]; 0 when F does not change sign
// there or 40 halvings do not reach the tolerance.
double nfw_radius_for_mass(double lower, double upper, double tolerance, double u, double c,
                           double m);

// One point (kiloparsecs), from four uniform draws of the program's stream.
vec3d sample_halo_point(const halo_zones& zones);
// 500 points, times 1000.
void build_halo_points(double p, double q, double r, double s, halo_point_set& set);

// Column density through the glow sphere along o + t d (units of its radius, d a unit vector),
// capped at 100; 0 for a sight line that misses it.
float halo_column_density(const vec3d& origin, const vec3d& direction);

// A right-handed orthonormal frame whose w axis points from the galaxy toward the eye;
// `toward_eye` need not be normalised, and a zero one gives the eye's own axes.
struct billboard_frame {
    vec3d u, v, w;
};
billboard_frame make_billboard_frame(const vec3d& toward_eye);

// The glow mesh of one view: rings 0, sr, 2 sr .. 150 by angles 0, sa .. 40 (vertices in eye
// units, in the billboard frame) with their colours. re: the sphere radius in eye units, de: the
// galaxy's distance.
constexpr int glow_rings = 150, glow_angles = 40;
struct glow_mesh {
    int radial_stride = 1, angular_stride = 1;
    std::vector<vec3f> vertices, colours;  // [ring][angle], (glow_rings+1) x (glow_angles+1)
};
// Strides from the apparent radius ratio a = re / de: n = trunc(0.25 / a).
void glow_strides(double a, int& radial, int& angular);
void build_glow_mesh(double re, double de, const vec3f& glow_colour, glow_mesh& mesh);

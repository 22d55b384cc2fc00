#pragma once
// The Oort cloud: 40000 points in two shells around the Sun, built once from the shared random
// stream so every machine of a show draws the same cloud.
#include <vector>

#include "foundation/math_types.h"

struct oort_radii {
    double inner = 0;   // parsecs
    double middle = 0;  // the cloud's nominal radius for labels and fades
    double outer = 0;
};

constexpr int oort_point_count = 40000;
constexpr int oort_seed = 5;

// 2000, 20000 and 200000 AU in parsecs.
oort_radii default_oort_radii();

// Expected ratio of inner-shell to outer-shell points: 3 (r1/r0 - 1) / (1 - (r1/r2)^3).
double oort_inner_outer_ratio(const oort_radii& radii);

// Seeds the shared stream with oort_seed and draws count points: the inner shell's density falls
// as r^-4 between inner and middle, the outer shell's as r^-6 between middle and outer.
std::vector<vec3f> make_oort_points(const oort_radii& radii, int count);

// Opacity of a point at e = |offset| / view distance: 0 outside [0.01, 1], ramping up to 1 over
// 0.01..0.04.
float oort_point_alpha(double e);

// Whether the cloud is drawn at all at this view distance (pc).
bool oort_cloud_in_range(const oort_radii& radii, double view_distance);

// The cloud built at start-up.
extern oort_radii oort_cloud_radii;
extern std::vector<vec3f> oort_points;

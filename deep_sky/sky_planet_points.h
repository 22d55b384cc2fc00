#pragma once
// The planets of the sky seen from a surface as the eye sees them: a disc smaller than a pixel
// is also drawn as a point of the planet's apparent magnitude, in the stars' own style, so that
// Jupiter and Mars are the bright points they are and not just their labels.
#include <vector>

#include "core/view_targets.h"
#include "deep_sky/star_brightness.h"
#include "deep_sky/star_colours.h"

struct view_state;

struct sky_planet_point {
    int planet = 0;
    double magnitude = 0;
    star_projection projection;  // direction, state, brightness and sprite size as a star's
    float temperature = 0;       // of its colour, from the planet's B-V
};

// The planets whose disc (radius k x equatorial radius / distance) is under one pixel_angle
// across, projected like stars with params; the viewer's own planet is left out.
std::vector<sky_planet_point> sky_planet_points(const star_projection_params& params,
                                                const target_record& target, double k,
                                                double pixel_angle);
// Brightness of a point of apparent magnitude m, on the stars' scale of the sky sphere.
double sky_point_luminosity(double magnitude, double distance_squared);

// In the celestial-sphere pass's frame, after the planets' discs.
void draw_planet_points_in_sky(const view_state& state);

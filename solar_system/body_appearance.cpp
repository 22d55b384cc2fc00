/*
 * Turns distances, radii and settings into the plain numbers that the drawing code feeds to
 * OpenGL, without making a GL call itself. Most functions are pure arithmetic on their arguments.
 * The relief functions share settings.topography_index, which one of them writes and the others
 * read and turn into a scale. Lengths that are divided by are mostly tested as !(x > 0), so a NaN
 * takes the same early way out as zero or a negative value.
 */
#include "solar_system/body_appearance.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/display_settings.h"
#include "foundation/astro.h"
#include "foundation/colour.h"
#include "foundation/math3d.h"
#include "foundation/units.h"
#include "solar_system/orientations.h"
#include "solar_system/planets.h"
#include "solar_system/topography.h"

namespace {

constexpr std::array<float, 5> relief_scales = {1, 2, 5, 10, 20};

}  // namespace

vec3d sun_light_direction(const vec3d& p) {
    const double l = length_vec3d(p);
    if (!(l > 0)) return {};
    return {-p.x / l, -p.y / l, -p.z / l};
}

bool sun_drawn_as_point(double R, double D) {
    return D > 0 && R / D < 0.002;
}

float sun_point_size(double pixel_angle) {
    if (!(pixel_angle > 0)) return 1;
    // A smaller pixel angle gives a larger point: 0.001 gives 5 pixels, 0.0005 gives 10.
    return static_cast<float>(5 / (pixel_angle / 0.001));
}

sun_glow_shape sun_glow(double R, double D, double glare_size) {
    sun_glow_shape s;
    if (!(D > 0)) {
        // At the Sun's centre: full glow of its own size.
        s.drawn = true;
        s.alpha = 1;
        s.radius = glare_size * R;
        return s;
    }
    const double g = 400 / D;
    // The limit 0.02 is reached at D = 20000; at 4000 the alpha is 0.1, and from 400 inwards it
    // stays 1.
    if (!(g > 0.02)) return s;
    s.drawn = true;
    s.alpha = static_cast<float>(std::min(g, 1.0));
    // The second term keeps the glow at least 0.01 radian wide in radius, however small the Sun
    // itself looks.
    s.radius = std::max(glare_size * R, 0.01 * D);
    return s;
}

bool planet_beyond_view(int i, double view_distance) {
    const double reach = planet_semi_major_axis(i) * 500 * parsecs_per_au;
    return reach < view_distance;
}

bool planet_skipped_in_sky(const target_record& target, int planet) {
    return target.target_kind == target_planet && target.b == planet;
}

bool moon_skipped_in_sky(const target_record& target) {
    return target.target_kind == target_satellite && target.a == 0;
}

float night_lights_brightness(bool city_lights, const vec3d& earth, const vec3d& camera,
                              double camera_distance_m, double earth_radius_m) {
    if (city_lights) {
        const vec3d sun_to_earth = normalize_vec3d(earth);
        const vec3d earth_to_camera = normalize_vec3d(subtract_vec3d(camera, earth));
        const double c = dot_vec3d(sun_to_earth, earth_to_camera);
        // Rounding in the two normalised vectors can push the cosine slightly over 1, hence the
        // min.
        return c > 0 ? static_cast<float>(std::min(c, 1.0)) : 0.0f;
    }
    if (!(earth_radius_m > 0)) return 0;
    // Falls linearly with height: 0.3 at the surface, 0.15 at 1.85 radii from the centre, 0 at
    // 2.7.
    const double b = (1 - (camera_distance_m - earth_radius_m) / (1.7 * earth_radius_m)) * 0.3;
    if (!(b > 0)) return 0;
    return static_cast<float>(std::min(b, 1.0));
}

double sky_sun_radius(double camera_distance, const magnification_values& row) {
    if (!(camera_distance > 0)) return 0;
    return sun_radius_km * parsecs_per_km / camera_distance * row[4];
}

double sky_moon_radius(double moon_distance, const magnification_values& row) {
    if (!(moon_distance > 0)) return 0;
    return 1738.092 * parsecs_per_km / moon_distance * row[4] * row[2];
}

float relief_exaggeration_for_index(int index) {
    // The setter stores its index unchecked, so this test is what keeps a bad setting from reading
    // outside the table.
    if (index < 0 || index >= static_cast<int>(relief_scales.size())) return 1;
    return relief_scales[static_cast<std::size_t>(index)];
}

int relief_scale_index() {
    return settings.topography_index.load();
}

void set_relief_scale_index(int index) {
    settings.topography_index.store(index);
    // The index must be stored before these calls, which receive only the planet.
    set_relief_scale_from_setting(planet_earth);
    set_relief_scale_from_setting(planet_mars);
}

float relief_exaggeration() {
    return relief_exaggeration_for_index(relief_scale_index());
}

vec3f glint_display_colour(const vec3f& linear, float specular) {
    vec3f c{linear.x * specular, linear.y * specular, linear.z * specular};
    const float top = std::max({c.x, c.y, c.z});
    // Linear (2, 1, 0.5) has k = 2: the curve sees (1, 0.5, 0.25), and the result is about (2,
    // 1.47, 1.07).
    const float k = top > 1 ? top : 1.0f;
    return {linear_to_srgb(c.x / k) * k, linear_to_srgb(c.y / k) * k, linear_to_srgb(c.z / k) * k};
}

void camera_lon_lat_over_planet(int planet, const vec3d& camera, double& longitude,
                                double& latitude) {
    body_longitude_latitude(planet, subtract_vec3d(camera, planet_position(planet)), longitude,
                            latitude);
}

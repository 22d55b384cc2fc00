/*
 * Works out the geometry and colours of the sky seen from a planet's surface, in a horizon frame
 * whose x axis points south, y east and z to the zenith. The dome grid takes one of two layouts,
 * chosen from the frustum's wider angle: rays through the screen, or rings from zenith to horizon.
 * The functions share no mutable state.
 */
#include "deep_sky/surface_sky.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/colour.h"
#include "foundation/math3d.h"
#include "solar_system/planets.h"

namespace {

constexpr double to_radians = std::numbers::pi / 180.0;
constexpr double to_degrees = 180.0 / std::numbers::pi;

// A positive angle in radians turns z towards x: (0, 0, 1) goes to (sin, 0, cos). The y row and
// column stay as a default mat3d has them, so this relies on that being the identity.
mat3d rotation_y(double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    mat3d m;
    m.m[0][0] = c;
    m.m[0][2] = s;
    m.m[2][0] = -s;
    m.m[2][2] = c;
    return m;
}

vec3d unit_or_zero(const vec3d& v) {
    const double n = length_vec3d(v);
    return n > 0 ? scale_vec3d(v, 1.0 / n) : vec3d{};
}

// Raises z to at least floor and normalises; a zero vector becomes the zenith.
vec3d above_horizon(vec3d d, double floor) {
    d.z = std::max(d.z, floor);
    return unit_or_zero(d);
}

// The ray cast of the screen-following grid: where the eye-space ray r meets the sphere of
// radius 0.95 R, as a direction from the centre in the horizon frame. The eye may lie just
// outside that sphere: the farther hit is the one looked at; a miss gives the zero vector.
vec3d screen_grid_direction(const dome_view& view, const vec3d& eye_ray) {
    const vec3d r = normalize_vec3d(add_vec3d(
        add_vec3d(scale_vec3d(view.axis_x, eye_ray.x), scale_vec3d(view.axis_y, eye_ray.y)),
        scale_vec3d(view.axis_z, eye_ray.z)));
    const vec3d forward = scale_vec3d(view.axis_z, -1);
    const vec3d eye = scale_vec3d(forward, view.eye_offset);
    const double sphere = 0.95 * view.radius;
    const double p = dot_vec3d(eye, r);
    // r has unit length, so the hit distance solves t² + 2pt + |eye|² - sphere² = 0. With radius
    // 100, eye_offset -50 and a ray straight ahead, p is -50, disc 9025 and t 145, which lands 95
    // ahead of the centre.
    const double disc = p * p - (dot_vec3d(eye, eye) - sphere * sphere);
    if (disc < 0) return {};
    const double t = -p + std::sqrt(disc);
    if (!(t > 0)) return {};
    return unit_or_zero(add_vec3d(eye, scale_vec3d(r, t)));
}

}  // namespace

const std::array<compass_label, 8> compass_labels = {{
    {"S", "{ 南 |みなみ}"},
    {"SE", "{南東|なんとう}"},
    {"E", "{東|ひがし}"},
    {"NE", "{北東|ほくとう}"},
    {"N", "{北|きた}"},
    {"NW", "{北西|ほくせい}"},
    {"W", "{西|にし}"},
    {"SW", "{南西|なんせい}"},
}};

std::string_view compass_text(int index, int language) {
    if (index < 0 || index >= static_cast<int>(compass_labels.size())) return {};
    const compass_label& l = compass_labels[static_cast<std::size_t>(index)];
    return language == 2 ? l.english : l.japanese;
}

bool horizontal_grid_target(const target_record& target) {
    return target.target_kind == target_planet || target.target_kind == target_satellite;
}

// Satellites get index 2 as well, although horizontal_grid_target accepts them; so does a planet
// index out of range.
int horizon_frame_planet(const target_record& target) {
    if (target.target_kind != target_planet) return 2;
    return target.b >= 0 && target.b < planet_count ? target.b : 2;
}

// The tilt comes first and is measured from the pole: latitude 90 leaves the zenith on the body's
// z axis, latitude 0 lays it on the equator. The longitude then turns it about that axis.
mat3d horizon_to_body(double longitude, double latitude) {
    return mat3d_mul(mat3d_rotation_z(longitude * to_radians),
                     rotation_y((90.0 - latitude) * to_radians));
}

vec3d sun_direction_in_horizon(const vec3d& planet_position, const mat3d& body_frame,
                               double longitude, double latitude) {
    const vec3d to_sun = scale_vec3d(planet_position, -1);
    const vec3d in_body = mat3d_mul_vec3d(body_frame, to_sun);
    const mat3d body_to_horizon = mat3d_transpose(horizon_to_body(longitude, latitude));
    return unit_or_zero(mat3d_mul_vec3d(body_to_horizon, in_body));
}

sky_air earth_sky_air(double earth_radius_km, double magnification, double intensity,
                      double terrain_height_m) {
    sky_air a;
    a.magnification = magnification;
    a.ground_radius = earth_radius_km * 1000.0;
    a.scale_height = 8000.0 * magnification;
    a.top_radius = a.ground_radius + 20.0 * a.scale_height;
    // Stretching the scale height thins the air by the same factor, so their product stays the
    // same: a magnification of 10 gives 80000 m and 2.69e24.
    a.density = magnification > 0 ? 2.69e25 / magnification : 2.69e25;
    a.intensity = intensity;
    a.observer_radius = a.ground_radius + terrain_height_m;
    return a;
}

bool sky_is_night(const vec3d& sun, const sky_air& air) {
    if (!(air.top_radius > 0)) return true;
    const double depression = std::asin(std::clamp(-sun.z, -1.0, 1.0));
    // One acos is the arc from the observer to where the horizon line leaves the air, the other
    // the arc from there to where grazing sunlight touches the ground. With a ground radius of
    // 6371 km and a top 160 km higher, the limit is about 25.4 degrees.
    const double limit = 2.0 * std::acos(std::clamp(air.ground_radius / air.top_radius, -1.0, 1.0));
    return depression > limit;
}

double longer_side_field_of_view(const view_frustum& f, double fov) {
    const double w = std::fabs((f.right - f.left) / f.near);
    const double h = std::fabs((f.top - f.bottom) / f.near);
    const double shorter = std::min(w, h), longer = std::max(w, h);
    if (!(shorter > 0)) return 180.0;
    // fov belongs to the shorter side. For sides 2 and 1 and a fov of 60, tan 30° doubled is
    // 1.155, which gives about 98.2 degrees.
    return 2.0 * std::atan(std::tan(fov * 0.5 * to_radians) * longer / shorter) * to_degrees;
}

bool dome_follows_screen(const view_frustum& frustum, double fov) {
    return longer_side_field_of_view(frustum, fov) < 90.0 - 1e-6;
}

std::vector<vec3d> sky_dome_directions(const dome_view& view) {
    constexpr int n = dome_grid_size;
    std::vector<vec3d> grid(static_cast<std::size_t>(n * n));
    const view_frustum& f = view.frustum;
    const bool screen = dome_follows_screen(f, view.field_of_view);
    const double w = (f.right - f.left) / f.near;
    const double h = (f.top - f.bottom) / f.near;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            vec3d d;
            if (screen) {
                const vec3d ray{f.left / f.near + (i / 30.0) * w,
                                f.bottom / f.near + (j / 30.0) * h, -1};
                d = above_horizon(screen_grid_direction(view, ray), 1e-5);
            } else {
                // Row 0 repeats the zenith, row 30 is the horizon lifted by the floor, and column
                // 30 meets column 0 to close the ring. The divisor 30 goes with a dome_grid_size
                // of 31.
                const double theta = (i / 30.0) * 90.0 * to_radians;
                const double phi = (j / 30.0) * 360.0 * to_radians;
                d = above_horizon({std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi),
                                   std::cos(theta)},
                                  1e-4);
            }
            grid[static_cast<std::size_t>(i * n + j)] = d;
        }
    return grid;
}

dome_colour dome_vertex_colour(const vec3f& linear) {
    dome_colour c;
    c.r = linear_to_srgb(linear.x);
    c.g = linear_to_srgb(linear.y);
    c.b = linear_to_srgb(linear.z);
    // Alpha follows the encoded channels, not the linear ones: a brightest channel of 0.05 gives
    // 0.7, and from about 0.071 it is 1.
    c.a = std::min(1.0f, 14.0f * std::max({c.r, c.g, c.b}));
    return c;
}

// The plane stays inactive unless the eye is outside the sphere. An offset of -300 with radius 100
// puts the eye behind the centre, so the normal is forward itself.
sky_clip_plane behind_viewer_clip(const vec3d& forward, float radius, float eye_offset) {
    sky_clip_plane c;
    if (!(std::fabs(eye_offset) > radius)) return c;
    // The eye lies along the line of sight at eye_offset from the centre; keep the other side.
    const double s = eye_offset < 0 ? 1.0 : -1.0;
    const vec3d n = normalize_vec3d(forward);
    c.active = true;
    c.plane[0] = s * n.x;
    c.plane[1] = s * n.y;
    c.plane[2] = s * n.z;
    return c;
}

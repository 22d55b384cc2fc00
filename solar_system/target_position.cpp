/*
 * Finds where the current target lies, how large it is drawn and which point on it the view is
 * anchored to. update_target_position picks the position by target kind, stores it as the target
 * point and then calls update_view_anchor, which starts from that stored point. The anchor moves
 * out from the centre by target_radius, plus the relief height for the Earth and Mars. Sizes are
 * worked out in km and multiplied by parsecs_per_km, because points and view distances are in
 * parsecs. Body positions must already be up to date for the simulated time when the target is
 * updated.
 */
#include "solar_system/target_position.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <limits>
#include <cmath>

#include "core/configuration.h"
#include "core/view_camera.h"
#include "foundation/units.h"
#include "platform/trace.h"
#include "solar_system/body_appearance.h"
#include "solar_system/body_shapes.h"
#include "solar_system/minor_planets.h"
#include "solar_system/orientations.h"
#include "solar_system/planets.h"
#include "solar_system/satellites.h"
#include "solar_system/spacecraft.h"
#include "solar_system/topography.h"

namespace {

constexpr double minor_body_radius_km = 2000.0;
constexpr double max_view_distance = 2e13;

bool valid_satellite(int i) {
    return i >= 0 && i < satellite_count;
}

vec3d scaled(const vec3d& v, double s) {
    return {v.x * s, v.y * s, v.z * s};
}
vec3d added(const vec3d& a, const vec3d& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

// The relief height (exaggerated, in parsecs) of the Earth or Mars at a place; 0 elsewhere or
// without its relief.
double relief_height_pc(int planet, double lon, double lat) {
    if ((planet != planet_earth && planet != planet_mars) || !topography_loaded(planet)) return 0;
    const double h = topography_height(planet, lon, lat);
    // Metres times exaggeration, over 1000, gives km: 5000 m at exaggeration 10 counts as 50 km
    // before the change to parsecs.
    return parsecs_per_km * h * topography_of(planet).exaggeration.load() / 1000.0;
}

// The landing height once per change, so that a trace shows what the camera stands on.
void trace_landing_relief(int planet, double h_pc) {
    // The smallest long long is no real key, so the first height is reported too.
    static std::atomic<long long> last{std::numeric_limits<long long>::min()};
    const double metres = h_pc / parsecs_per_km * 1000.0;
    // Height in tenths of a metre, with the planet number in the low 16 values: 123.4 m on planet
    // 3 gives 1234 * 16 + 3 = 19747. Changes lost in the rounding to 0.1 m write no new line.
    const long long key = std::llround(metres * 10) * 16 + planet;
    // The trace test comes first, so the key is not stored while tracing is off and the current
    // height is still reported once it is turned on.
    if (!trace_enabled() || last.exchange(key) == key) return;
    char line[160];
    std::snprintf(line, sizeof line,
                  "landing relief: planet %d at %.2f, %.2f stands %.1f m above the sphere", planet,
                  config.landing_longitude, config.landing_latitude, metres);
    trace_line(line);
}

}  // namespace

double planet_drawn_radius_km(int planet, bool surface) {
    if (planet < 0 || planet >= planet_count) return 0;
    return body_radius(planet, surface);
}

double satellite_radius_km(int i, bool surface) {
    if (!valid_satellite(i)) return 0;
    return satellite_semi_axes(i, surface).x;
}

double target_radius() {
    const target_record& t = current_target_record();
    const bool surface = view_mode == surface_view;
    switch (t.target_kind) {
        case target_sun:
            // The size magnification applies in space view; from a surface the Sun keeps its true
            // radius.
            return sun_radius_km * (surface ? 1.0 : magnification_factor(1)) * parsecs_per_km;
        case target_planet:
            return planet_drawn_radius_km(target_planet_of(t), surface) * parsecs_per_km;
        case target_satellite:
            return satellite_radius_km(t.a, surface) * parsecs_per_km;
        case target_minor_body:
            return surface ? 0 : minor_body_radius_km * parsecs_per_km;
        default:
            return 0;
    }
}

// Uses the space-view radii whatever the current view mode, so the result grows with the
// magnification: a planet drawn at 6000 km gets 30 * 6000 = 180000 km.
double target_viewing_distance(int id) {
    if (id < 0 || id >= target_count) return 0;
    const target_record& t = target_table[static_cast<std::size_t>(id)];
    switch (t.target_kind) {
        case target_free_point:
            return 0;
        case target_sun:
            return 2 * parsecs_per_au * magnification_factor(1);
        case target_planet:
            return 30 * planet_drawn_radius_km(target_planet_of(t), false) * parsecs_per_km;
        case target_satellite:
            return 30 * satellite_radius_km(t.a, false) * parsecs_per_km;
        case target_minor_body:
            return 30 * 1000.0 * parsecs_per_km;
        default:
            return t.viewing_distance;
    }
}

void update_view_anchor() {
    const target_record& t = current_target_record();
    double r = target_radius();
    // Reads the stored target point, so a new point must be set before this runs.
    const vec3d target_point = target_position();
    const bool planet = t.target_kind == target_planet;
    if (view_mode == space_view) {
        if (planet) {
            double lon = 0, lat = 0;
            camera_lon_lat_over_planet(target_planet_of(t), current_camera.position, lon, lat);
            // The relief beneath the camera has to join r before the anchor is placed, or the
            // anchor would lie on the bare sphere.
            r += relief_height_pc(target_planet_of(t), lon, lat);
        }
        // The surface point that faces the camera.
        set_view_anchor(added(target_point, scaled(current_camera.forward, -r)));
    } else if (planet) {
        const double h = relief_height_pc(target_planet_of(t), config.landing_longitude,
                                          config.landing_latitude);
        trace_landing_relief(target_planet_of(t), h);
        r += h;
        // Landed on a planet, the anchor is the landing place itself: the centre plus the local up
        // direction times radius and relief.
        const vec3d up = body_surface_direction(config.landing_latitude, config.landing_longitude,
                                                target_planet_of(t));
        set_view_anchor(added(target_point, scaled(up, r)));
    } else {
        set_view_anchor(target_point);
    }
}

void update_target_position() {
    const target_record& t = current_target_record();
    // Starting from the stored point is what lets a free point stay where it was put.
    vec3d point = target_position();
    switch (t.target_kind) {
        case target_free_point:
            break;
        case target_sun:
            point = {};
            break;
        case target_planet:
            point = planet_position(target_planet_of(t));
            break;
        case target_satellite:
            // A satellite index outside the table falls back to the origin instead of reaching
            // satellite_position.
            point = valid_satellite(t.a) ? satellite_position(t.a) : vec3d{};
            break;
        case target_minor_body:
            // A number missing from the element files finds no row and sits at the origin.
            point = minor_planet_position(find_minor_planet(t.a));
            break;
        case target_star:
            point = star_point(t.b);
            break;
        case target_deep_sky:
            point = deep_sky_point(t.a);
            break;
        case target_spacecraft:
            point = spacecraft_position(t.a);
            break;
        default:
            point = {};
            break;
    }
    set_target_point(point);
    update_view_anchor();
}

bool set_view_distance(double d) {
    if (!std::isfinite(d) || !(d > 0)) return false;
    d = std::min(d, max_view_distance);
    if (current_target_is_planet()) {
        const double r = planet_drawn_radius_km(current_target_planet(), view_mode == surface_view);
        // The floor follows the drawn radius and is applied after the upper limit: a planet drawn
        // at 6000 km allows no less than 3 km.
        d = std::max(d, 0.0005 * r * parsecs_per_km);
    }
    store_view_distance(d);
    return true;
}

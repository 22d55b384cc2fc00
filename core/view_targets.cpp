#include "core/view_targets.h"

#include <atomic>
#include <cmath>
#include <numbers>

#include "core/configuration.h"
#include "core/display_settings.h"
#include "core/view_camera.h"
#include "foundation/math3d.h"
#include "solar_system/body_shapes.h"
#include "solar_system/minor_planets.h"
#include "solar_system/orientations.h"
#include "solar_system/planets.h"
#include "solar_system/satellites.h"
#include "solar_system/spacecraft.h"

namespace {

// IAU 2012 B2 au (149 597 870.7 km) and IAU 2015 B2 parsec (648000/pi au): km per parsec.
constexpr double km_per_parsec = 149597870.7 * 648000.0 / std::numbers::pi;
constexpr double parsecs_per_km = 1.0 / km_per_parsec;
constexpr double parsecs_per_au = 149597870.7 * parsecs_per_km;
constexpr double minor_body_radius_km = 2000.0;
constexpr double spacecraft_distance = 10000.0 * parsecs_per_km;

constexpr target_record row(std::uint8_t kind, int a, int b, int c, double distance) {
    return target_record{kind, a, b, c, distance};
}

vec3d target_point;
vec3d anchor_point;

vec3d deep_sky_points[deep_sky_point_count] = {
    {0, 0, 0},
    // The Sun's distance from the Galactic centre until the start-up rotation sets it.
    {8000, 0, 0},
    {0, 0, 0},
    {520000, 266000, 385000},
    {-16590000, -596000, 4278000},
    {0, 0, 0},
};

std::array<std::atomic<std::uint8_t>, body_flag_group_count> body_flags{};

bool valid_group(int group) {
    return group >= 0 && group < body_flag_group_count;
}

int planet_of(const target_record& t) {
    return (t.b >= 0 && t.b < planet_count) ? t.b : 2;
}

bool valid_satellite(int i) {
    return i >= 0 && i < satellite_count;
}

double satellite_radius_km(int i, bool surface) {
    if (!valid_satellite(i)) return 0;
    return satellite_semi_axes(i, surface).x;
}

vec3d scaled(const vec3d& v, double s) {
    return {v.x * s, v.y * s, v.z * s};
}
vec3d added(const vec3d& a, const vec3d& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

}  // namespace

const std::array<target_record, target_count> target_table = {
    row(target_free_point, 0, 0, 0, 1),
    row(target_sun, 0, 0, 0, 1),
    row(target_planet, 0, 0, 0, 1),
    row(target_planet, 0, 1, 0, 1),
    row(target_planet, 0, 2, 0, 1),
    row(target_planet, 0, 3, 0, 1),
    row(target_planet, 0, 4, 0, 1),
    row(target_planet, 0, 5, 0, 1),
    row(target_planet, 0, 6, 0, 1),
    row(target_planet, 0, 7, 0, 1),
    row(target_planet, 0, 8, 0, 1),
    row(target_minor_body, 136199, 0, 0, 1),
    row(target_minor_body, 90377, 1, 0, 1),
    row(target_satellite, 0, 0, 0, 1),
    row(target_satellite, 3, 1, 0, 1),
    row(target_spacecraft, 0, 0, 0, spacecraft_distance),
    row(target_spacecraft, 1, 0, 0, spacecraft_distance),
    row(target_spacecraft, 2, 0, 0, spacecraft_distance),
    row(target_spacecraft, 3, 0, 0, spacecraft_distance),
    row(target_spacecraft, 4, 0, 0, spacecraft_distance),
    row(target_star, 0, 0, 71683, 0.7),
    row(target_star, 0, 1, 32349, 10),
    row(target_star, 0, 2, 17702, 50),
    row(target_star, 0, 3, 36850, 50),
    row(target_deep_sky, 0, 0, 0, 200),
    row(target_deep_sky, 1, 0, 0, 100000),
    row(target_deep_sky, 2, 0, 0, 262000),
    row(target_deep_sky, 3, 0, 0, 1300000),
    row(target_deep_sky, 4, 0, 0, 21800000),
    row(target_deep_sky, 5, 0, 0, 3800000000.0),
};

vec3d deep_sky_point(int index) {
    if (index < 0 || index >= deep_sky_point_count) return {};
    return deep_sky_points[index];
}

void set_deep_sky_point(int index, const vec3d& position_pc) {
    if (index < 0 || index >= deep_sky_point_count) return;
    deep_sky_points[index] = position_pc;
}

void set_galactic_center_viewpoint(const vec3d& position_pc) {
    set_deep_sky_point(1, position_pc);
}

int current_target_id() {
    return settings.current_target_id.load();
}

bool set_current_target_id(int id) {
    if (id < 0 || id >= target_count) return false;
    // A craft whose trajectory file was missing has no place to follow.
    const target_record& t = target_table[static_cast<std::size_t>(id)];
    if (t.target_kind == target_spacecraft && !spacecraft_has_trajectory(t.a)) return false;
    settings.current_target_id.store(id);
    return true;
}

const target_record& current_target_record() {
    return target_table[static_cast<std::size_t>(current_target_id())];
}

bool current_target_is_planet() {
    return current_target_record().target_kind == target_planet;
}

int current_target_planet() {
    const target_record& t = current_target_record();
    return t.target_kind == target_planet ? planet_of(t) : 2;
}

void set_target_point(const vec3d& p) {
    target_point = p;
    anchor_point = p;
}

vec3d target_position() {
    return target_point;
}

vec3d view_anchor_position() {
    return anchor_point;
}

double planet_drawn_radius_km(int planet, bool surface) {
    if (planet < 0 || planet >= planet_count) return 0;
    return body_radius(planet, surface);
}

double target_radius() {
    const target_record& t = current_target_record();
    const bool surface = view_mode == surface_view;
    switch (t.target_kind) {
        case target_sun:
            return sun_radius_km * (surface ? 1.0 : magnification_factor(1)) * parsecs_per_km;
        case target_planet:
            return planet_drawn_radius_km(planet_of(t), surface) * parsecs_per_km;
        case target_satellite:
            return satellite_radius_km(t.a, surface) * parsecs_per_km;
        case target_minor_body:
            return surface ? 0 : minor_body_radius_km * parsecs_per_km;
        default:
            return 0;
    }
}

double target_viewing_distance(int id) {
    if (id < 0 || id >= target_count) return 0;
    const target_record& t = target_table[static_cast<std::size_t>(id)];
    switch (t.target_kind) {
        case target_free_point:
            return 0;
        case target_sun:
            return 2 * parsecs_per_au * magnification_factor(1);
        case target_planet:
            return 30 * planet_drawn_radius_km(planet_of(t), false) * parsecs_per_km;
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
    const double r = target_radius();
    if (view_mode == space_view) {
        // The surface point that faces the camera.
        anchor_point = added(target_point, scaled(current_camera.forward, -r));
    } else if (t.target_kind == target_planet) {
        const vec3d up =
            body_surface_direction(config.landing_latitude, config.landing_longitude, planet_of(t));
        anchor_point = added(target_point, scaled(up, r));
    } else {
        anchor_point = target_point;
    }
}

void update_target_position() {
    const target_record& t = current_target_record();
    switch (t.target_kind) {
        case target_free_point:
            break;
        case target_sun:
            target_point = {};
            break;
        case target_planet:
            target_point = planet_position(planet_of(t));
            break;
        case target_satellite:
            target_point = valid_satellite(t.a) ? satellite_position(t.a) : vec3d{};
            break;
        case target_minor_body:
            // A number missing from the element files finds no row and sits at the origin.
            target_point = minor_planet_position(find_minor_planet(t.a));
            break;
        case target_deep_sky:
            target_point = deep_sky_point(t.a);
            break;
        case target_spacecraft:
            target_point = spacecraft_position(t.a);
            break;
        default:
            // Stars: the catalogues' lookups are not linked in yet; a missing
            // entry sits at the origin, as the catalogues place one.
            target_point = {};
            break;
    }
    anchor_point = target_point;
    update_view_anchor();
}

int landing_mode() {
    const int mode = settings.landing_mode.load();
    if (mode >= 0) return mode;
    return config.landing_mode == 1 ? 1 : 0;
}

bool body_display_flag_set(int group, int mask) {
    if (!valid_group(group)) return false;
    return (body_flags[static_cast<std::size_t>(group)].load() & mask) != 0;
}

int body_display_flags_value(int group) {
    if (!valid_group(group)) return 0;
    return body_flags[static_cast<std::size_t>(group)].load();
}

void set_body_display_flags_value(int group, int value) {
    if (!valid_group(group)) return;
    body_flags[static_cast<std::size_t>(group)].store(static_cast<std::uint8_t>(value & 0xff));
}

void set_body_display_defaults(bool city_lights) {
    set_body_display_flags_value(0, city_lights ? 0x67 : 0x27);
    for (int g = 1; g < body_flag_group_count; ++g) set_body_display_flags_value(g, 0x0f);
}

void reset_body_display_flags() {
    set_body_display_defaults(config.city_lights);
}

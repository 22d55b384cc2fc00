/*
 * Fills the rows of orbit_line_list with points and tells how visible, how faded and how wide a
 * line should be. The kind in a line's ref selects the source of its points, its switch and its
 * fade, so a new kind needs a case in each of those switches. Rows are added first;
 * rebuild_orbit_lines then fills them for the current date, and update_satellite_orbits refreshes
 * only the satellites' rows.
 */
#include "solar_system/orbit_lines.h"

#include <numbers>

#include "core/view_camera.h"
#include "solar_system/annotations.h"
#include "solar_system/body_shapes.h"
#include "solar_system/labels.h"
#include "solar_system/planets.h"
#include "solar_system/satellites.h"
#include "solar_system/time_hub.h"

std::vector<orbit_line> orbit_line_list;

namespace {

double anomaly_of(int k) {
    // Row 50 gives pi / 2. Row 200 would repeat row 0 and is not generated, since the strip closes
    // on its first point.
    return k * 2 * std::numbers::pi / orbit_point_count;
}

}  // namespace

int add_orbit_line(const orbit_line& line) {
    orbit_line_list.push_back(line);
    // Callers should keep this row and not a reference, because a later push_back can move the
    // lines in memory.
    return static_cast<int>(orbit_line_list.size()) - 1;
}

void build_planet_orbit_points(orbit_line& line) {
    // Clearing before the test leaves a line with an unsuitable ref empty instead of showing old
    // points.
    line.points.clear();
    const int i = line.ref.index;
    if (line.ref.kind != object_planet || i < 0 || i >= planet_count) return;
    line.points.reserve(orbit_point_count);
    for (int k = 0; k < orbit_point_count; ++k)
        line.points.push_back(planet_orbit_point(i, static_cast<float>(anomaly_of(k))));
}

void build_satellite_orbit_points(orbit_line& line, double jd) {
    const int i = line.ref.index;
    if (line.ref.kind != object_satellite || i < 0 || i >= satellite_count) {
        line.points.clear();
        return;
    }
    // Resizing and overwriting reuses the line's storage on repeated refreshes.
    line.points.resize(orbit_point_count);
    for (int k = 0; k < orbit_point_count; ++k)
        line.points[static_cast<std::size_t>(k)] = satellite_orbit_point(i, anomaly_of(k), jd);
}

void update_satellite_orbits(double jd) {
    for (orbit_line& line : orbit_line_list)
        if (line.ref.kind == object_satellite) build_satellite_orbit_points(line, jd);
}

void rebuild_orbit_lines() {
    const double jd = current_julian_date();
    for (orbit_line& line : orbit_line_list) {
        switch (line.ref.kind) {
            case object_planet:
                build_planet_orbit_points(line);
                break;
            case object_satellite:
                build_satellite_orbit_points(line, jd);
                break;
            case object_minor_planet:
                // The hook can be unset, and the line then keeps the points it has.
                if (minor_planet_queries.build_orbit_points)
                    minor_planet_queries.build_orbit_points(line);
                break;
            case object_distance_circle:
                build_circle_points(line);
                break;
            default:
                break;
        }
    }
}

bool orbit_visible(const object_ref& ref) {
    switch (ref.kind) {
        case object_planet:
        case object_satellite:
        case object_minor_planet:
        case object_distance_circle:
            return annotation_switch_on(ref, body_flag_orbit);
        // Kinds without an orbit switch of their own count as switched on.
        default:
            return true;
    }
}

float orbit_alpha(const object_ref& ref, const view_state& view) {
    const vec3d& camera = view.effective_camera.position;
    switch (ref.kind) {
        case object_planet:
            return planet_orbit_alpha(ref.index, camera, view.view_distance);
        case object_satellite:
            return satellite_orbit_alpha(ref.index, camera, view.view_distance);
        case object_minor_planet:
            // With no hook set, a minor planet's orbit is drawn at full strength.
            return minor_planet_queries.orbit_alpha
                       ? minor_planet_queries.orbit_alpha(ref.index, view)
                       : 1.0f;
        case object_distance_circle:
            return distance_circle_alpha(ref.index, view);
        default:
            return 1;
    }
}

float line_width_for(float width, float pixel_angle) {
    // The negated test also catches a NaN angle and avoids dividing by zero.
    if (!(pixel_angle > 0)) return width;
    // A factor of 2 gives 4 pixels at a pixel angle of 0.0005 and 1 pixel at 0.002.
    return width / (pixel_angle / 0.001f);
}

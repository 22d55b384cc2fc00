/*
 * Fills the shared object and orbit line lists at start-up and computes the geometry of the
 * distance circles and the scale grid. For the Sun, planets, satellites and circles, the object
 * goes into object_list first and its label entry follows, holding the index that create_label
 * returned. Orbit lines go in without points. For the circles, build_circle_points supplies them
 * later from the row number in the line's reference. Lengths leave this code in parsecs, whatever
 * unit they start in. The fades and the choice of squares depend on the view distance passed in,
 * so they can be called every frame.
 */
#include "solar_system/annotations.h"

#include <array>
#include <cmath>
#include <numbers>

#include "core/configuration.h"
#include "core/view_aids.h"
#include "core/view_camera.h"
#include "foundation/astro.h"
#include "foundation/celestial_frames.h"
#include "foundation/math3d.h"
#include "foundation/units.h"
#include "solar_system/body_shapes.h"
#include "solar_system/labels.h"
#include "solar_system/orbit_lines.h"
#include "solar_system/planets.h"
#include "solar_system/satellites.h"
#include "solar_system/scene_objects.h"

namespace {

// Reads the global view mode at the moment of the call. The label offsets below use it once, at
// creation, and keep the radius that applied then.
bool surface_view_now() {
    return view_mode == surface_view;
}

enum circle_unit { unit_au, unit_light_year };

struct circle_row {
    double length;
    circle_unit unit;
    const char* english;
    const char* japanese;
    int plane;
    float caption_angle;
};

// The position in this table is the row number that object references and orbit lines carry, so
// inserting a row renumbers the circles after it. The array size is fixed by
// distance_circle_count. With too few rows the rest would be zero-filled, with null texts and
// length 0.
const std::array<circle_row, distance_circle_count> circle_rows = {{
    {1, unit_au, "1AU", "1{天文単位|てんもんたんい}", plane_ecliptic, 230},
    {10, unit_au, "10AU", "10{天文単位|てんもんたんい}", plane_ecliptic, 45},
    {100, unit_au, "100AU", "100{天文単位|てんもんたんい}", plane_ecliptic, 45},
    {1000, unit_au, "1 thousand AU", "1000{天文単位|てんもんたんい}", plane_ecliptic, 45},
    {10000, unit_au, "10 thousand AU", "1{万|まん}{天文単位|てんもんたんい}", plane_ecliptic, 45},
    {1, unit_light_year, "1 l.y.", "1{光年|こうねん}", plane_galactic, 45},
    {3, unit_light_year, "3 l.y.", "3{光年|こうねん}", plane_galactic, 45},
    {10, unit_light_year, "10 l.y.", "10{光年|こうねん}", plane_galactic, 45},
    {30, unit_light_year, "30 l.y.", "30{光年|こうねん}", plane_galactic, 45},
    {100, unit_light_year, "100 l.y.", "100{光年|こうねん}", plane_galactic, 45},
    {300, unit_light_year, "300 l.y.", "300{光年|こうねん}", plane_galactic, 45},
    {1000, unit_light_year, "1 thousand l.y.", "1000{光年|こうねん}", plane_galactic, 45},
    {3000, unit_light_year, "3 thousand l.y.", "3000{光年|こうねん}", plane_galactic, 45},
    {1e4, unit_light_year, "10 thousand l.y.", "1{万|まん}{光年|こうねん}", plane_galactic, 45},
    {1e5, unit_light_year, "100 thousand l.y.", "10{万|まん}{光年|こうねん}", plane_galactic, 45},
    {1e6, unit_light_year, "1 million l.y.", "100{万|まん}{光年|こうねん}", plane_galactic, 45},
    {1e7, unit_light_year, "10 million l.y.", "1000{万|まん}{光年|こうねん}", plane_galactic, 45},
    {1e8, unit_light_year, "100 million l.y.", "1{億|おく}{光年|こうねん}", plane_galactic, 45},
    {1e9, unit_light_year, "1 billion l.y.", "10{億|おく}{光年|こうねん}", plane_galactic, 45},
    {1e10, unit_light_year, "10 billion l.y.", "100{億|おく}{光年|こうねん}", plane_galactic, 45},
    {1.37e10, unit_light_year, "13.7 billion l.y.", "137{億|おく}{光年|こうねん}", plane_galactic,
     300},
}};

// A point of the circle's own plane, turned into the scene frame.
vec3d on_circle_plane(const distance_circle& c, double angle_radians) {
    const vec3d p{c.radius * std::cos(angle_radians), c.radius * std::sin(angle_radians), 0};
    // The ecliptic is the scene's own xy plane, so those points need no rotation.
    if (c.plane != plane_galactic) return p;
    return mat3d_mul_vec3d(celestial_frames().gal_to_scene, p);
}

}  // namespace

void create_sun_label() {
    const object_ref sun{object_sun, 0, 0};
    object_list.push_back(sun);
    // The offset is 1.4 radii from the centre, so the text starts 0.4 radii outside the surface.
    // It is computed in double and narrowed at the end.
    const float offset = static_cast<float>(1.4 * sun_radius_km * parsecs_per_km);
    const int label = create_label("Sun", "{太陽|たいよう}", sun, color_name_special_object, 1,
                                   config.special_object_name_size, offset);
    object_list.push_back({object_label, label, 0.1f});
}

// The offsets take the magnification of the moment; it is row 0 (all ones) while loading, so
// the magnification that draw_label applies is the only one that shows.
void create_planet_labels() {
    for (int i = 0; i < planet_count; ++i) {
        const object_ref planet{object_planet, i, 0};
        object_list.push_back(planet);
        // Index 8 gets the dwarf planet colour and text size. create_planet_orbits makes the same
        // test, so a change in the planets' order must reach both places.
        const bool pluto = i == 8;
        const body_name name = planet_name(i);
        const float offset =
            static_cast<float>(1.4 * body_radius(i, surface_view_now()) * parsecs_per_km);
        const int label =
            create_label(name.english, name.japanese, planet,
                         pluto ? color_name_dwarf_planet : color_name_object, 1,
                         pluto ? config.dwarf_planet_name_size : config.object_name_size, offset);
        object_list.push_back({object_label, label, 0});
    }
}

void create_satellite_labels() {
    for (int i = 0; i < satellite_count; ++i) {
        const object_ref satellite{object_satellite, i, 0};
        object_list.push_back(satellite);
        const body_name name = satellite_name(i);
        // The x semi-axis stands for the whole body here, even when the other axes differ.
        const double semi_axis_km = satellite_semi_axes(i, surface_view_now()).x;
        const float offset = static_cast<float>(1.4 * semi_axis_km * parsecs_per_km);
        const int label = create_label(name.english, name.japanese, satellite, color_name_satellite,
                                       1, config.satellite_name_size, offset);
        object_list.push_back({object_label, label, 0});
    }
}

// The line carries just its reference, colour and width. As long as its points are empty,
// draw_orbit_line skips it.
void create_planet_orbits() {
    for (int i = 0; i < planet_count; ++i) {
        orbit_line line;
        line.ref = {object_planet, i, 0};
        line.colour = i == 8 ? color_orbit_dwarf_planet : color_orbit_planet;
        line.width = config.orbit_width;
        add_orbit_line(line);
    }
}

void create_satellite_orbits() {
    for (int i = 0; i < satellite_count; ++i) {
        orbit_line line;
        line.ref = {object_satellite, i, 0};
        line.colour = color_orbit_satellite;
        line.width = config.orbit_width;
        add_orbit_line(line);
    }
}

// Converts the row's length to parsecs: row 0 gives parsecs_per_au, about 4.85e-6, and row 5, one
// light year, gives 1 / 3.26, about 0.307. Callers can pass an unchecked row, because the default
// circle has radius 0 and empty texts rather than null ones.
distance_circle distance_circle_row(int row) {
    if (row < 0 || row >= distance_circle_count) return {};
    const circle_row& r = circle_rows[static_cast<std::size_t>(row)];
    const double unit = r.unit == unit_au ? parsecs_per_au : 1.0 / light_years_per_parsec;
    return {r.length * unit, r.english, r.japanese, r.plane, r.caption_angle};
}

vec3d distance_circle_position(int row) {
    const distance_circle c = distance_circle_row(row);
    return on_circle_plane(c, c.caption_angle * std::numbers::pi / 180.0);
}

void build_circle_points(orbit_line& line) {
    // Clearing before the range check means a bad row leaves the line empty instead of keeping old
    // points. The kind of the reference is not tested, so the caller must pass a circle's line.
    line.points.clear();
    if (line.ref.index < 0 || line.ref.index >= distance_circle_count) return;
    const distance_circle c = distance_circle_row(line.ref.index);
    line.points.reserve(orbit_point_count);
    // With 200 points the step is 1.8 degrees and the last point lies at 358.2. The start is not
    // repeated, because draw_orbit_line closes the loop.
    for (int i = 0; i < orbit_point_count; ++i)
        line.points.push_back(on_circle_plane(c, 2 * std::numbers::pi * i / orbit_point_count));
}

// Both fades scale with the circle's own radius, so neighbouring circles take over from one
// another. At a view distance of 50 AU the 10 AU circle is at 5 radii and full, while the 1 AU
// circle is at 50 radii and fading towards its end at 70.
float distance_circle_alpha(int row, double L) {
    const double r = distance_circle_row(row).radius;
    // Written as a negated test so that NaN is rejected together with the radius 0 of an invalid
    // row.
    if (!(r > 0)) return 0;
    return fade_above_ratio(L, r) * fade_below_ratio(L, 70 * r);
}

float distance_circle_alpha(int row, const view_state& view) {
    return distance_circle_alpha(row, view.view_distance);
}

void create_distance_circles() {
    for (int i = 0; i < distance_circle_count; ++i) {
        const object_ref circle{object_distance_circle, i, 0};
        object_list.push_back(circle);
        const distance_circle c = distance_circle_row(i);
        // The offset is 0 because the caption sits on the line itself, with no body to clear.
        const int label = create_label(c.english, c.japanese, circle, color_scale_text, 1,
                                       config.scale_text_size, 0);
        object_list.push_back({object_label, label, 0});
        orbit_line line;
        line.ref = circle;
        line.colour = color_scale;
        line.width = config.scale_width;
        add_orbit_line(line);
    }
}

// Judges each square by the ratio of its side to D. At D equal to 1000 m the 100 m square has
// ratio 0.1, inside the range 0.01 to 5. Visible squares are packed at the front of out, so a slot
// number is not the exponent, which is why the exponent is stored. Slots from the returned count
// on are left untouched.
int scale_grid_squares(double D, scale_square out[scale_grid_square_count]) {
    int used = 0;
    // Also rejects NaN, and keeps the division by D below away from zero.
    if (!(D > 0)) return 0;
    const double pc_m = km_per_parsec * 1000.0;
    for (int i = 0; i < scale_grid_square_count; ++i) {
        const double side = std::pow(10.0, i) / pc_m;
        const float v = label_alpha_in_range(0.01, 5, side / D, 2);
        if (v > 0) out[used++] = {i, side, v};
    }
    return used;
}

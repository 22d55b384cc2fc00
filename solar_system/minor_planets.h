#pragma once
// Numbered minor planets and trans-Neptunian objects: the element files "mp.dat" and "TNO.dat",
// the names and flags of "small_objects_name.dat", their labels and orbit lines, and their
// positions at the current date.
#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <vector>

#include "foundation/math_types.h"
#include "solar_system/minor_planet_format.h"
#include "solar_system/planets.h"
#include "solar_system/scene_objects.h"

enum minor_planet_kind : int { minor_planet_asteroid = 0, minor_planet_trans_neptunian = 1 };

struct minor_planet {
    int kind = minor_planet_asteroid;
    int number = 0;
    int label = -1;       // row of its label, -1 when unnamed
    int large_body = -1;  // row of large_body_shapes, -1 for all others
    std::uint8_t dwarf = 0;
    std::uint8_t major = 0;  // shown when only the selected objects are
    keplerian_orbit orbit;   // AU, degrees; the position lives in minor_planet_orbits
};

// File order: every record of "mp.dat", then every record of "TNO.dat".
extern std::vector<minor_planet> minor_planet_table;
// Catalogue number -> table row; a number seen before keeps its first row.
extern std::map<int, int> minor_planet_numbers;
// The table's orbits as flat arrays, row for row, with the positions of the last solved date.
struct minor_planet_orbit_arrays;
extern minor_planet_orbit_arrays minor_planet_orbits;

// The large trans-Neptunian bodies drawn as lit ellipsoids.
struct large_body_shape {
    int number = 0;
    double radius_x_km = 0, radius_y_km = 0, radius_z_km = 0;
    double b_minus_v = 0;
};
extern const std::array<large_body_shape, 7> large_body_shapes;

// The orbit of one element record; false, with nothing made, when its elements describe no
// orbit (mean motion not positive, eccentricity negative, or numbers that are not finite).
bool minor_planet_orbit_from_elements(const minor_planet_elements& elements,
                                      keplerian_orbit& orbit);

// Appends the whole records of one element file (kind 0 "mp.dat", 1 "TNO.dat"); an incomplete
// record at the end and records without an orbit are left out. After the first asteroid file the
// asteroid belt's marker and label join the object list; after each file the large bodies find
// their rows. The first call also hands the labels and orbit lines the table's queries. False on
// a read error.
bool read_minor_planets(std::FILE* file, int kind);
// The loader's two steps.
bool read_minor_planets(std::FILE* file);            // "mp.dat"
bool read_trans_neptunian_objects(std::FILE* file);  // "TNO.dat"
// Empties the table and the number map, so that the next asteroid file makes the belt again. The
// labels, orbit lines and object-list entries already made stay: those lists never shrink.
void clear_minor_planets();

// Flags and labels from the names file (opened in text mode); each label joins the object list.
// A number named twice keeps its first line. False on a read error.
bool read_small_object_names(std::FILE* file);
// One orbit line per named object, its points empty until rebuild_orbit_lines.
void create_minor_planet_orbits();
// The large bodies found in the table into the object list.
void register_large_bodies();

int find_minor_planet(int number);  // the row, or -1
// Current position in parsecs; the origin for a row out of range.
vec3d minor_planet_position(int row);
struct orbit_line;
// 200 points of the orbit of the line's row, parsecs; empty for a line that names no row.
void build_minor_planet_orbit_points(orbit_line& line);
bool is_trans_neptunian(int row);
bool is_major(int row);
// Zeros for a row without a large-body shape.
void large_body_radii(int row, double& x_km, double& y_km, double& z_km);

// Moves every minor body to its position at jd; called by the time hub.
void update_minor_planet_positions(double jd);

struct view_state;
// Fades of a row's label and orbit line: both shrink with the orbit's apparent size; away from
// the target they wait until the view is past 3 AU (asteroids) or 60 AU (trans-Neptunian), and
// the target's own orbit line waits for 1 million km. 0 for a row out of range.
float minor_planet_label_alpha(int row, const view_state& view);
float minor_planet_orbit_alpha(int row, const view_state& view);


// Drawing (a current GL context). Every shown body as a phase-shaded point in the near layer, in
// one vertex array.
void draw_minor_planet_points(const view_state& state);
// A large trans-Neptunian body as its lit ellipsoid at position (relative to the camera), f the
// far layer's size factor; nothing for a row without a shape or when smaller than a pixel.
void draw_large_body(int row, const view_state& state, const vec3d& position, double f);
// Its colour (from the B-V index) as material and the unit sphere, lit by light 0.
void draw_large_body_sphere(int row);
// The same by row of large_body_shapes (a body the catalogue lacks); nothing out of range.
void draw_large_body_shape_sphere(int shape);
// The sphere's colour: the black body of 7300 / (B-V + 0.73) kelvin in sRGB.
vec3f large_body_colour(double b_minus_v);

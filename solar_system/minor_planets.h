#pragma once
// Numbered minor planets and trans-Neptunian objects: the element files "mp.dat" and "TNO.dat",
// the names and flags of "small_objects_name.dat", their labels and orbit lines, and their
// positions at the current date.
#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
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
    keplerian_orbit orbit;   // AU, degrees; position in AU
};

// File order: every record of "mp.dat", then every record of "TNO.dat".
extern std::vector<minor_planet> minor_planet_table;
// Catalogue number -> table row; a number seen before keeps its first row.
extern std::map<int, int> minor_planet_numbers;

// The large trans-Neptunian bodies drawn as lit ellipsoids.
struct large_body_shape {
    int number = 0;
    double radius_x_km = 0, radius_y_km = 0, radius_z_km = 0;
    double b_minus_v = 0;
};
extern const std::array<large_body_shape, 7> large_body_shapes;

// A label the minor-planet readers make, with the fields of the solar system's label records.
// Kept here until those records take them: label rows index minor_planet_labels.
struct minor_planet_label {
    object_ref ref;
    int colour = 0;  // [Color] row
    float alpha = 1;
    float size = 1;     // [Color] name-size factor
    double offset = 0;  // parsecs from the anchor
    std::string english;
    std::string japanese;  // may carry ruby markup
};
extern std::vector<minor_planet_label> minor_planet_labels;

// The orbit line of a named object (its points: build_minor_planet_orbit_points).
struct minor_planet_orbit_line {
    object_ref ref;
    int colour = 0;
    float width = 1;
};
extern std::vector<minor_planet_orbit_line> minor_planet_orbit_lines;

// The asteroid belt: its marker at (2.5 AU, 0, 0) in parsecs anchors its label.
vec3d asteroid_belt_marker_position();
extern int asteroid_belt_label;  // row in minor_planet_labels, -1 before "mp.dat" is read

// The orbit of one element record; false, with nothing made, when its elements describe no
// orbit (mean motion not positive, eccentricity negative, or numbers that are not finite).
bool minor_planet_orbit_from_elements(const minor_planet_elements& elements,
                                      keplerian_orbit& orbit);

// Appends the whole records of one element file (kind 0 "mp.dat", 1 "TNO.dat"); an incomplete
// record at the end and records without an orbit are left out. After "mp.dat" the asteroid
// belt's label is made; after each file the large bodies find their rows. False on a read error.
bool read_minor_planets(std::FILE* file, int kind);
// The loader's two steps.
bool read_minor_planets(std::FILE* file);            // "mp.dat"
bool read_trans_neptunian_objects(std::FILE* file);  // "TNO.dat"
// Empties the table, the number map, the labels and the orbit lines.
void clear_minor_planets();

// Flags and labels from the names file (opened in text mode). False on a read error.
bool read_small_object_names(std::FILE* file);
// One orbit line per named object.
void create_minor_planet_orbits();
// The large bodies found in the table into the object list.
void register_large_bodies();

int find_minor_planet(int number);  // the row, or -1
// Current position in parsecs; the origin for a row out of range.
vec3d minor_planet_position(int row);
// 200 points of the row's orbit, parsecs.
void build_minor_planet_orbit_points(int row, std::vector<vec3d>& points);
bool is_trans_neptunian(int row);
bool is_major(int row);
// Zeros for a row without a large-body shape.
void large_body_radii(int row, double& x_km, double& y_km, double& z_km);

// Moves every minor body to its position at jd; called by the time hub.
void update_minor_planet_positions(double jd);

struct view_state;
// Drawn in the frame; empty until that work comes.
void draw_minor_planet_points(const view_state& state);

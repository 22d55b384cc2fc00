#pragma once
// The Hipparcos star table built from "hip.dat", the proper names of "star_names_HIP.dat", the
// planet hosts of "exoplanets_list.dat", and the label texts of every star.
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "deep_sky/star_catalogue_format.h"
#include "foundation/math_types.h"

struct star_record {
    vec3d position;        // parsecs, scene (ecliptic) frame, Sun at the origin
    float luminosity = 0;  // 10^(-0.4 M), M the absolute visual magnitude
    std::int32_t hip = 0;
    std::uint8_t multiple = 0;     // non-zero for a multiple star
    float brightness = 0;          // per frame
    float sprite_size = 0;         // per frame
    float temperature = 0;         // kelvin, 7300 / (B-V + 0.73)
    std::int32_t name_index = -1;  // into star_names; -1 none
    std::uint8_t constellation = 255;
    std::uint8_t bayer_letter = 255;
    std::uint8_t bayer_number = 255;
    std::int16_t flamsteed = -1;
    char component = ' ';
    vec3d direction;               // per frame: offset from the camera (pulled in) or unit vector
    float distance_squared = 0;    // per frame
    std::uint8_t point_state = 0;  // per frame: 0 hidden, 1 near layer, 2 far layer
};

struct star_name_entry {
    std::int32_t hip = 0;
    char mark = ' ';  // '*': shown also with selected names only
    std::string name_en;
    std::string name_ja;
};

// The label texts of every star, by table position. A rebuild makes a new set and publishes it
// whole, so a frame drawing from one set never sees a half-written one.
struct star_label_set {
    std::vector<std::string> names;
    std::vector<std::string> designations;
    std::vector<std::uint32_t> labelled;  // the stars with a name or a designation, in order
};

extern std::vector<star_record> star_table;
extern std::map<std::int32_t, std::size_t> hip_index;  // HIP -> table position, first star wins
extern std::vector<star_name_entry> star_names;
extern std::set<std::int32_t> exoplanet_host_set;

// star_display_bits
enum : int {
    star_bit_stars = 1,
    star_bit_names = 2,
    star_bit_selected_names = 4,
    star_bit_bayer = 8,
    star_bit_flamsteed = 16,
    star_bit_hip = 32,
};
constexpr int default_star_display_bits = 7;
constexpr int default_constellation_display_bits = 0;
constexpr int constellation_bit_boundaries = 8;
constexpr int language_english = 2;

enum star_read_result : int { star_stored = 0, star_dropped = 1, star_end_of_file = 2 };

// The star of a decoded record in the equatorial frame; false when the parallax test drops it
// (non-positive or non-finite parallax, or |error| > 0.575 x parallax).
bool star_from_hip_record(const hip_file_record& record, star_record& star);
// Reads one whole 45-byte record; a truncated last record counts as the end of the file.
int read_star_record(std::FILE* file, star_record& star);
// Reads every record, rebuilds the hip_index and rotates the positions into the scene frame.
// False on a read error (the records before it are kept).
bool read_star_catalogue(std::FILE* file);
// Counts the reads of the table, so what is kept of it per frame knows when to start over.
std::uint64_t star_table_generation();

// Clears the list and reads the name file; false when it cannot be opened.
bool read_star_names(const std::string& path);
// Points each named star at its entry.
void link_star_names();
// The loader's step: the names from the data directory, linked, then the labels rebuilt with
// the display bits in force and the configured language.
bool read_star_names();
bool read_exoplanet_hosts(const std::string& path);
// The loader's step: "exoplanets_list.dat" from the data directory.
bool read_exoplanets();

// Greek letter i (UTF-8) for i < 24, "" otherwise.
const char* greek_letter_glyph(int index);

struct star_label_text {
    std::string name;
    std::string designation;
};
star_label_text make_star_label_text(const star_record& star, int star_bits, int constellation_bits,
                                     int language);
void rebuild_star_labels(int star_bits, int constellation_bits, int language);
// The set last published; never null (empty before the first rebuild).
std::shared_ptr<const star_label_set> star_labels();

// Lookups. An unknown HIP number gives the first star; with an empty table the position is the
// origin, the record a blank one, and star_index_by_hip 0 (check star_count first).
std::size_t star_count();
const star_record& star_record_at(std::size_t i);
vec3d star_position(std::size_t i);
bool star_exists(std::int32_t hip);
std::size_t star_index_by_hip(std::int32_t hip);
const star_record& star_record_by_hip(std::int32_t hip);
vec3d star_position_by_hip(std::int32_t hip);

struct view_state;
// The label passes (star_labels.cpp). Both draw only the labels of stars whose point the
// frame's projection left visible. In space: in the near layer's modelview, each label at its
// star, faded by distance. On the sphere: in the sky pass's modelview, after
// project_stars_on_sphere.
void draw_star_labels_in_space(const view_state& state);
void draw_star_labels_on_sphere(const view_state& state);

#pragma once
// The minor-planet files: the element files "mp.dat" and "TNO.dat" (36-byte little-endian
// records, no header) and the fixed-column names file "small_objects_name.dat". Encoding and
// decoding of one record or line, shared by the catalogue builder and the program's reader.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::size_t minor_planet_record_size = 36;

// Osculating elements of one object, angles in degrees (J2000 ecliptic).
struct minor_planet_elements {
    std::int32_t number = 0;  // 0 for an object that has only a provisional designation
    double epoch_jd = 0.0;
    float mean_anomaly_deg = 0.0f;
    float perihelion_argument_deg = 0.0f;
    float ascending_node_deg = 0.0f;
    float inclination_deg = 0.0f;
    float eccentricity = 0.0f;
    float mean_motion_deg_per_day = 0.0f;
};

std::array<unsigned char, minor_planet_record_size> encode_minor_planet_record(
    const minor_planet_elements& elements);
minor_planet_elements decode_minor_planet_record(const unsigned char* bytes);

// Every whole record of the file in file order. False when the file cannot be opened or ends in
// an incomplete record (the whole records before it are still returned).
bool read_minor_planet_file(const std::string& path, std::vector<minor_planet_elements>& records);
bool write_minor_planet_file(const std::string& path,
                             const std::vector<minor_planet_elements>& records);

// Gaussian gravitational constant k in degrees per day: n = k a^(-3/2), a in AU.
inline constexpr double gauss_mean_motion_deg_per_day = 0.985607669;
double semi_major_axis_from_mean_motion(double mean_motion_deg_per_day);
double mean_motion_from_semi_major_axis(double semi_major_axis_au);

// One line of "small_objects_name.dat": number in columns 0-6, "D" in column 8 for a dwarf
// planet, a mark in column 9 for a major object, the English name in columns 10-28 and the
// Japanese name in columns 30-50.
inline constexpr int small_object_line_room = 80;  // lines are read 79 characters at a time
inline constexpr std::size_t small_object_english_columns = 19;
inline constexpr std::size_t small_object_japanese_columns = 21;

struct small_object_name {
    long number = 0;
    bool dwarf = false;
    bool major = false;
    std::string english;   // UTF-8
    std::string japanese;  // UTF-8, may carry ruby markup; empty: the English name stands
};

// The line without its line end; names are cut to their columns on a character boundary. False
// when the number does not fit columns 0-6 (1..9999999) or the English name is empty.
bool format_small_object_name_line(const small_object_name& entry, std::string& line);

// A line as the names reader sees it (a comment line never gets here). False for a line that is
// skipped: a blank or unparsable number, or no English name. A blank Japanese field takes the
// English name.
bool parse_small_object_name_line(const std::string& line, small_object_name& entry);

// Every accepted line, in file order; false when the file cannot be opened.
bool read_small_object_names_file(const std::string& path, std::vector<small_object_name>& entries);
// The lines after a comment line naming the columns; false when the file cannot be written or an
// entry cannot be formatted.
bool write_small_object_names_file(const std::string& path,
                                   const std::vector<small_object_name>& entries);

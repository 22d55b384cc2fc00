#pragma once
// Readers of the public star catalogues the data builder joins into "hip.dat",
// "star_names_HIP.dat" and "exoplanets_list.dat": d3-celestial's GeoJSON stars and star names
// (positions, V, B-V, names, designations) and stellarium-data's star zones, parallax errors,
// double-star list and star names (parallaxes, their errors, multiplicity).
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "deep_sky/star_catalogue_format.h"

// B-V of a star whose catalogue gives none: the Sun's colour index, so such a star is drawn with
// a neutral, slightly yellow colour.
constexpr float default_b_minus_v = 0.65f;

// Names are marked for the "selected names only" display when the star is at least this bright.
constexpr float selected_name_magnitude = 2.0f;

struct d3_star {
    std::int32_t hip = 0;
    float ra_deg = 0;  // 0..360
    float dec_deg = 0;
    float v_magnitude = 0;
    bool has_b_minus_v = false;
    float b_minus_v = 0;
};

// d3-celestial "stars.*.json": features with id = HIP, properties mag and bv (a string, empty
// when unknown), geometry coordinates [longitude -180..180 = RA, declination]. Features without
// a positive id, a magnitude or coordinates are left out.
bool read_d3_stars(std::string_view json, std::vector<d3_star>& stars,
                   std::string* error = nullptr);

struct d3_star_name {
    std::string name;           // proper name (English)
    std::string name_ja;        // Japanese name, may be empty
    std::string bayer;          // Greek (or Latin) letter with an optional number, "α1"
    std::string flamsteed;      // digits
    std::string constellation;  // abbreviation
};

// d3-celestial "starnames.json": an object keyed by HIP number.
bool read_d3_star_names(std::string_view json, std::map<std::int32_t, d3_star_name>& names,
                        std::string* error = nullptr);

// stellarium-data "stars_*_0v0_8.cat" (zone files of 28-byte Hipparcos records): the parallax of
// every HIP star, in milliarcseconds (the file holds 0.01 mas). The first record of a HIP number
// (its first component) wins. False for a file of another kind or whose counts overrun it.
bool read_stellarium_hip_zones(std::string_view bytes, std::map<std::int32_t, float>& parallax_mas,
                               std::string* error = nullptr);

// Lines "HIP value" (blank or tab separated, '#' comments): "hip_plx_err.dat".
void read_hip_value_table(std::string_view text, std::map<std::int32_t, float>& values);

// The HIP numbers that begin the lines of a table ('#' comments): "wds_hip_part.dat".
void read_hip_number_set(std::string_view text, std::set<std::int32_t>& numbers);

// stellarium "star_names.fab": lines "HIP|_("Name") references"; the first name of a star wins.
void read_stellarium_star_names(std::string_view text, std::map<std::int32_t, std::string>& names);

// Bayer letter and number from a designation such as "α1" (255 each when absent or not Greek).
void parse_bayer_designation(std::string_view text, std::uint8_t& letter, std::uint8_t& number);

struct star_catalogue_sources {
    std::vector<d3_star> stars;
    std::map<std::int32_t, d3_star_name> d3_names;
    std::map<std::int32_t, float> parallax_mas;
    std::map<std::int32_t, float> parallax_error_mas;
    std::set<std::int32_t> multiple_stars;
    std::map<std::int32_t, std::string> stellarium_names;
    std::map<std::int32_t, std::string> translated_japanese;  // from a translation catalogue
    std::map<std::int32_t, std::string> exoplanet_hosts;      // HIP -> label
};

struct built_star_catalogue {
    std::vector<hip_file_record> records;  // in the order of the star source
    std::vector<star_name_line> names;     // in HIP order, only for stars of the records
    std::vector<std::string> exoplanet_lines;
    std::size_t without_parallax = 0;           // source stars left out without a positive parallax
    std::size_t without_b_minus_v = 0;          // stars given default_b_minus_v
    std::size_t japanese_from_translation = 0;  // Japanese names from translated_japanese
    std::size_t japanese_from_english = 0;      // names whose Japanese column repeats the English
};

built_star_catalogue build_star_catalogue(const star_catalogue_sources& sources);

// The whole contents of "hip.dat", "star_names_HIP.dat" (a '%' comment line, then one line per
// name) and "exoplanets_list.dat".
std::string encode_hip_file(const std::vector<hip_file_record>& records);
std::string format_star_names_file(const std::vector<star_name_line>& names);
std::string format_exoplanets_file(const std::vector<std::string>& lines);

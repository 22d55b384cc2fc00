#pragma once
// The layout of "constellation_HIP.dat": little-endian records one after another, each six
// length-prefixed strings, the label position, the stick figures by HIP number and the boundary
// (right ascension in hours in the file, degrees here).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct constellation_boundary_point {
    float ra_deg = 0;
    float dec_deg = 0;
};

struct constellation_file_record {
    std::string abbreviation;    // at most 4 bytes
    std::string second_code;     // 4
    std::string name_en;         // 29
    std::string second_name_en;  // 29
    std::string name_ja;         // 49, UTF-8
    std::string second_name_ja;  // 51, UTF-8
    float label_ra_deg = 0;
    float label_dec_deg = 0;
    std::vector<std::vector<std::int32_t>> stick_lines;  // polylines of HIP numbers
    std::vector<constellation_boundary_point> boundary;
};

// The longest text each string field holds (its field less the terminator).
constexpr std::size_t constellation_string_limits[6] = {4, 4, 29, 29, 49, 51};
constexpr std::size_t max_stick_lines = 255;
constexpr std::size_t max_stick_line_stars = 255;
constexpr std::size_t max_boundary_points = 32767;

// Appends the record. Strings longer than their field are cut on a character boundary; a
// polyline of more than 255 stars is split into pieces that share their joining star. False,
// with nothing appended, when the figure still needs more than 255 polylines or the boundary has
// more than 32767 points.
bool encode_constellation_record(const constellation_file_record& record, std::string& out);

// Decodes the record at pos and moves pos past it; false, with pos unchanged, when the bytes end
// inside it.
bool decode_constellation_record(std::string_view bytes, std::size_t& pos,
                                 constellation_file_record& record);

// The records one after another; those encode_constellation_record refuses are left out.
std::string encode_constellation_file(const std::vector<constellation_file_record>& records);

// Every record up to the first that cannot be read.
std::vector<constellation_file_record> decode_constellation_file(std::string_view bytes);

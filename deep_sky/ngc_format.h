#pragma once
// The NGC catalogue files: "ngc.dat" (21-byte little-endian records, no header) and the
// fixed-column names file "names.dat". Encoding and decoding of one record or line, shared by the
// catalogue builder and the program's reader.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::size_t ngc_record_size = 21;

// One record of "ngc.dat". The program reads only number, catalogue, ra and dec; the builder
// keeps the object's type, magnitude and size in the other fields for tools that want them.
struct ngc_record {
    std::int16_t number = 0;
    std::uint8_t catalogue = 1;  // 0 for an IC object, anything else for NGC
    float ra_deg = 0.0f;         // J2000 equatorial
    float dec_deg = 0.0f;
    std::uint8_t type = 0;           // builder: OpenNGC object type, 255 unknown
    float magnitude = 99.0f;         // builder: visual magnitude, 99 unknown
    float major_axis_arcmin = 0.0f;  // builder: 0 unknown
    std::uint8_t spare = 0;
};

std::array<unsigned char, ngc_record_size> encode_ngc_record(const ngc_record& record);
ngc_record decode_ngc_record(const unsigned char* bytes);  // ngc_record_size bytes

// Every whole record of the file in file order. False when the file cannot be opened or ends in
// an incomplete record (the whole records before it are still returned).
bool read_ngc_file(const std::string& path, std::vector<ngc_record>& records);
bool write_ngc_file(const std::string& path, const std::vector<ngc_record>& records);

// One line of "names.dat": the name in columns 0-34, 'I' in column 36 for an IC object, the
// number in columns 37-40.
inline constexpr std::size_t ngc_name_columns = 35;
inline constexpr std::size_t ngc_name_line_length = 70;

struct ngc_name {
    std::string name;  // UTF-8
    bool ic = false;
    std::int16_t number = 0;
};

// The line without its line end. The name is cut to 35 bytes on a character boundary; false
// when the number does not fit columns 37-40 (1..9999).
bool format_ngc_name_line(const ngc_name& entry, std::string& line);

// False when the number does not parse (the line is skipped). Only the first 70 characters of a
// line count.
bool parse_ngc_name_line(std::string_view line, ngc_name& entry);

// Every line that parses, in file order; false when the file cannot be opened.
bool read_ngc_names_file(const std::string& path, std::vector<ngc_name>& entries);
// False when the file cannot be written or an entry's number does not fit its columns.
bool write_ngc_names_file(const std::string& path, const std::vector<ngc_name>& entries);

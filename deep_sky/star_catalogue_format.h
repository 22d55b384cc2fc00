#pragma once
// The layouts of the star files: "hip.dat" (45-byte little-endian records), the fixed-column
// "star_names_HIP.dat" and "exoplanets_list.dat". Each record is encoded and decoded here, so the
// data builders and the catalogue reader share one definition.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

constexpr std::size_t hip_record_size = 45;

// One record of "hip.dat", fields in file order.
struct hip_file_record {
    std::int32_t hip = 0;
    float ra_deg = 0;  // J2000 equatorial
    float dec_deg = 0;
    float parallax_mas = 0;
    float parallax_error_mas = 0;
    float unused_20 = 0;
    float unused_24 = 0;
    float v_magnitude = 0;
    float b_minus_v = 0;
    std::uint8_t unused_36 = 0;
    std::uint8_t unused_37 = 0;
    std::uint8_t multiplicity = 0;     // non-zero: multiple star
    std::int16_t flamsteed = -1;       // -1 none
    std::uint8_t bayer_letter = 255;   // 0..23 (alpha..omega), 255 none
    std::uint8_t bayer_number = 255;   // 255 none
    std::uint8_t constellation = 255;  // 0..87 in constellation_abbreviations, 255 none
    char component = ' ';              // blank when none
};

std::array<unsigned char, hip_record_size> encode_hip_record(const hip_file_record& record);
hip_file_record decode_hip_record(const unsigned char* bytes);  // hip_record_size bytes

bool write_hip_record(std::FILE* file, const hip_file_record& record);
// False at the end of the file; a truncated last record counts as the end.
bool read_hip_record(std::FILE* file, hip_file_record& record);

// The 88 abbreviations in the order of the constellation numbers of "hip.dat".
extern const std::array<const char*, 88> constellation_abbreviations;
// Entry i for i < 88, "" otherwise.
const char* constellation_abbreviation(int index);
// Case-blind match; 88 when no entry matches.
int find_constellation(std::string_view abbreviation);

// The 24 Greek small letters alpha..omega in UTF-8.
extern const std::array<const char*, 24> greek_letters;
// Index of the Greek letter at the start of text (its UTF-8 length in length), or 255.
std::uint8_t greek_letter_index(std::string_view text, std::size_t& length);

// The longest prefix of text of at most max_bytes bytes that ends on a UTF-8 character boundary.
std::string utf8_fit_bytes(std::string_view text, std::size_t max_bytes);

// One line of "star_names_HIP.dat": columns 0-5 HIP number, 6 the mark ('*' for a name shown
// among the selected names), 7-26 English name, 28-62 Japanese name (UTF-8).
struct star_name_line {
    std::int32_t hip = 0;
    char mark = ' ';
    std::string name_en;
    std::string name_ja;
};
constexpr std::size_t star_name_en_columns = 20;
constexpr std::size_t star_name_ja_columns = 35;
constexpr int star_name_line_length = 200;  // read_text_line length of the reader

// The line without its line end; names are cut on a character boundary to fit their columns.
// Empty when the HIP number does not fit its six columns.
std::string format_star_name_line(const star_name_line& entry);
// Parses a line as the reader does; false for a line whose HIP field or either name is empty.
bool parse_star_name_line(const std::string& line, star_name_line& entry);

// One line of "exoplanets_list.dat": a label in columns 0-14, the host's HIP number from
// column 15 on.
std::string format_exoplanet_line(std::string_view label, std::int32_t hip);
bool parse_exoplanet_line(const std::string& line, std::int32_t& hip);

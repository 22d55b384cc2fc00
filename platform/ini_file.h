#pragma once
// Our profile reader: the program's ini files keep the semantics of the Windows private-profile
// calls they were written for. Section and key names match without regard to case, values are
// trimmed (and lose one pair of enclosing quotes), a repeated section adds its new keys to the
// first, the first occurrence of a key wins, and a missing file or key gives the caller's default.
// Numbers parse in the C locale whatever LC_NUMERIC says.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ini_entry {
    std::string key;
    std::string value;
};

struct ini_section {
    std::string name;
    std::vector<ini_entry> entries;
};

struct ini_file {
    std::vector<ini_section> sections;
};

// text is the file's contents already in UTF-8; lines end in LF, CR LF or CR. Lines that start
// with ';' or '#' are comments; a line without '=' outside a section header is ignored.
ini_file parse_ini_text(std::string_view text);

// The value of the key, or nothing when the section or the key is missing.
std::optional<std::string> ini_value(const ini_file& ini, std::string_view section,
                                     std::string_view key);
// The value, or default_text when the key is missing (an empty value stays empty).
std::string ini_string(const ini_file& ini, std::string_view section, std::string_view key,
                       std::string_view default_text);
// A missing or empty value gives default_value; otherwise the decimal prefix of the value (an
// optional sign and digits after leading blanks), 0 when there is none, saturated to int.
int ini_int(const ini_file& ini, std::string_view section, std::string_view key, int default_value);

// The number at the start of text as a "%f" conversion reads it in the C locale (leading blanks,
// sign, digits, point, exponent, hexadecimal, "inf", "nan"); nothing when no number starts the
// text. Values beyond the float range come back infinite, as "%f" gives them. used, when given,
// receives the number of characters the conversion took (leading blanks included).
std::optional<float> parse_c_float(std::string_view text, std::size_t* used = nullptr);
// The decimal integer prefix as ini_int reads it.
int parse_int_prefix(std::string_view text);

bool equals_ignoring_case(std::string_view a, std::string_view b);

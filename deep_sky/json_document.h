#pragma once
// A small JSON reader for the public catalogues the data builders read (GeoJSON star, name and
// constellation files). It keeps the whole document in memory; numbers are doubles.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct json_value {
    enum class kind { null, boolean, number, string, array, object };
    kind type = kind::null;
    bool boolean = false;
    double number = 0;
    std::string text;                                         // string
    std::vector<json_value> items;                            // array
    std::vector<std::pair<std::string, json_value>> members;  // object, in file order

    // The member of that name, or null when this is no object or has no such member.
    const json_value* find(std::string_view name) const;
    // The member's text when it is a string, its number printed when a number, else "".
    std::string string_member(std::string_view name) const;
    bool is_number() const { return type == kind::number; }
    bool is_string() const { return type == kind::string; }
    bool is_array() const { return type == kind::array; }
    bool is_object() const { return type == kind::object; }
};

// Parses a whole document; false (with a message) on malformed text, on trailing garbage and
// past a nesting depth of 64.
bool parse_json(std::string_view text, json_value& out, std::string* error = nullptr);

/*
 * Keeps the program's one settings object and the list of display machines, and supplies the small
 * parsers and lookups the ini reader relies on. Settings texts pass through checks here before
 * they reach config: a colour is tested before it is converted, and a computer name is cleaned
 * before it becomes part of a file name. The data directories live in a separate table, so
 * assigning a fresh configuration to config does not reset them.
 */
#include "core/configuration.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "core/screen_geometry.h"
#include "foundation/text_encoding.h"

configuration config;
node_list display_nodes;

namespace {

// Rows of [Color] with their default texts.
struct color_key {
    const char* key;
    const char* default_text;
};

// Rows are found by position, so their order must follow color_row. A row left out would leave
// null texts at the end of the table.
constexpr color_key color_keys[color_row_count] = {
    {"NameObject", "#00BFFF"},
    {"NameSpecialObject", "#FFFFDD"},
    {"NameSatellite", "#F0E68C"},
    {"NameDwarfPlanet", "#D8BFD8"},
    {"NameSmallObject", "#98FB98"},
    {"OrbitPlanet", "#4682B4"},
    {"OrbitSatellite", "#8C916A"},
    {"OrbitDwarfPlanet", "#6666CB"},
    {"OrbitSmallObject", "#008B8B"},
    {"ConstellationName", "#AED75B"},
    {"ConstellationLine", "#778899"},
    {"ConstellationBoundary", "#434D56"},
    {"Scale", "#EB7847"},
    {"ScaleText", "#EBBE47"},
    {"ScaleSquare", "#00FFFF"},
    {"ScaleSquareText", "#EBBE47"},
    {"LocationName", "#AAAAAA"},
    {"Date", "#BCE9D0"},
    {"DateRealTime", "#F3CDB1"},
    {"Oort", "#87CEEB"},
    {"QSO", "#5099DE"},
};

constexpr const char* directory_defaults[5] = {"./data/", "./textures/", "./media/",
                                               "./spacecraft/", "./title/"};
// Already at their defaults before init_data_directories runs.
directory_spec data_directories[5] = {
    {"./data/"}, {"./textures/"}, {"./media/"}, {"./spacecraft/"}, {"./title/"}};

// The -1 lets is_color_text use this as its test; parse_color runs that test first, so -1 never
// enters its sum.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           equals_ignoring_case(text.substr(0, prefix.size()), prefix);
}

}  // namespace

configuration::configuration() {
    // The constexpr table is ready before any constructor runs, so the global config has its
    // palette from static initialisation on.
    for (int row = 0; row < color_row_count; ++row)
        colors[row] = parse_color(color_keys[row].default_text);
}

void init_data_directories() {
    for (int i = 0; i < 5; ++i) set_directory_spec(data_directories[i], directory_defaults[i]);
}

directory_spec data_directory(int index) {
    if (index < 0 || index > 4) return {};
    return data_directories[index];
}

void set_data_directory(int index, const std::string& text) {
    if (index < 0 || index > 4) return;
    // Directories written for Windows keep working: every backslash becomes a '/'.
    std::string path = text;
    for (auto& c : path)
        if (c == '\\') c = '/';
    set_directory_spec(data_directories[index], path);
}

std::string environment_locale_name() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // A variable that is set but empty is passed over, so an empty LC_ALL still lets LANG
        // decide.
        if (value && *value) return value;
    }
    return {};
}

bool locale_is_japanese(const std::string& locale_name) {
    // Only the first two letters count: "ja", "JA" and "ja_JP.UTF-8" all match.
    return starts_with_ignoring_case(locale_name, "ja");
}

std::string machine_file_name(const std::string& prefix, const std::string& computer_name,
                              const std::string& suffix) {
    // A name may not reach another directory or hide control characters in a file name.
    std::string safe;
    for (char c : computer_name.substr(0, 63)) {
        // Where char is signed, bytes from 0x80 up are negative and would pass for control
        // characters; the cast keeps UTF-8 names intact.
        const auto u = static_cast<unsigned char>(c);
        safe += (u < 0x20 || c == '/' || c == '\\' || u == 0x7F) ? '_' : c;
    }
    // "." becomes "_" and ".." becomes "__".
    if (safe == "." || safe == "..") safe = std::string(safe.size(), '_');
    return prefix + safe + suffix;
}

bool is_color_text(const std::string& text) {
    if (text.size() != 7 || text[0] != '#') return false;
    for (std::size_t i = 1; i < 7; ++i)
        if (hex_digit(text[i]) < 0) return false;
    return true;
}

rgb_color parse_color(const std::string& text) {
    if (!is_color_text(text)) return {};
    auto channel = [&](std::size_t i) {
        // Two hex digits make 0..255, then 0..1: "80" is 8 * 16 + 0 = 128, about 0.502.
        return static_cast<float>(hex_digit(text[i]) * 16 + hex_digit(text[i + 1])) / 255.0f;
    };
    return {channel(1), channel(3), channel(5)};
}

rgb_color color_setting(int row) {
    if (row < 0 || row >= color_row_count) return {};
    return config.colors[row];
}

void read_color_settings(const ini_file& ini) {
    for (int row = 0; row < color_row_count; ++row) {
        std::string text =
            ini_string(ini, "Color", color_keys[row].key, color_keys[row].default_text);
        if (!is_color_text(text)) text = color_keys[row].default_text;
        config.colors[row] = parse_color(text);
    }
}

// Takes over the stream and closes it. A null file gives an empty list and still returns true.
bool read_server_list(std::FILE* file) {
    display_nodes.nodes.clear();
    if (!file) return true;
    std::string text;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    std::fclose(file);

    // "host port" pairs read as formatted input reads them: a word, then an integer.
    std::size_t pos = 0;
    auto skip_space = [&] {
        while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
    };
    while (display_nodes.count() < node_list::max_nodes) {
        skip_space();
        if (pos >= text.size()) break;
        const std::size_t start = pos;
        while (pos < text.size() && !std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
        const std::string host = text.substr(start, pos - start);
        skip_space();
        std::size_t digits = pos;
        if (digits < text.size() && (text[digits] == '-' || text[digits] == '+')) ++digits;
        // A host without a number ends the reading, but earlier pairs stay: "a 5000 b x c 5001"
        // gives only a.
        if (digits >= text.size() || !std::isdigit(static_cast<unsigned char>(text[digits]))) break;
        std::size_t end = digits;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
        const int port = parse_int_prefix(std::string_view(text).substr(pos, end - pos));
        // Moves on before the range check, because the continue below would otherwise read the
        // same number again.
        pos = end;
        // A host name no resolver takes, or a port no socket has, would be retried for ever.
        if (host.size() > 259 || port < 1 || port > 65535) {
            std::fprintf(stderr, "servers.dat: entry \"%s %d\" skipped\n",
                         host.substr(0, 64).c_str(), port);
            continue;
        }
        // Only accepted pairs count towards max_nodes; skipped ones use up no place.
        display_nodes.nodes.push_back({host, port, -1});
    }
    return true;
}

float menu_position_angle() {
    return config.menu.pos_angle;
}
float menu_rotate_angle() {
    return config.menu.rotate_angle;
}
float navigation_speed() {
    return config.speed * 0.7f;
}

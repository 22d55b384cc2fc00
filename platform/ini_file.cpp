/*
 * Turns ini text into sections and entries in one pass and answers look-ups by linear search over
 * them. The parser merges repeated sections and drops repeated keys, so a look-up can stop at its
 * first match. The string and integer getters both go through ini_value and differ in how they
 * treat an empty value. Float parsing stands apart and shares one process-wide locale between
 * calls.
 */
#include "platform/ini_file.h"

#include <cctype>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

// The result is a view into the caller's text and must not outlive it.
std::string_view trim(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

// The profile calls drop one pair of matching quotes around a value.
std::string_view unquote(std::string_view s) {
    // The size test keeps a lone quote from serving as both ends, so it stays as it is, while two
    // quotes give an empty value.
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        return s.substr(1, s.size() - 2);
    return s;
}

const ini_section* find_section(const ini_file& ini, std::string_view name) {
    for (const auto& section : ini.sections)
        if (equals_ignoring_case(section.name, name)) return &section;
    return nullptr;
}

// One C locale for the whole process: strtof_l never looks at LC_NUMERIC.
locale_t c_numeric_locale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

}  // namespace

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[i]);
        // ASCII only: bytes of multi-byte characters compare exactly.
        const auto la = (ca >= 'A' && ca <= 'Z') ? ca + 32 : ca;
        const auto lb = (cb >= 'A' && cb <= 'Z') ? cb + 32 : cb;
        if (la != lb) return false;
    }
    return true;
}

ini_file parse_ini_text(std::string_view text) {
    ini_file ini;
    ini_section* current = nullptr;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = trim(text.substr(pos, end - pos));
        pos = end;
        // Steps over one line end: CR LF passes both tests, a lone CR or LF just one.
        if (pos < text.size() && text[pos] == '\r') ++pos;
        if (pos < text.size() && text[pos] == '\n') ++pos;

        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            std::string_view name = line.substr(1);
            const std::size_t close = name.find(']');
            // Text after ']' is dropped; without a ']' the rest of the line is the name.
            if (close != std::string_view::npos) name = name.substr(0, close);
            name = trim(name);
            current = nullptr;
            for (auto& section : ini.sections)
                if (equals_ignoring_case(section.name, name)) current = &section;
            if (!current) {
                ini.sections.push_back({std::string(name), {}});
                // Taken after the push_back, which may move the sections and leave older pointers
                // into the vector dangling.
                current = &ini.sections.back();
            }
            continue;
        }
        const std::size_t equals = line.find('=');
        // Keys ahead of the first section header belong to no section and are dropped. The first
        // '=' splits the line, so a=b=c gives key a and value b=c.
        if (equals == std::string_view::npos || !current) continue;
        const std::string_view key = trim(line.substr(0, equals));
        if (key.empty()) continue;
        bool seen = false;
        for (const auto& entry : current->entries)
            if (equals_ignoring_case(entry.key, key)) seen = true;
        if (seen) continue;  // the first occurrence wins
        // Trimming comes before unquoting, so blanks inside the quotes survive.
        current->entries.push_back(
            {std::string(key), std::string(unquote(trim(line.substr(equals + 1))))});
    }
    return ini;
}

std::optional<std::string> ini_value(const ini_file& ini, std::string_view section,
                                     std::string_view key) {
    const ini_section* found = find_section(ini, section);
    if (!found) return std::nullopt;
    for (const auto& entry : found->entries)
        if (equals_ignoring_case(entry.key, key)) return entry.value;
    return std::nullopt;
}

std::string ini_string(const ini_file& ini, std::string_view section, std::string_view key,
                       std::string_view default_text) {
    auto value = ini_value(ini, section, key);
    return value ? *value : std::string(default_text);
}

int ini_int(const ini_file& ini, std::string_view section, std::string_view key,
            int default_value) {
    const auto value = ini_value(ini, section, key);
    // An empty value gives the default, but text without leading digits, such as abc, gives 0.
    if (!value || value->empty()) return default_value;
    return parse_int_prefix(*value);
}

int parse_int_prefix(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (is_blank(text[i]) || text[i] == '\n')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Clamping at each digit keeps the next multiplication far inside long long, however many
        // digits follow. The limit is one past INT_MAX so that -2147483648 can still be reached;
        // 99999999999 ends as 2147483647 and -99999999999 as -2147483648.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    return static_cast<int>(value);
}

std::optional<float> parse_c_float(std::string_view text, std::size_t* used) {
    // strtof needs a terminated string; values longer than this are not numbers anyone writes.
    const std::string copy(text.substr(0, 512));
    const char* begin = copy.c_str();
    char* end = nullptr;
    const float value = strtof_l(begin, &end, c_numeric_locale());
    // An unmoved end pointer is how strtof_l reports that no number was found; used is then left
    // untouched.
    if (end == begin) return std::nullopt;
    if (used) *used = static_cast<std::size_t>(end - begin);
    return value;
}

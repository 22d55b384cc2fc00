/*
 * Turns rows of an object table and lines of a name list into sorted NGC and IC records and names.
 * Both functions that take rows use parse_opengc_identifier to reduce an identifier to catalogue,
 * number and part flag. Results collect in ordered maps keyed by {ic, number}, which gives the
 * output its order. The map made by messier_objects_from_opengc must exist before
 * ngc_names_from_stellarium runs, since Messier lines are resolved through it.
 */
#include "tools/lib/ngc_sources.h"

#include <cmath>
#include <cstdlib>

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The result still points into the caller's text. A carriage return is dropped at the end only,
// which covers lines with CR LF ends.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// A plain decimal number of 1 to 5 digits and nothing else; nothing otherwise.
std::optional<int> plain_number(std::string_view s) {
    // With at most five digits the value stays at or below 99999, so the sum below cannot
    // overflow.
    if (s.empty() || s.size() > 5) return std::nullopt;
    int value = 0;
    for (char c : s) {
        if (!is_digit(c)) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Right ascension is half open, so 0 passes and 360 fails; both poles pass.
bool valid_position(double ra, double dec) {
    return std::isfinite(ra) && std::isfinite(dec) && ra >= 0.0 && ra < 360.0 && dec >= -90.0 &&
           dec <= 90.0;
}

}  // namespace

// "NGC0224" gives number 224 with nothing left over; "IC0080 NED01" gives ic, number 80 and,
// because of the text after the digits, component.
std::optional<opengc_designation> parse_opengc_identifier(std::string_view id) {
    opengc_designation d;
    if (id.starts_with("NGC")) {
        id.remove_prefix(3);
    } else if (id.starts_with("IC")) {
        d.ic = true;
        id.remove_prefix(2);
    } else {
        return std::nullopt;
    }
    std::size_t digits = 0;
    while (digits < id.size() && is_digit(id[digits])) ++digits;
    // One to four digits are within what plain_number accepts, so its result below can be
    // dereferenced without a test.
    if (digits == 0 || digits > 4) return std::nullopt;
    d.number = *plain_number(id.substr(0, digits));
    if (d.number < 1) return std::nullopt;
    // Trailing blanks alone do not make a part.
    d.component = !trim(id.substr(digits)).empty();
    return d;
}

std::vector<ngc_record> ngc_records_from_opengc(const std::vector<opengc_row>& rows,
                                                ngc_build_counts& counts) {
    counts = {};
    // NGC (ic false) sorts before IC; per key the chosen row and whether it is the object's own.
    struct choice {
        // Points into rows, which must therefore stay unchanged until the records are built.
        const opengc_row* row;
        bool own;
    };
    std::map<ngc_key, choice> chosen;
    for (const opengc_row& row : rows) {
        const auto d = parse_opengc_identifier(row.identifier);
        if (!d || d->number > 9999 || !valid_position(row.ra_deg, row.dec_deg)) {
            ++counts.rejected;
            continue;
        }
        const ngc_key key{d->ic, d->number};
        const auto it = chosen.find(key);
        if (it == chosen.end()) {
            chosen.emplace(key, choice{&row, !d->component});
            continue;
        }
        // One of the two rows is lost here whichever wins, so the count rises by one for each
        // further row of a key.
        ++counts.components_dropped;
        // A reference, so the assignment below replaces the map's entry. NGC0061B followed by
        // NGC0061A ends with A, and a later NGC0061 replaces either; a second own row does not
        // replace the first.
        choice& c = it->second;
        // The object's own row wins; among parts the first identifier in order.
        if (!c.own && (!d->component || row.identifier < c.row->identifier))
            c = choice{&row, !d->component};
    }
    std::vector<ngc_record> records;
    records.reserve(chosen.size());
    for (const auto& [key, c] : chosen) {
        ngc_record r;
        r.number = static_cast<std::int16_t>(key.second);
        // The stored code is 1 for NGC and 0 for IC, the reverse of the key's ic flag.
        r.catalogue = key.first ? 0 : 1;
        r.ra_deg = static_cast<float>(c.row->ra_deg);
        r.dec_deg = static_cast<float>(c.row->dec_deg);
        // A type that does not fit a byte becomes 255 instead of wrapping: 256 would otherwise be
        // stored as 0.
        r.type =
            static_cast<std::uint8_t>(c.row->type >= 0 && c.row->type <= 255 ? c.row->type : 255);
        // A missing or non-finite value leaves the field at the default of ngc_record; the major
        // axis must also be above zero.
        if (c.row->magnitude && std::isfinite(*c.row->magnitude))
            r.magnitude = static_cast<float>(*c.row->magnitude);
        if (c.row->major_axis_arcmin && std::isfinite(*c.row->major_axis_arcmin) &&
            *c.row->major_axis_arcmin > 0.0)
            r.major_axis_arcmin = static_cast<float>(*c.row->major_axis_arcmin);
        ++(key.first ? counts.ic : counts.ngc);
        records.push_back(r);
    }
    return records;
}

std::map<int, ngc_key> messier_objects_from_opengc(const std::vector<opengc_row>& rows) {
    std::map<int, ngc_key> messier;
    for (const opengc_row& row : rows) {
        std::string_view name = trim(row.name);
        if (!name.starts_with("M ")) continue;
        const auto m = plain_number(trim(name.substr(2)));
        const auto d = parse_opengc_identifier(row.identifier);
        // Parts are passed over so that the number leads to the whole object, and emplace keeps
        // the first row if a Messier number comes twice.
        if (m && d && !d->component) messier.emplace(*m, ngc_key{d->ic, d->number});
    }
    return messier;
}

// The entry may already be partly overwritten when the result is false, so use it only after true.
bool parse_stellarium_name_line(std::string_view line, stellarium_name& entry) {
    if (line.empty() || line.front() == '#' || line.size() <= 20) return false;
    entry.prefix = std::string(trim(line.substr(0, 5)));
    entry.id = std::string(trim(line.substr(5, 15)));
    std::string_view rest = line.substr(20);
    const std::size_t open = rest.find("_(\"");
    if (entry.prefix.empty() || entry.id.empty() || open == std::string_view::npos) return false;
    entry.name.clear();
    // Starts after the three characters of the opening mark. A backslash makes the next character
    // literal, so an escaped quote does not end the name.
    for (std::size_t i = open + 3; i < rest.size(); ++i) {
        const char c = rest[i];
        if (c == '\\' && i + 1 < rest.size()) {
            entry.name += rest[++i];
        } else if (c == '"') {
            // The closing quote must be followed directly by a parenthesis, otherwise the line
            // counts as malformed.
            if (i + 1 >= rest.size() || rest[i + 1] != ')') return false;
            entry.name = std::string(trim(entry.name));
            return !entry.name.empty();
        } else {
            entry.name += c;
        }
    }
    return false;  // no closing quote
}

std::vector<ngc_name> ngc_names_from_stellarium(const std::vector<std::string>& lines,
                                                const std::set<ngc_key>& present,
                                                const std::map<int, ngc_key>& messier) {
    // Names from an object's own lines and names from Messier lines are kept apart until all lines
    // are read, so the order of the lines cannot decide between them.
    std::map<ngc_key, std::string> own;
    std::map<ngc_key, std::string> by_messier;
    stellarium_name entry;
    for (const std::string& line : lines) {
        if (!parse_stellarium_name_line(line, entry)) continue;
        const auto number = plain_number(entry.id);
        if (!number) continue;
        if (entry.prefix == "NGC" || entry.prefix == "IC") {
            own.emplace(ngc_key{entry.prefix == "IC", *number}, entry.name);
        } else if (entry.prefix == "M") {
            const auto it = messier.find(*number);
            if (it != messier.end()) by_messier.emplace(it->second, entry.name);
        }
    }
    // emplace does nothing for a key that already has a name, so Messier names only fill gaps.
    for (const auto& [key, name] : by_messier) own.emplace(key, name);
    std::vector<ngc_name> names;
    for (const auto& [key, name] : own) {
        // The ids read above may have five digits; the limit keeps the number within int16.
        if (!present.contains(key) || key.second > 9999) continue;
        names.push_back({name, key.first, static_cast<std::int16_t>(key.second)});
    }
    return names;
}

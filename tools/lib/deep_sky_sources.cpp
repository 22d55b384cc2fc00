/*
 * Packs catalogue objects into fixed-length little-endian records: clusters and galaxies from
 * Stellarium entries, survey objects from a CSV. Each builder drops entries without a usable
 * distance, appends the rest to a byte vector and counts them in taken. No header precedes the
 * records, so a reader must know their field order and length. Catalogue positions arrive in
 * radians and distances in kiloparsecs, and go out in degrees and parsecs; the CSV's angles are in
 * degrees already.
 */
#include "tools/lib/deep_sky_sources.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <sstream>

#include "foundation/record_bytes.h"

namespace {

constexpr double degrees = 180.0 / std::numbers::pi;

double angle_between(double ra1, double dec1, double ra2, double dec2) {
    const double c = std::sin(dec1) * std::sin(dec2) +
                     std::cos(dec1) * std::cos(dec2) * std::cos(ra1 - ra2);
    // Rounding can push the cosine of two equal directions just past 1, where acos gives NaN and
    // every comparison with the angle fails.
    return std::acos(std::clamp(c, -1.0, 1.0));
}

}  // namespace

float cluster_b_v(const stellarium_dso& d) {
    for (const auto& [ngc, b_v] : harris_cluster_colours)
        if (d.ngc == ngc) return b_v;
    // A magnitude of 90 or more counts as unknown. The negated test sends NaN to the default as
    // well.
    if (!(d.b_mag < 90 && d.v_mag < 90)) return default_cluster_b_v;
    const double b_v = d.b_mag - d.v_mag;
    // B 7.5 and V 6.8 give 0.7, which is kept; B 9.0 and V 7.0 give 2.0, out of range, so the
    // default is written.
    return b_v >= 0.3 && b_v <= 1.4 ? static_cast<float>(b_v) : default_cluster_b_v;
}

// Reads the type from left to right after removing white space; case matters. "SAB(rs)bc" loses S,
// then A and B, then "(rs)", and the first stage letter b gives 4.
int galaxy_class_of_type(const std::string& t) {
    std::string s;
    for (char c : t)
        if (!std::isspace(static_cast<unsigned char>(c))) s += c;
    if (s.empty()) return 4;
    if (s[0] == 'c' && s.size() > 1 && s[1] == 'D') return 0;
    if (s[0] == 'E') {
        // Looks for the first digit, so "E+5" gives 1 and "E3" gives 0. Stopping at '/' or 'S'
        // keeps the digit of a mixed type such as "E/S0" from being read as an ellipticity.
        std::size_t i = 1;
        while (i < s.size() && !std::isdigit(static_cast<unsigned char>(s[i])) && s[i] != '/' &&
               s[i] != 'S')
            ++i;
        if (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
            return s[i] - '0' >= 4 ? 1 : 0;
        return 0;
    }
    if (s[0] == 'I') return 6;
    if (s[0] != 'S') return 4;
    // S, SA, SB, SAB, then an optional ring mark in parentheses, then the stage.
    std::size_t i = 1;
    while (i < s.size() && (s[i] == 'A' || s[i] == 'B')) ++i;
    // Catches "SB0"; with a ring mark in between, as in "SB(r)0", the '0' case of the switch does
    // it.
    if (i < s.size() && s[i] == '0') return 2;
    if (i < s.size() && s[i] == '(') {
        const std::size_t close = s.find(')', i);
        // An unclosed bracket leaves no stage to read and ends in class 4.
        i = close == std::string::npos ? s.size() : close + 1;
    }
    if (i >= s.size()) return 4;
    switch (s[i]) {
        case '0': return 2;
        case 'a': return 3;
        case 'b': return 4;
        case 'c':
        case 'd': return 5;
        case 'm': return 6;
        default: return 4;
    }
}

std::vector<unsigned char> make_globular_cluster_file(const std::vector<stellarium_dso>& objects,
                                                      int& taken) {
    std::vector<unsigned char> out;
    taken = 0;
    for (const stellarium_dso& d : objects) {
        if (d.type != 7 || !(d.distance > 0) || (d.ngc == 0 && d.ic == 0)) continue;
        char name[12] = {};
        // The buffer starts zeroed, so the bytes after the text are zeros: "NGC 5139" fills 8 of
        // the 12.
        std::snprintf(name, sizeof name, d.ngc ? "NGC %u" : "IC %u", d.ngc ? d.ngc : d.ic);
        out.insert(out.end(), name, name + 12);
        const double pc = d.distance * 1000;
        // Half the angular size in radians times the distance, a small-angle estimate: 0.5 degrees
        // across at 5000 pc gives a radius of about 21.8 pc.
        const double radius = 0.5 * d.major_axis / degrees * pc;
        const float b_v = cluster_b_v(d);
        // Seven floats after the 12 name bytes make the 40-byte record; the two zeros hold places
        // and must stay.
        for (float f : {static_cast<float>(d.ra * degrees), static_cast<float>(d.dec * degrees),
                        static_cast<float>(pc), 0.0f, static_cast<float>(radius), b_v, 0.0f})
            append_le_f32(out, f);
        ++taken;
    }
    return out;
}

std::vector<unsigned char> make_nearby_galaxy_file(const std::vector<stellarium_dso>& objects,
                                                   const std::map<std::string, std::string>& names,
                                                   double max_distance_pc, std::string& lines,
                                                   int& taken) {
    std::vector<unsigned char> out;
    taken = 0;
    lines = "% letter, number (columns 1-7), selected mark (9), English name (10-29)\n";
    // Found in a pass of its own, because galaxies listed before NGC 4486 need its position too.
    // Without it no galaxy gets group 11.
    const stellarium_dso* m87 = nullptr;
    for (const stellarium_dso& d : objects)
        if (d.ngc == 4486 && d.type <= 3 && d.distance > 0) m87 = &d;
    for (const stellarium_dso& d : objects) {
        if (d.type > 3 || !(d.distance > 0) || !(d.major_axis > 0)) continue;
        const double pc = d.distance * 1000;
        if (pc > max_distance_pc) continue;
        // Kept when the object has no NGC, UGC or PGC number; its record then carries the
        // catalogue id and it gets no name line.
        char letter = '*';
        unsigned number = d.id;
        std::string key;
        if (d.ngc) {
            letter = 'N', number = d.ngc, key = "NGC " + std::to_string(d.ngc);
        } else if (d.ugc) {
            letter = 'U', number = d.ugc, key = "UGC " + std::to_string(d.ugc);
        } else if (d.pgc) {
            letter = 'P', number = d.pgc, key = "PGC " + std::to_string(d.pgc);
        }
        const int cls = d.ngc == 224 ? 7 : galaxy_class_of_type(d.morphology);
        unsigned char group = 0;
        if (m87 && angle_between(d.ra, d.dec, m87->ra, m87->dec) < 6 / degrees && pc > 12e6 &&
            pc < 25e6)
            group = 11;
        for (float f : {static_cast<float>(d.ra * degrees), static_cast<float>(d.dec * degrees),
                        static_cast<float>(pc), static_cast<float>(d.major_axis * 60), 0.0f})
            append_le_f32(out, f);
        // Five floats, these three single bytes and a 32-bit number make 27 bytes, with no
        // padding.
        out.push_back(static_cast<unsigned char>(cls));
        out.push_back(group);
        out.push_back(static_cast<unsigned char>(letter));
        append_le_u32(out, number);
        ++taken;
        std::string name;
        if (!key.empty()) {
            const auto found = names.find(key);
            if (found != names.end()) name = found->second;
        }
        // The lookup key has a space, "M 87", while the fallback name has none, "M87".
        if (name.empty() && d.messier) {
            const auto found = names.find("M " + std::to_string(d.messier));
            name = found != names.end() ? found->second : "M" + std::to_string(d.messier);
        }
        // The record is already written here, so a nameless galaxy loses just its line in the
        // names file.
        if (name.empty() || letter == '*') continue;
        name = name.substr(0, 20);
        char line[128];
        std::snprintf(line, sizeof line, "%c%7u %c%-20s\n", letter, number,
                      d.messier || d.ngc == 224 ? '*' : ' ', name.c_str());
        lines += line;
    }
    return out;
}

std::vector<unsigned char> convert_sdss_csv(std::FILE* csv, int& taken, int& skipped,
                                            std::string& error) {
    std::vector<unsigned char> out;
    taken = skipped = 0;
    char buffer[4096];
    int ra_at = -1, dec_at = -1, z_at = -1;
    bool header = false;
    while (std::fgets(buffer, sizeof buffer, csv)) {
        std::string line(buffer);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> cells;
        std::stringstream fields(line);
        for (std::string cell; std::getline(fields, cell, ',');) {
            // For a cell of blanks or quotes alone the search gives npos, and the erase empties
            // it.
            cell.erase(0, cell.find_first_not_of(" \t\""));
            cell.erase(cell.find_last_not_of(" \t\"") + 1);
            cells.push_back(cell);
        }
        if (!header) {
            for (std::size_t i = 0; i < cells.size(); ++i) {
                std::string c = cells[i];
                for (char& ch : c) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                if (c == "ra") ra_at = static_cast<int>(i);
                if (c == "dec") dec_at = static_cast<int>(i);
                if (c == "z" || c == "redshift") z_at = static_cast<int>(i);
            }
            // Fails before a record is written; column names match in any letter case and any
            // order.
            if (ra_at < 0 || dec_at < 0 || z_at < 0) {
                error = "the header names no ra, dec and z columns";
                return {};
            }
            header = true;
            continue;
        }
        const int need = std::max({ra_at, dec_at, z_at});
        // Cells beyond the last needed column may be missing without harm.
        if (static_cast<int>(cells.size()) <= need) {
            ++skipped;
            continue;
        }
        double v[3];
        bool ok = true;
        const int at[3] = {ra_at, dec_at, z_at};
        for (int k = 0; k < 3; ++k) {
            char* end = nullptr;
            const std::string& c = cells[static_cast<std::size_t>(at[k])];
            v[k] = std::strtod(c.c_str(), &end);
            // strtod must consume the whole cell, so "0.1x" fails. An empty cell would pass the
            // end test, hence its own check; "nan" and "inf" fall to isfinite.
            ok = ok && !c.empty() && end && *end == 0 && std::isfinite(v[k]);
        }
        if (!ok || v[2] <= 0 || v[1] < -90 || v[1] > 90) {
            ++skipped;
            continue;
        }
        constexpr double c_km_s = 299792.458, h0 = 70;
        // z = 0.1 gives about 428 Mpc, written as 4.28e8 pc.
        const double pc = c_km_s * v[2] / h0 * 1e6;
        for (double f : {v[0], v[1], pc, v[2]}) append_le_f32(out, static_cast<float>(f));
        ++taken;
    }
    if (!header) error = "no header line";
    return out;
}

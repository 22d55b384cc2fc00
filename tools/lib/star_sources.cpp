/*
 * Reads star data from JSON, text and binary sources and merges it into catalogue records, name
 * lines and exoplanet lines, all joined by Hipparcos number. The readers skip a single unusable
 * entry and go on; those that return a bool give false when the document or file as a whole cannot
 * be read. The two d3 readers clear their output first, while the others add to it and keep the
 * value a number already has. build_star_catalogue first settles which stars get a record, and
 * only those can get a name or exoplanet line. The last functions turn its results into file
 * contents in memory.
 */
#include "tools/lib/star_sources.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "tools/lib/geojson_features.h"
#include "foundation/record_bytes.h"

namespace {

constexpr std::uint32_t stellarium_zone_magic = 0x835f040a;
constexpr std::size_t stellarium_hip_record_size = 28;
constexpr std::uint32_t stellarium_max_level = 10;

// Returns false so that a caller can store the message and fail in one statement; error may be
// null.
bool set_error(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

// Splits text into lines without their line ends.
template <typename Fn>
void for_each_line(std::string_view text, Fn fn) {
    // A last line without a line end is still passed on, and a line end at the very end of the
    // text adds no empty line. Blank lines in between do reach fn.
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        fn(line);
        start = end + 1;
    }
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// A whole decimal integer in the range of int32 at the start of text; the length read in used.
bool leading_int(std::string_view text, std::int32_t& value, std::size_t& used) {
    used = 0;
    long long v = 0;
    while (used < text.size() && text[used] >= '0' && text[used] <= '9') {
        v = v * 10 + (text[used] - '0');
        // Tested after each digit, so v is at most 2147483647 before the next multiplication and
        // cannot overflow a long long. A longer number is refused, not cut.
        if (v > 2147483647LL) return false;
        ++used;
    }
    if (used == 0) return false;
    value = static_cast<std::int32_t>(v);
    return true;
}

// Lines that begin with a Hipparcos number above 0, trimmed, without blank and '#' lines: fn gets
// the line, the number and the length of its digits.
template <typename Fn>
void for_each_hip_line(std::string_view text, Fn fn) {
    for_each_line(text, [&](std::string_view line) {
        // Trimming comes before the number is read, so indented lines count too. The length passed
        // to fn refers to this trimmed line.
        line = trim(line);
        if (line.empty() || line.front() == '#') return;
        std::int32_t hip = 0;
        std::size_t used = 0;
        if (!leading_int(line, hip, used) || hip <= 0) return;
        fn(line, hip, used);
    });
}

// d3-celestial writes the number as a string ("0.482") and "" when unknown.
bool number_from(const json_value* value, float& out) {
    // Accepts a missing member as well, so the result of find can be passed in directly.
    if (!value) return false;
    if (value->is_number()) {
        out = static_cast<float>(value->number);
        return std::isfinite(out);
    }
    if (!value->is_string() || value->text.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(value->text.c_str(), &end);
    // The whole string must be a number: "0.48x" is refused because end does not reach the
    // terminating zero.
    if (end == value->text.c_str() || *end != '\0' || !std::isfinite(v)) return false;
    out = static_cast<float>(v);
    return true;
}

// A Japanese name too long for its column loses a parenthesised addition first (the
// translations add the Latin form so), then is cut by the line writer.
std::string shortened_japanese(const std::string& name) {
    // The size is in bytes, not characters, so a name in UTF-8 reaches the limit with fewer
    // characters than columns.
    if (name.size() <= star_name_ja_columns) return name;
    const std::size_t open = name.find('(');
    const std::size_t wide_open = name.find("（");
    // npos is the largest value, so min gives the first parenthesis of either width, or npos when
    // there is neither. A name that begins with one is returned whole, since cutting there would
    // leave nothing.
    const std::size_t cut = std::min(open, wide_open);
    if (cut == std::string::npos || cut == 0) return name;
    return std::string(trim(std::string_view(name).substr(0, cut)));
}

}  // namespace

bool read_d3_stars(std::string_view json, std::vector<d3_star>& stars, std::string* error) {
    stars.clear();
    // The feature pointers lead into this document, so it has to live until the loop is done.
    json_value document;
    const json_value* features = geojson_features(json, document, error);
    if (!features) return false;
    for (const json_value& feature : features->items) {
        const auto [id, properties, geometry, coordinates] = geojson_feature_parts(feature);
        // A feature needs a numeric id, properties and at least two numeric coordinates, taken
        // below as right ascension and declination in degrees.
        if (!id || !id->is_number() || !properties || !coordinates || !coordinates->is_array() ||
            coordinates->items.size() < 2 || !coordinates->items[0].is_number() ||
            !coordinates->items[1].is_number())
            continue;
        // The range is tested before the cast to int32, which would be undefined for a value that
        // does not fit. The comparison with floor refuses fractions, and NaN as well.
        if (id->number < 1 || id->number > 2147483647.0 || id->number != std::floor(id->number))
            continue;
        d3_star star;
        star.hip = static_cast<std::int32_t>(id->number);
        // The magnitude is required, while a missing colour index only clears the flag and is
        // dealt with in build_star_catalogue.
        if (!number_from(properties->find("mag"), star.v_magnitude)) continue;
        star.has_b_minus_v = number_from(properties->find("bv"), star.b_minus_v);
        star.ra_deg = normalised_ra_deg(coordinates->items[0].number);
        star.dec_deg = static_cast<float>(coordinates->items[1].number);
        stars.push_back(star);
    }
    return true;
}

bool read_d3_star_names(std::string_view json, std::map<std::int32_t, d3_star_name>& names,
                        std::string* error) {
    names.clear();
    json_value document;
    if (!parse_json(json, document, error)) return false;
    if (!document.is_object()) return set_error(error, "star names are no object");
    for (const auto& [key, value] : document.members) {
        std::int32_t hip = 0;
        std::size_t used = 0;
        // The whole key must be digits; a key such as "123a" stops with used at 3 and is skipped.
        if (!leading_int(key, hip, used) || used != key.size() || hip <= 0) continue;
        d3_star_name entry;
        entry.name = std::string(trim(value.string_member("name")));
        entry.name_ja = std::string(trim(value.string_member("ja")));
        entry.bayer = value.string_member("bayer");
        entry.flamsteed = value.string_member("flam");
        entry.constellation = value.string_member("c");
        names.emplace(hip, std::move(entry));
    }
    return true;
}

// The layout read here is a 32-byte header, a table with one 32-bit star count per zone, then the
// 28-byte records of all zones in one run. Sizes are checked in that order, each before the bytes
// it covers are read. The zone a star lies in is not needed, so the counts are only summed.
bool read_stellarium_hip_zones(std::string_view bytes, std::map<std::int32_t, float>& parallax_mas,
                               std::string* error) {
    constexpr std::size_t header_size = 32;
    if (bytes.size() < header_size) return set_error(error, "zone file too short");
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (get_le_u32(data) != stellarium_zone_magic) return set_error(error, "not a star zone file");
    if (get_le_u32(data + 4) != 0) return set_error(error, "zone file without Hipparcos records");
    const std::uint32_t level = get_le_u32(data + 16);
    // Bounds the shift below and with it the size of the table.
    if (level > stellarium_max_level) return set_error(error, "zone level out of range");
    // Twenty zones at level 0 and four times as many at each further level: 80 at level 1, 320 at
    // level 2.
    const std::size_t zones = std::size_t{20} << (2 * level);
    // Dividing the bytes left, instead of multiplying the count, keeps a huge count from
    // overflowing the test. The same form is used for the records below.
    if ((bytes.size() - header_size) / 4 < zones)
        return set_error(error, "zone table overruns file");
    std::size_t records = 0;
    for (std::size_t z = 0; z < zones; ++z) records += get_le_u32(data + header_size + 4 * z);
    const std::size_t first = header_size + 4 * zones;
    if ((bytes.size() - first) / stellarium_hip_record_size < records)
        return set_error(error, "zone counts overrun file");
    for (std::size_t i = 0; i < records; ++i) {
        const unsigned char* r = data + first + i * stellarium_hip_record_size;
        // HIP: a signed 24-bit field; 0 for a star that is not in Hipparcos.
        std::int32_t hip = static_cast<std::int32_t>(r[0] | r[1] << 8 | r[2] << 16);
        // Bit 23 is the sign: 0xFFFFFF becomes -1 after the subtraction and is skipped with the
        // zeros.
        if (hip & 0x800000) hip -= 0x1000000;
        if (hip <= 0) continue;
        // The parallax is the signed last four bytes of the record, in hundredths of a
        // milliarcsecond: 2500 becomes 25 mas.
        const auto plx = static_cast<std::int32_t>(get_le_u32(r + 24));
        parallax_mas.emplace(hip, static_cast<float>(plx) * 0.01f);
    }
    return true;
}

void read_hip_value_table(std::string_view text, std::map<std::int32_t, float>& values) {
    for_each_hip_line(text, [&](std::string_view line, std::int32_t hip, std::size_t used) {
        const std::string rest(trim(line.substr(used)));
        // The line is already trimmed at its end, so rest can only be shorter through blanks after
        // the number. In "123 4.5" it shrinks from 4 characters to 3 and passes; in "123.5" the
        // rest ".5" keeps its length and the line is skipped.
        if (rest.empty() || rest.size() == line.size() - used) return;  // no separator
        char* end = nullptr;
        // strtod needs a terminated string, hence the copy in rest. Text after the value is
        // ignored, so further columns do no harm.
        const double v = std::strtod(rest.c_str(), &end);
        if (end == rest.c_str() || !std::isfinite(v)) return;
        values.emplace(hip, static_cast<float>(v));
    });
}

void read_hip_number_set(std::string_view text, std::set<std::int32_t>& numbers) {
    for_each_hip_line(text, [&](std::string_view line, std::int32_t hip, std::size_t used) {
        // The number must end at a blank or at the end of the line; "123A" is not taken as 123.
        // Anything after the blank is ignored.
        if (used < line.size() && line[used] != ' ' && line[used] != '\t') return;
        numbers.insert(hip);
    });
}

void read_stellarium_star_names(std::string_view text, std::map<std::int32_t, std::string>& names) {
    for_each_hip_line(text, [&](std::string_view line, std::int32_t hip, std::size_t used) {
        std::string_view rest = line.substr(used);
        // The mark must follow the digits directly. The name then runs to the next quote, without
        // any treatment of escapes, and an empty name is skipped.
        if (rest.substr(0, 4) != "|_(\"") return;
        rest.remove_prefix(4);
        const std::size_t close = rest.find('"');
        if (close == std::string_view::npos || close == 0) return;
        names.emplace(hip, std::string(rest.substr(0, close)));
    });
}

// Both outputs are 255 unless the whole text is understood. A letter alone sets only letter; a
// letter followed by "2" also sets number to 2; a letter followed by "2x" sets neither.
void parse_bayer_designation(std::string_view text, std::uint8_t& letter, std::uint8_t& number) {
    letter = 255;
    number = 255;
    std::size_t length = 0;
    const std::uint8_t index = greek_letter_index(text, length);
    if (index == 255) return;
    const std::string_view rest = text.substr(length);
    if (rest.empty()) {
        letter = index;
        return;
    }
    std::int32_t value = 0;
    std::size_t used = 0;
    // A superscript beyond 254 cannot be stored; such a text is no Bayer designation we know.
    if (!leading_int(rest, value, used) || used != rest.size() || value > 254) return;
    letter = index;
    number = static_cast<std::uint8_t>(value);
}

built_star_catalogue build_star_catalogue(const star_catalogue_sources& sources) {
    built_star_catalogue built;
    // Holds the numbers that have a record. It prevents a second record for a repeated star,
    // limits names and exoplanet lines to stars in the catalogue, and puts the names in increasing
    // number, while the records keep the order of the source.
    std::set<std::int32_t> written;
    std::map<std::int32_t, float> magnitudes;
    for (const d3_star& star : sources.stars) {
        if (written.count(star.hip)) continue;
        const auto parallax = sources.parallax_mas.find(star.hip);
        // A star without a positive parallax has no distance: with a zero error too, the reader's
        // parallax test would let it through to infinity.
        if (parallax == sources.parallax_mas.end() || !(parallax->second > 0.0f)) {
            ++built.without_parallax;
            continue;
        }
        hip_file_record record;
        record.hip = star.hip;
        record.ra_deg = star.ra_deg;
        record.dec_deg = star.dec_deg;
        record.parallax_mas = parallax->second;
        const auto error = sources.parallax_error_mas.find(star.hip);
        // A star missing from the error table is still kept, with an error of zero.
        record.parallax_error_mas =
            error == sources.parallax_error_mas.end() ? 0.0f : error->second;
        record.v_magnitude = star.v_magnitude;
        if (star.has_b_minus_v) {
            // The substitute colour is counted, so that the caller can tell how many stars have no
            // measured one.
            record.b_minus_v = star.b_minus_v;
        } else {
            record.b_minus_v = default_b_minus_v;
            ++built.without_b_minus_v;
        }
        record.multiplicity = sources.multiple_stars.count(star.hip) ? 1 : 0;
        const auto names = sources.d3_names.find(star.hip);
        if (names != sources.d3_names.end()) {
            const d3_star_name& n = names->second;
            parse_bayer_designation(n.bayer, record.bayer_letter, record.bayer_number);
            std::int32_t flamsteed = 0;
            std::size_t used = 0;
            // The designation must be digits throughout and fit int16; otherwise the field keeps
            // its default.
            if (leading_int(n.flamsteed, flamsteed, used) && used == n.flamsteed.size() &&
                flamsteed > 0 && flamsteed <= 32767)
                record.flamsteed = static_cast<std::int16_t>(flamsteed);
            const int constellation = find_constellation(n.constellation);
            // Indices 0 to 87 stand for the 88 constellations; any other result leaves the default
            // in place.
            if (constellation < 88) record.constellation = static_cast<std::uint8_t>(constellation);
        }
        built.records.push_back(record);
        written.insert(star.hip);
        magnitudes[star.hip] = star.v_magnitude;
    }

    // Names need a second pass because it runs over the finished set of written stars.
    for (std::int32_t hip : written) {
        std::string english;
        std::string japanese;
        const auto d3 = sources.d3_names.find(hip);
        if (d3 != sources.d3_names.end()) {
            english = d3->second.name;
            japanese = d3->second.name_ja;
        }
        // The d3 name comes first and the Stellarium name only fills a gap.
        if (english.empty()) {
            const auto other = sources.stellarium_names.find(hip);
            if (other != sources.stellarium_names.end()) english = other->second;
        }
        // Without an English name the star gets no line, even if a Japanese one is known.
        if (english.empty()) continue;
        if (japanese.empty()) {
            const auto translated = sources.translated_japanese.find(hip);
            if (translated != sources.translated_japanese.end() && !translated->second.empty()) {
                // Used only when d3 gives no Japanese name, and counted apart from the English
                // fallback below.
                japanese = translated->second;
                ++built.japanese_from_translation;
            }
        }
        // The reader skips a name without its Japanese column: repeat the English one there.
        if (japanese.empty()) {
            japanese = english;
            ++built.japanese_from_english;
        }
        star_name_line line;
        line.hip = hip;
        // Smaller magnitudes are brighter, so the star marks those at or above the selected
        // brightness. The lookup cannot add an entry, since the first loop stores a magnitude for
        // each number in written.
        line.mark = magnitudes[hip] <= selected_name_magnitude ? '*' : ' ';
        line.name_en = english;
        // Shortening comes last, so it applies to whichever source the name came from, the English
        // fallback included.
        line.name_ja = shortened_japanese(japanese);
        built.names.push_back(line);
    }

    // Hosts without a record are left out, so no exoplanet line refers to a star the catalogue
    // does not have.
    for (const auto& [hip, label] : sources.exoplanet_hosts)
        if (written.count(hip)) built.exoplanet_lines.push_back(format_exoplanet_line(label, hip));
    return built;
}

// The encoded records follow one another with no header or separator, in the order given.
std::string encode_hip_file(const std::vector<hip_file_record>& records) {
    std::string bytes;
    bytes.reserve(records.size() * hip_record_size);
    for (const hip_file_record& record : records) {
        const auto encoded = encode_hip_record(record);
        bytes.append(reinterpret_cast<const char*>(encoded.data()), encoded.size());
    }
    return bytes;
}

std::string format_star_names_file(const std::vector<star_name_line>& names) {
    std::string text = "% HIP *English name          Japanese name\n";
    for (const star_name_line& line : names) {
        const std::string formatted = format_star_name_line(line);
        // An empty result from the formatter means no line, so it leaves no blank line in the
        // file.
        if (!formatted.empty()) text += formatted + "\n";
    }
    return text;
}

// The lines come ready formatted from build_star_catalogue and only get their line ends here; no
// lines give an empty text, without a heading.
std::string format_exoplanets_file(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

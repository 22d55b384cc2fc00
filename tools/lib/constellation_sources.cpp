/*
 * Reads constellation data from GeoJSON and plain-text sources and joins it into file records. The
 * four readers are independent of each other; their results meet in build_constellations, which
 * makes one record per label entry and looks up its figure, boundary and, if need be, English
 * name. The readers pass over entries they cannot use instead of failing, and the builder lists
 * those it drops in unmatched. The order of labels and boundaries matters, because repeated
 * abbreviations are paired by position.
 */
#include "tools/lib/constellation_sources.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "tools/lib/geojson_features.h"
#include "deep_sky/star_catalogue_format.h"

namespace {

bool point_from(const json_value& value, constellation_boundary_point& point) {
    if (!value.is_array() || value.items.size() < 2 || !value.items[0].is_number() ||
        !value.items[1].is_number())
        return false;
    point.ra_deg = normalised_ra_deg(value.items[0].number);
    point.dec_deg = static_cast<float>(value.items[1].number);
    return true;
}

// Takes the first ring, which in GeoJSON is the outer one, and ignores holes. One bad coordinate
// rejects the whole ring, as leaving out a corner would change the shape.
bool ring_from(const json_value& polygon, std::vector<constellation_boundary_point>& points) {
    points.clear();
    if (!polygon.is_array() || polygon.items.empty() || !polygon.items[0].is_array()) return false;
    for (const json_value& coordinate : polygon.items[0].items) {
        constellation_boundary_point point;
        if (!point_from(coordinate, point)) return false;
        points.push_back(point);
    }
    // GeoJSON rings repeat their first point at the end. Here the closing point is dropped, so a
    // triangle stored as A, B, C, A leaves three points, the fewest accepted.
    if (points.size() > 1 && points.front().ra_deg == points.back().ra_deg &&
        points.front().dec_deg == points.back().dec_deg)
        points.pop_back();
    return points.size() >= 3;
}

// Cuts the suffix as a whole byte sequence, so no character is split. A name that consists of the
// suffix alone is kept, or it would become empty.
std::string without_seiza(const std::string& name) {
    static const std::string seiza = "座";
    if (name.size() > seiza.size() &&
        name.compare(name.size() - seiza.size(), seiza.size(), seiza) == 0)
        return name.substr(0, name.size() - seiza.size());
    return name;
}

}  // namespace

bool read_d3_constellations(std::string_view json, std::vector<d3_constellation>& constellations,
                            std::string* error) {
    constellations.clear();
    json_value document;
    const json_value* features = geojson_features(json, document, error);
    if (!features) return false;
    for (const json_value& feature : features->items) {
        const auto [id, properties, geometry, coordinates] = geojson_feature_parts(feature);
        constellation_boundary_point label;
        // The label position is required, while missing names are not checked here;
        // build_constellations has substitutes for an empty English or short Japanese name.
        if (!id || !id->is_string() || !properties || !coordinates ||
            !point_from(*coordinates, label))
            continue;
        d3_constellation c;
        c.abbreviation = id->text;
        c.name = properties->string_member("name");
        c.genitive = properties->string_member("gen");
        c.name_ja_full = properties->string_member("ja");
        c.name_ja = without_seiza(c.name_ja_full);
        c.label_ra_deg = label.ra_deg;
        c.label_dec_deg = label.dec_deg;
        constellations.push_back(std::move(c));
    }
    return true;
}

bool read_d3_boundaries(std::string_view json, std::vector<d3_boundary>& boundaries,
                        std::string* error) {
    boundaries.clear();
    json_value document;
    const json_value* features = geojson_features(json, document, error);
    if (!features) return false;
    for (const json_value& feature : features->items) {
        const auto [id, properties, geometry, coordinates] = geojson_feature_parts(feature);
        if (!id || !id->is_string() || !geometry) continue;
        const std::string type = geometry->string_member("type");
        if (!coordinates || !coordinates->is_array()) continue;
        // A Polygon's coordinates are one list of rings and a MultiPolygon's a list of such lists.
        // Each part becomes a boundary of its own with the same abbreviation, and other geometry
        // types add none.
        std::vector<const json_value*> polygons;
        if (type == "Polygon")
            polygons.push_back(coordinates);
        else if (type == "MultiPolygon")
            for (const json_value& polygon : coordinates->items) polygons.push_back(&polygon);
        for (const json_value* polygon : polygons) {
            d3_boundary boundary;
            boundary.abbreviation = id->text;
            if (ring_from(*polygon, boundary.points)) boundaries.push_back(std::move(boundary));
        }
    }
    return true;
}

std::map<std::string, std::vector<std::vector<std::int32_t>>> read_constellationship(
    std::string_view text, std::size_t* malformed) {
    std::map<std::string, std::vector<std::vector<std::int32_t>>> figures;
    if (malformed) *malformed = 0;
    std::istringstream lines{std::string(text)};
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string abbreviation;
        // Blank lines and comments are passed over without being counted as malformed.
        if (!(words >> abbreviation) || abbreviation[0] == '#') continue;
        long count = -1;
        std::vector<std::int32_t> numbers;
        bool ok = static_cast<bool>(words >> count) && count >= 0;
        std::string word;
        while (ok && words >> word) {
            char* end = nullptr;
            const long value = std::strtol(word.c_str(), &end, 10);
            // The whole word must be a positive number that fits 32 bits. A bad one is still
            // pushed below, but ok then ends the loop and the row is refused.
            ok = *end == '\0' && value > 0 && value <= 2147483647L;
            numbers.push_back(static_cast<std::int32_t>(value));
        }
        if (!ok || numbers.size() != static_cast<std::size_t>(count) * 2) {
            if (malformed) ++*malformed;
            continue;
        }
        auto& lines_of = figures[abbreviation];
        for (std::size_t i = 0; i + 1 < numbers.size(); i += 2) {
            if (lines_of.empty() || lines_of.back().back() != numbers[i])
                lines_of.push_back({numbers[i]});
            lines_of.back().push_back(numbers[i + 1]);
        }
    }
    return figures;
}

std::map<std::string, std::string> read_constellation_names_fab(std::string_view text) {
    std::map<std::string, std::string> names;
    std::istringstream lines{std::string(text)};
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t first = line.find('"');
        // If the first quote is missing, second is npos too, so the next test covers both cases as
        // well as an empty name.
        const std::size_t second = first == std::string::npos ? first : line.find('"', first + 1);
        if (second == std::string::npos || second == first + 1) continue;
        std::istringstream words(line.substr(0, first));
        std::string abbreviation;
        if (!(words >> abbreviation) || abbreviation[0] == '#') continue;
        // In the line Ori "Orion" the quotes are at 4 and 10, so five characters are taken.
        // emplace keeps the first name when an abbreviation comes again.
        names.emplace(abbreviation, line.substr(first + 1, second - first - 1));
    }
    return names;
}

built_constellations build_constellations(
    const std::vector<d3_constellation>& constellations, const std::vector<d3_boundary>& boundaries,
    const std::map<std::string, std::vector<std::vector<std::int32_t>>>& figures,
    const std::map<std::string, std::string>& english_names) {
    built_constellations built;
    std::map<std::string, int> seen;
    for (const d3_constellation& c : constellations) {
        const int index = find_constellation(c.abbreviation);
        // An index of 88 or more means that the abbreviation was not recognised.
        if (index >= 88) {
            built.unmatched.push_back(c.abbreviation + ": unknown abbreviation");
            continue;
        }
        // The canonical spelling, so that every reader matches it whatever case the source used.
        const std::string abbreviation = constellation_abbreviation(index);
        // Counts how often this constellation has come up, starting at 0, for one listed in
        // several parts such as Serpens. The count picks the matching boundary below.
        const int occurrence = seen[abbreviation]++;
        constellation_file_record record;
        record.abbreviation = abbreviation;
        record.second_code = abbreviation;
        record.name_en = c.name;
        if (record.name_en.empty()) {
            // english_names and figures are searched by the canonical spelling, so their keys must
            // use it; boundaries are compared by index instead.
            const auto english = english_names.find(abbreviation);
            if (english != english_names.end()) record.name_en = english->second;
        }
        record.second_name_en = c.genitive;
        // Has to follow the English fallback above, since an empty Japanese name takes over
        // whatever name_en holds by then.
        record.name_ja = c.name_ja.empty() ? record.name_en : c.name_ja;
        record.second_name_ja = c.name_ja_full;
        record.label_ra_deg = c.label_ra_deg;
        record.label_dec_deg = c.label_dec_deg;
        // The stick figure goes to the first part alone, or it would be stored again with each
        // further part.
        if (occurrence == 0) {
            const auto figure = figures.find(abbreviation);
            if (figure != figures.end()) record.stick_lines = figure->second;
        }
        int k = 0;
        for (const d3_boundary& boundary : boundaries) {
            if (find_constellation(boundary.abbreviation) != index) continue;
            // The second entry of a constellation (occurrence 1) passes over its first boundary
            // and takes the second. If there are too few, the record keeps an empty boundary.
            if (k++ == occurrence) {
                record.boundary = boundary.points;
                break;
            }
        }
        // Encoded just to learn whether the record fits the file format; the bytes are discarded
        // and the record itself is kept.
        std::string bytes;
        if (!encode_constellation_record(record, bytes)) {
            built.unmatched.push_back(abbreviation + ": figure or boundary too large");
            continue;
        }
        built.records.push_back(std::move(record));
    }
    return built;
}

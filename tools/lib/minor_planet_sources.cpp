/*
 * Turns a small-body JSON export into orbital elements and a sorted name list. parse_sbdb_export
 * finds its columns by name and keeps unreadable cells as empty optionals, leaving the decision to
 * later steps. build_minor_planet_files then splits each full name, computes the elements, files
 * the body under trans-Neptunian objects or asteroids and adds a name for numbered, named bodies.
 * Bodies dropped for lack of a number or of elements are counted; Pluto is skipped without a
 * count.
 */
#include "tools/lib/minor_planet_sources.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <set>
#include <utility>

#include "foundation/json_document.h"

namespace {

// The export's cells are judged one by one, so its reader lets loose numbers and raw control
// bytes through; its rows nest shallowly.
constexpr json_options sbdb_json_options{32, true, true};

// A number given as a JSON number or as a string of one; nothing for null, blank or junk.
std::optional<double> as_number(const json_value& v) {
    if (v.type != json_value::kind::number && v.type != json_value::kind::string)
        return std::nullopt;
    std::string_view s = v.text;
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    // from_chars accepts a minus sign but no plus, so "+1.5" would otherwise be refused.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    double value = 0.0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The end test refuses trailing characters such as the unit in "2.5 au".
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Strips spaces only; tabs and other white space stay.
std::string_view trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// "バックス(バッカス)": the name before a bracketed alternative.
std::string first_alternative(const std::string& name) {
    // npos is the largest size_t, so min picks the earlier bracket, and a name with neither is
    // kept whole.
    std::size_t cut = name.find('(');
    cut = std::min(cut, name.find("\xEF\xBC\x88"));  // fullwidth '('
    return std::string(trim(std::string_view(name).substr(0, cut)));
}

// These numbers are also in major_objects, so a body marked dwarf is marked major too. Pluto needs
// no entry, being skipped before the names are built.
const std::set<long> dwarf_planets = {1, 136199, 136108, 136472};
// Shown when a group shows selected objects only: the dwarf planets, the large trans-Neptunian
// bodies and the asteroids best known from history and spacecraft visits.
const std::set<long> major_objects = {1,     2,     3,     4,      10,     16,     21,
                                      243,   253,   433,   951,    2060,   15760,  20000,
                                      50000, 90377, 90482, 136108, 136199, 136472, 486958};

}  // namespace

// Structural faults give false with error set; a bad cell does not. After a faulty row, bodies
// still holds the rows before it, so callers must go by the result.
bool parse_sbdb_export(std::string_view json, std::vector<sbdb_body>& bodies, std::string& error) {
    bodies.clear();
    json_value root;
    if (!parse_json(json, root, &error, sbdb_json_options)) return false;
    const json_value* fields = root.find("fields");
    const json_value* data = root.find("data");
    if (root.type != json_value::kind::object || !fields || !data ||
        fields->type != json_value::kind::array || data->type != json_value::kind::array) {
        error = "not a small-body export: no \"fields\" and \"data\" arrays";
        return false;
    }
    // The order is a contract with the code below: cells 0 and 1 are text, and 2 to 8 match the
    // numbers array shifted by two.
    const char* wanted[] = {"full_name", "class", "epoch_mjd", "e", "a", "i", "om", "w", "ma"};
    std::size_t column[9];
    for (int k = 0; k < 9; ++k) {
        const auto& items = fields->items;
        const auto it = std::find_if(items.begin(), items.end(), [&](const json_value& f) {
            return f.type == json_value::kind::string && f.text == wanted[k];
        });
        if (it == items.end()) {
            error = std::string("no field \"") + wanted[k] + "\" in the export";
            return false;
        }
        column[k] = static_cast<std::size_t>(it - items.begin());
    }
    for (const json_value& row : data->items) {
        if (row.type != json_value::kind::array) {
            error = "a data row is not an array";
            return false;
        }
        const auto cell = [&](int k) -> const json_value* {
            // A row shorter than its header gives null for the absent cells, and their fields stay
            // empty.
            return column[k] < row.items.size() ? &row.items[column[k]] : nullptr;
        };
        sbdb_body body;
        if (const json_value* v = cell(0); v && v->type == json_value::kind::string)
            body.full_name = v->text;
        if (const json_value* v = cell(1); v && v->type == json_value::kind::string)
            body.orbit_class = v->text;
        // Must keep the order of wanted from "epoch_mjd" on; swapping two entries would exchange
        // elements without an error.
        std::optional<double>* numbers[] = {&body.epoch_mjd,          &body.eccentricity,
                                            &body.semi_major_axis_au, &body.inclination_deg,
                                            &body.ascending_node_deg, &body.perihelion_argument_deg,
                                            &body.mean_anomaly_deg};
        for (int k = 2; k < 9; ++k)
            if (const json_value* v = cell(k)) *numbers[k - 2] = as_number(*v);
        bodies.push_back(std::move(body));
    }
    return true;
}

// Splits from both ends: "1 Ceres (A801 AA)" gives number 1, provisional "A801 AA" and name
// "Ceres". For "(2014 MU69)" there are no leading digits and the name ends up empty.
sbdb_designation parse_sbdb_full_name(std::string_view full_name) {
    sbdb_designation d;
    std::string_view s = trim(full_name);
    std::size_t digits = 0;
    while (digits < s.size() && s[digits] >= '0' && s[digits] <= '9') ++digits;
    // Nine digits fit even a 32-bit long, so the conversion cannot overflow.
    if (digits > 0 && digits <= 9) {
        long number = 0;
        std::from_chars(s.data(), s.data() + digits, number);
        d.number = number;
        s = trim(s.substr(digits));
    }
    if (!s.empty() && s.back() == ')') {
        const std::size_t open = s.rfind('(');
        if (open != std::string_view::npos) {
            // The length leaves out both brackets: with 15 characters and the bracket at 6, 15 - 6
            // - 2 = 7 remain.
            d.provisional = std::string(trim(s.substr(open + 1, s.size() - open - 2)));
            s = trim(s.substr(0, open));
        }
    }
    d.name = std::string(s);
    return d;
}

std::optional<minor_planet_elements> elements_from_sbdb(const sbdb_body& body, long number) {
    // One missing element rejects the body, since a default of zero would describe a different
    // orbit.
    if (!body.epoch_mjd || !body.eccentricity || !body.semi_major_axis_au ||
        !body.inclination_deg || !body.ascending_node_deg || !body.perihelion_argument_deg ||
        !body.mean_anomaly_deg)
        return std::nullopt;
    const double a = *body.semi_major_axis_au;
    const double e = *body.eccentricity;
    // Admits closed orbits only: e = 1 is a parabola and beyond it a hyperbola. The number must
    // fit the record's 32-bit field.
    if (!(a > 0.0) || !(e >= 0.0 && e < 1.0) || number < 0 || number > INT32_MAX)
        return std::nullopt;
    minor_planet_elements m;
    m.number = static_cast<std::int32_t>(number);
    // MJD 61000.0 becomes JD 2461000.5.
    m.epoch_jd = *body.epoch_mjd + 2400000.5;  // MJD = JD - 2400000.5
    m.mean_anomaly_deg = static_cast<float>(*body.mean_anomaly_deg);
    m.perihelion_argument_deg = static_cast<float>(*body.perihelion_argument_deg);
    m.ascending_node_deg = static_cast<float>(*body.ascending_node_deg);
    m.inclination_deg = static_cast<float>(*body.inclination_deg);
    m.eccentricity = static_cast<float>(e);
    m.mean_motion_deg_per_day = static_cast<float>(mean_motion_from_semi_major_axis(a));
    return m;
}

minor_planet_build build_minor_planet_files(const std::vector<sbdb_body>& bodies,
                                            const japanese_name_lookup& japanese) {
    minor_planet_build build;
    // Numbers that already have a name; a repeated body still adds its elements but no second
    // name.
    std::set<long> named;
    for (const sbdb_body& body : bodies) {
        const sbdb_designation d = parse_sbdb_full_name(body.full_name);
        if (d.number == pluto_number) continue;
        const bool tno = body.orbit_class == "TNO";
        // Unnumbered trans-Neptunian objects pass and are stored with number 0, but get no name
        // entry.
        if (!tno && d.number == 0) {
            ++build.unnumbered_asteroids_dropped;
            continue;
        }
        const auto elements = elements_from_sbdb(body, d.number);
        if (!elements) {
            ++build.without_elements;
            continue;
        }
        (tno ? build.tnos : build.asteroids).push_back(*elements);
        // Columns 0-6 hold the number in the names file.
        if (d.number == 0 || d.number > 9999999 || d.name.empty() || !named.insert(d.number).second)
            continue;
        small_object_name name;
        name.number = d.number;
        name.dwarf = dwarf_planets.contains(d.number);
        name.major = major_objects.contains(d.number);
        name.english = d.name;
        // An empty lookup leaves the Japanese name blank. The key is the bare name without number
        // or provisional designation.
        if (japanese) name.japanese = first_alternative(japanese(d.name));
        build.names.push_back(std::move(name));
    }
    // Numbers are unique here thanks to the named set, so the order is fully determined. The
    // element lists stay in the order of the export.
    std::sort(
        build.names.begin(), build.names.end(),
        [](const small_object_name& a, const small_object_name& b) { return a.number < b.number; });
    return build;
}

/*
 * Loads the minor planets and their names, and answers by row where a body is, what shape it has
 * and how far its label and orbit line have faded. A row indexes both minor_planet_table and the
 * flat arrays of minor_planet_orbits, while minor_planet_numbers leads from a catalogue number to
 * a row. The element files must be read first, then the names, then create_minor_planet_orbits,
 * which looks for labels. Newly read bodies stay at the origin until update_minor_planet_positions
 * has run.
 */
#include "solar_system/minor_planets.h"

#include <array>
#include <cmath>

#include "core/loading_status.h"
#include "core/configuration.h"
#include "core/view_aids.h"
#include "core/view_camera.h"
#include "core/view_targets.h"
#include "foundation/astro.h"
#include "foundation/math3d.h"
#include "foundation/text_columns.h"
#include "foundation/units.h"
#include "solar_system/labels.h"
#include "solar_system/minor_planet_positions.h"
#include "solar_system/orbit_lines.h"

std::vector<minor_planet> minor_planet_table;
std::map<int, int> minor_planet_numbers;
minor_planet_orbit_arrays minor_planet_orbits;

// Radii in km of the drawn ellipsoid (x, y, z) and the B-V colour index.
const std::array<large_body_shape, 7> large_body_shapes = {{
    {136199, 1200, 1200, 1200, 0.71},  // Eris
    {136108, 1000, 600, 500, 0.63},    // Haumea
    {90377, 900, 900, 900, 1.23},      // Sedna
    {136472, 750, 750, 750, 0.90},     // Makemake
    {90482, 500, 500, 500, 0.68},      // Orcus
    {50000, 500, 500, 500, 0.94},      // Quaoar
    {20000, 300, 300, 300, 0.85},      // Varuna
}};

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double label_offset_km = 1400.0;
constexpr double ten_degrees = 0.17453292;
// Beyond this distance from the target a body's annotations wait for the view to pull back.
constexpr double target_reach_km = 10000.0;
constexpr double target_orbit_fade_km = 1000000.0;
constexpr double asteroid_fade_au = 3.0;
constexpr double trans_neptunian_fade_au = 60.0;

// Keeps a second asteroid file from listing the belt again; clear_minor_planets resets it.
bool asteroid_belt_made = false;

bool valid_row(int row) {
    return row >= 0 && static_cast<std::size_t>(row) < minor_planet_table.size();
}

vec3d minus(const vec3d& a, const vec3d& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// The labels and orbit lines ask the table what only it knows.
void hand_queries_to_annotations() {
    // The annotations reach this table only through these pointers and so need not depend on it.
    // Each read sets them again to the same functions.
    minor_planet_queries.trans_neptunian = is_trans_neptunian;
    minor_planet_queries.major = is_major;
    minor_planet_queries.label_alpha = minor_planet_label_alpha;
    minor_planet_queries.orbit_alpha = minor_planet_orbit_alpha;
    minor_planet_queries.build_orbit_points = build_minor_planet_orbit_points;
}

void list_asteroid_belt() {
    // The marker has to exist first: its row goes into the reference that anchors the label.
    const int marker = create_asteroid_belt_marker();
    const object_ref belt{object_marker, marker, 0};
    object_list.push_back(belt);
    const int label = create_label("Asteroid Belt", "{小惑星|しょうわくせい}{帯|たい}", belt,
                                   color_name_object, 1, config.object_name_size, 0);
    object_list.push_back({object_label, label, 0});
}

// The two fades share everything but the reference distance near the target.
struct fade_parts {
    float size = 0;  // apparent size of the orbit
    bool near_target = false;
    double reference = 0;  // parsecs, by kind
};

// row must be valid; both callers check it. The orbit's apparent size comes from its semi-major
// axis and the offset between body and camera, nearness from the body's distance to the target.
fade_parts fades_of(int row, const view_state& view) {
    fade_parts f;
    const minor_planet& body = minor_planet_table[static_cast<std::size_t>(row)];
    const vec3d p = minor_planet_position(row);
    const double au = parsecs_per_au;
    f.size = apparent_size_fade(minus(p, view.effective_camera.position), body.orbit.a * au,
                                ten_degrees);
    // Written as not-greater, so a distance that is not a number counts as near.
    f.near_target = !(length_vec3d(minus(p, target_position())) > target_reach_km * parsecs_per_km);
    f.reference =
        (body.kind != minor_planet_asteroid ? trans_neptunian_fade_au : asteroid_fade_au) * au;
    return f;
}

// Runs after each file, as a large body may stand in either. Numbers not loaded yet give -1 and
// are passed over until a later read.
void find_large_bodies() {
    for (std::size_t k = 0; k < large_body_shapes.size(); ++k) {
        const int row = find_minor_planet(large_body_shapes[k].number);
        if (row >= 0)
            minor_planet_table[static_cast<std::size_t>(row)].large_body = static_cast<int>(k);
    }
}

}  // namespace

bool minor_planet_orbit_from_elements(const minor_planet_elements& e, keplerian_orbit& orbit) {
    const double values[] = {
        e.epoch_jd,        e.mean_anomaly_deg, e.perihelion_argument_deg, e.ascending_node_deg,
        e.inclination_deg, e.eccentricity,     e.mean_motion_deg_per_day};
    for (double v : values)
        if (!std::isfinite(v)) return false;
    // No semi-major axis without a positive mean motion; an open orbit (e >= 1) has no ellipse
    // to draw and its orbit points would not be numbers.
    if (!(e.mean_motion_deg_per_day > 0) || e.eccentricity < 0 || !(e.eccentricity < 1))
        return false;
    // a = (k / n)^(2/3) AU, Kepler's third law with the Gaussian constant k in degrees per day.
    const double a = semi_major_axis_from_mean_motion(e.mean_motion_deg_per_day);
    if (!std::isfinite(a)) return false;
    // The node and the inclination come before the perihelion argument here, unlike in the record.
    // All are plain numbers, so a swapped pair would still compile.
    make_keplerian_orbit(e.epoch_jd, a, e.eccentricity, e.mean_anomaly_deg,
                         e.mean_motion_deg_per_day, e.ascending_node_deg, e.inclination_deg,
                         e.perihelion_argument_deg, orbit);
    return true;
}

bool read_minor_planets(std::FILE* file, int kind) {
    if (!file) return false;
    std::array<unsigned char, minor_planet_record_size> bytes{};
    std::size_t refused = 0, got = 0;
    // A record cut short by the end of the file is left out: its missing fields would be zeros.
    while ((got = std::fread(bytes.data(), 1, bytes.size(), file)) == bytes.size()) {
        const minor_planet_elements elements = decode_minor_planet_record(bytes.data());
        minor_planet body;
        if (!minor_planet_orbit_from_elements(elements, body.orbit)) {
            // A refused record gets no row, so a row is not the record's position in the file.
            ++refused;
            continue;
        }
        body.kind = kind;
        body.number = elements.number;
        // The table and the arrays must grow together: an append to only one of them would give
        // later bodies the position of another.
        minor_planet_table.push_back(body);
        append_orbit(body.orbit, minor_planet_orbits, kind != minor_planet_asteroid);
        // emplace leaves an existing entry alone, so a repeated number, such as the 0 of
        // provisional objects, keeps leading to the first row read.
        minor_planet_numbers.emplace(body.number, static_cast<int>(minor_planet_table.size()) - 1);
    }
    const bool ok = !std::ferror(file);
    const char* name = kind == minor_planet_asteroid ? "mp.dat" : "TNO.dat";
    report_refused_records(name, refused, "elements that give no closed orbit");
    if (got > 0) report_refused_records(name, 1, "the last record is cut short");
    if (kind == minor_planet_asteroid && !asteroid_belt_made) {
        asteroid_belt_made = true;
        list_asteroid_belt();
    }
    find_large_bodies();
    hand_queries_to_annotations();
    return ok;
}

bool read_minor_planets(std::FILE* file) {
    return read_minor_planets(file, minor_planet_asteroid);
}

bool read_trans_neptunian_objects(std::FILE* file) {
    return read_minor_planets(file, minor_planet_trans_neptunian);
}

void clear_minor_planets() {
    minor_planet_table.clear();
    minor_planet_numbers.clear();
    minor_planet_orbits = minor_planet_orbit_arrays{};
    asteroid_belt_made = false;
}

bool read_small_object_names(std::FILE* file) {
    if (!file) return false;
    const float offset = static_cast<float>(label_offset_km * parsecs_per_km);
    std::string line;
    while (read_text_line(line, file, small_object_line_room)) {
        small_object_name entry;
        if (!parse_small_object_name_line(line, entry)) continue;
        // Numbers beyond an int are in no element file.
        if (entry.number < 0 || entry.number > 0x7fffffffL) continue;
        // The element files must be loaded by now: a name whose number has no row is dropped.
        const int row = find_minor_planet(static_cast<int>(entry.number));
        if (row < 0) continue;
        minor_planet& body = minor_planet_table[static_cast<std::size_t>(row)];
        // A second line for the same body would draw a second label over the first.
        if (body.label >= 0) continue;
        body.dwarf = entry.dwarf ? 1 : 0;
        body.major = entry.major ? 1 : 0;
        const bool dwarf = body.dwarf != 0;
        const object_ref named{object_minor_planet, row, 0};
        // The stored label row also marks the body as named: a later line for it is skipped, and
        // create_minor_planet_orbits gives it an orbit line.
        body.label = create_label(
            entry.english, entry.japanese, named,
            dwarf ? color_name_dwarf_planet : color_name_small_object, 1,
            dwarf ? config.dwarf_planet_name_size : config.small_object_name_size, offset);
        object_list.push_back({object_label, body.label, 0});
    }
    return !std::ferror(file);
}

void create_minor_planet_orbits() {
    for (std::size_t row = 0; row < minor_planet_table.size(); ++row) {
        const minor_planet& body = minor_planet_table[row];
        if (body.label < 0) continue;
        // Only named bodies get this far. The points are left empty here;
        // build_minor_planet_orbit_points fills them through the query table.
        orbit_line line;
        line.ref = {object_minor_planet, static_cast<int>(row), 0};
        line.colour = body.dwarf ? color_orbit_dwarf_planet : color_orbit_small_object;
        line.width = config.orbit_width;
        add_orbit_line(line);
    }
}

// These bodies enter object_list themselves, while the name reader lists only labels. Those
// missing from the element files are left out.
void register_large_bodies() {
    for (const large_body_shape& shape : large_body_shapes) {
        const int row = find_minor_planet(shape.number);
        if (row >= 0) object_list.push_back({object_minor_planet, row, 0});
    }
}

int find_minor_planet(int number) {
    const auto it = minor_planet_numbers.find(number);
    return it == minor_planet_numbers.end() ? -1 : it->second;
}

// The arrays hold AU, the result is in parsecs. A row not solved yet reads as the origin, which is
// also the answer for an invalid row.
vec3d minor_planet_position(int row) {
    if (!valid_row(row)) return {};
    const std::size_t i = static_cast<std::size_t>(row);
    const double s = parsecs_per_au;
    return {minor_planet_orbits.x[i] * s, minor_planet_orbits.y[i] * s,
            minor_planet_orbits.z[i] * s};
}

void build_minor_planet_orbit_points(orbit_line& line) {
    // Cleared before the checks, so a line of another kind or with a bad row ends up empty and not
    // with old points.
    line.points.clear();
    const int row = line.ref.index;
    if (line.ref.kind != object_minor_planet || !valid_row(row)) return;
    const keplerian_orbit& orbit = minor_planet_table[static_cast<std::size_t>(row)].orbit;
    const double s = parsecs_per_au;
    line.points.reserve(orbit_point_count);
    for (int i = 0; i < orbit_point_count; ++i) {
        // i stops one step short of the full circle, so the first point is not repeated at the
        // end.
        const vec3d p = orbit_point_at_anomaly(orbit, 2 * pi * i / orbit_point_count);
        line.points.push_back({p.x * s, p.y * s, p.z * s});
    }
}

bool is_trans_neptunian(int row) {
    return valid_row(row) && minor_planet_table[static_cast<std::size_t>(row)].kind != 0;
}

bool is_major(int row) {
    return valid_row(row) && minor_planet_table[static_cast<std::size_t>(row)].major != 0;
}

// Zero radii mean that there is no ellipsoid: the row is invalid or its body is not in
// large_body_shapes.
void large_body_radii(int row, double& x_km, double& y_km, double& z_km) {
    x_km = y_km = z_km = 0;
    if (!valid_row(row)) return;
    const int k = minor_planet_table[static_cast<std::size_t>(row)].large_body;
    if (k < 0 || static_cast<std::size_t>(k) >= large_body_shapes.size()) return;
    const large_body_shape& shape = large_body_shapes[static_cast<std::size_t>(k)];
    x_km = shape.radius_x_km;
    y_km = shape.radius_y_km;
    z_km = shape.radius_z_km;
}

void update_minor_planet_positions(double jd) {
    // One pass over the flat arrays; the records' own position fields are not kept up.
    solve_orbit_arrays(minor_planet_orbits, jd);
}

float minor_planet_label_alpha(int row, const view_state& view) {
    if (!valid_row(row)) return 0;
    const fade_parts f = fades_of(row, view);
    // Near the target the view-distance fade is left out, so closing in on a body does not hide
    // its name that way. Elsewhere the reference is 3 or 60 AU.
    return f.near_target ? f.size : f.size * fade_above_ratio(view.view_distance, f.reference);
}

float minor_planet_orbit_alpha(int row, const view_state& view) {
    if (!valid_row(row)) return 0;
    const fade_parts f = fades_of(row, view);
    // Unlike the label, the orbit line of a near body still fades with view distance, but against
    // 1,000,000 km and not 3 or 60 AU.
    const double reference = f.near_target ? target_orbit_fade_km * parsecs_per_km : f.reference;
    return f.size * fade_above_ratio(view.view_distance, reference);
}

#include "solar_system/minor_planets.h"

#include <array>
#include <cmath>

#include "core/configuration.h"
#include "foundation/astro.h"
#include "foundation/text_columns.h"

std::vector<minor_planet> minor_planet_table;
std::map<int, int> minor_planet_numbers;
std::vector<minor_planet_label> minor_planet_labels;
std::vector<minor_planet_orbit_line> minor_planet_orbit_lines;
int asteroid_belt_label = -1;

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
constexpr int asteroid_belt_marker = 0;  // the only marker
constexpr double label_offset_km = 1400.0;

double au_pc() {
    return astro_units().au_in_pc;
}

bool valid_row(int row) {
    return row >= 0 && static_cast<std::size_t>(row) < minor_planet_table.size();
}

// Where the labels go until the solar system's label records take them.
int add_minor_planet_label(minor_planet_label label) {
    minor_planet_labels.push_back(std::move(label));
    return static_cast<int>(minor_planet_labels.size()) - 1;
}

void find_large_bodies() {
    for (std::size_t k = 0; k < large_body_shapes.size(); ++k) {
        const int row = find_minor_planet(large_body_shapes[k].number);
        if (row >= 0)
            minor_planet_table[static_cast<std::size_t>(row)].large_body = static_cast<int>(k);
    }
}

}  // namespace

vec3d asteroid_belt_marker_position() {
    return {2.5 * au_pc(), 0, 0};
}

bool minor_planet_orbit_from_elements(const minor_planet_elements& e, keplerian_orbit& orbit) {
    const double values[] = {
        e.epoch_jd,        e.mean_anomaly_deg, e.perihelion_argument_deg, e.ascending_node_deg,
        e.inclination_deg, e.eccentricity,     e.mean_motion_deg_per_day};
    for (double v : values)
        if (!std::isfinite(v)) return false;
    // No semi-major axis without a positive mean motion.
    if (!(e.mean_motion_deg_per_day > 0) || e.eccentricity < 0) return false;
    // a = (k / n)^(2/3) AU, Kepler's third law with the Gaussian constant k in degrees per day.
    const double a = semi_major_axis_from_mean_motion(e.mean_motion_deg_per_day);
    if (!std::isfinite(a)) return false;
    make_keplerian_orbit(e.epoch_jd, a, e.eccentricity, e.mean_anomaly_deg,
                         e.mean_motion_deg_per_day, e.ascending_node_deg, e.inclination_deg,
                         e.perihelion_argument_deg, orbit);
    return true;
}

bool read_minor_planets(std::FILE* file, int kind) {
    if (!file) return false;
    std::array<unsigned char, minor_planet_record_size> bytes{};
    // A record cut short by the end of the file is left out: its missing fields would be zeros.
    while (std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size()) {
        const minor_planet_elements elements = decode_minor_planet_record(bytes.data());
        minor_planet body;
        if (!minor_planet_orbit_from_elements(elements, body.orbit)) continue;
        body.kind = kind;
        body.number = elements.number;
        minor_planet_table.push_back(body);
        minor_planet_numbers.emplace(body.number, static_cast<int>(minor_planet_table.size()) - 1);
    }
    const bool ok = !std::ferror(file);
    if (kind == minor_planet_asteroid && asteroid_belt_label < 0) {
        minor_planet_label belt;
        belt.ref = {object_marker, asteroid_belt_marker, 0};
        belt.colour = color_name_object;
        belt.size = config.object_name_size;
        belt.english = "Asteroid Belt";
        belt.japanese = "{小惑星|しょうわくせい}{帯|たい}";
        asteroid_belt_label = add_minor_planet_label(std::move(belt));
    }
    find_large_bodies();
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
    minor_planet_labels.clear();
    minor_planet_orbit_lines.clear();
    asteroid_belt_label = -1;
}

bool read_small_object_names(std::FILE* file) {
    if (!file) return false;
    const double offset = label_offset_km * astro_units().pc_km_inv;
    std::string line;
    while (read_text_line(line, file, small_object_line_room)) {
        small_object_name entry;
        if (!parse_small_object_name_line(line, entry)) continue;
        // Numbers beyond an int are in no element file.
        if (entry.number < 0 || entry.number > 0x7fffffffL) continue;
        const int row = find_minor_planet(static_cast<int>(entry.number));
        if (row < 0) continue;
        minor_planet& body = minor_planet_table[static_cast<std::size_t>(row)];
        body.dwarf = entry.dwarf ? 1 : 0;
        body.major = entry.major ? 1 : 0;
        minor_planet_label label;
        label.ref = {object_minor_planet, row, 0};
        label.colour = body.dwarf ? color_name_dwarf_planet : color_name_small_object;
        label.size = body.dwarf ? config.dwarf_planet_name_size : config.small_object_name_size;
        label.offset = offset;
        label.english = std::move(entry.english);
        label.japanese = std::move(entry.japanese);
        body.label = add_minor_planet_label(std::move(label));
    }
    return !std::ferror(file);
}

void create_minor_planet_orbits() {
    minor_planet_orbit_lines.clear();
    for (std::size_t row = 0; row < minor_planet_table.size(); ++row) {
        const minor_planet& body = minor_planet_table[row];
        if (body.label < 0) continue;
        minor_planet_orbit_lines.push_back(
            {{object_minor_planet, static_cast<int>(row), 0},
             body.dwarf ? color_orbit_dwarf_planet : color_orbit_small_object,
             config.orbit_width});
    }
}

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

vec3d minor_planet_position(int row) {
    if (!valid_row(row)) return {};
    const vec3d& p = minor_planet_table[static_cast<std::size_t>(row)].orbit.position;
    const double s = au_pc();
    return {p.x * s, p.y * s, p.z * s};
}

void build_minor_planet_orbit_points(int row, std::vector<vec3d>& points) {
    points.clear();
    if (!valid_row(row)) return;
    const keplerian_orbit& orbit = minor_planet_table[static_cast<std::size_t>(row)].orbit;
    const double s = au_pc();
    for (int i = 0; i < 200; ++i) {
        const vec3d p = orbit_point_at_anomaly(orbit, 2 * pi * i / 200);
        points.push_back({p.x * s, p.y * s, p.z * s});
    }
}

bool is_trans_neptunian(int row) {
    return valid_row(row) && minor_planet_table[static_cast<std::size_t>(row)].kind != 0;
}

bool is_major(int row) {
    return valid_row(row) && minor_planet_table[static_cast<std::size_t>(row)].major != 0;
}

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
    for (minor_planet& body : minor_planet_table) update_orbit_position(body.orbit, jd);
}

void draw_minor_planet_points(const view_state&) {}

/*
 * Turns the bytes of a model file into two maps and a set of point lists, and adds up light and
 * dust along rays through the densities those maps shape. galaxy_ray_chord gives a start and a
 * length in the form march_galaxy_ray takes; each step of the march asks galaxy_densities_at for
 * one point, which combines the maps with the bulge table, and the extinction table dims what the
 * step emits. Loading replaces our_galaxy_model, while the density and ray functions take their
 * model as a const argument. scatter_galaxy_points draws from the shared random stream, so its
 * result depends on the draws made before it.
 */
#include "deep_sky/galaxy_structure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>

#include "foundation/approx_exp.h"
#include "foundation/celestial_frames.h"
#include "foundation/colour.h"
#include "foundation/math3d.h"
#include "foundation/random.h"
#include "foundation/record_bytes.h"

// Until a load succeeds the maps hold zeros, so inside them brightness is 0 and the young disc
// gives no light there.
galaxy_model our_galaxy_model;

namespace {

constexpr float young_temperature_k = 10000.0f;
constexpr float old_colour_index = 1.2f;

vec3f srgb_blackbody(float temperature_k) {
    const vec3f c = blackbody_colour(temperature_k);
    return {linear_to_srgb(c.x), linear_to_srgb(c.y), linear_to_srgb(c.z)};
}

// A byte of trunc(v x 255) for v in [0, 1]; NaN and values below 0 give 0.
std::uint8_t unit_byte(float v) {
    // The negated test also catches NaN, which fails every comparison and has no defined
    // conversion to an integer.
    if (!(v > 0)) return 0;
    return static_cast<std::uint8_t>(std::min(v, 1.0f) * 255.0f);
}

// Each pixel is a four-byte float in the file, though it is kept as one byte in memory.
std::size_t map_bytes() {
    return galaxy_map_pixels * 4;
}

}  // namespace

// A file value of 0 becomes 0.3 x 255 = 76.5, cut to 76, which sample_galaxy_maps turns back into
// about 0.298, close to the 0.3 it gives outside the map.
std::uint8_t galaxy_brightness_byte(float v) {
    return unit_byte(0.7f * v + 0.3f);
}

std::uint8_t galaxy_dust_byte(float v) {
    return unit_byte(v);
}

bool parse_galaxy_model(const std::vector<unsigned char>& bytes, galaxy_model& out,
                        std::string& error) {
    std::size_t at = 0;
    // Each advance of at follows a check of this kind, so at never passes the size and the
    // unsigned subtraction cannot wrap.
    auto have = [&](std::size_t n) { return bytes.size() - at >= n; };
    // Filled apart from out and moved there last, so the early returns have nothing to undo.
    galaxy_model model;
    for (int m = 0; m < 2; ++m) {
        // Each map comes after a width and a height that the fixed 512 x 512 layout ignores.
        if (!have(8 + map_bytes())) {
            error = m == 0 ? "the disc brightness map is cut short" : "the dust map is cut short";
            return false;
        }
        at += 8;
        std::vector<std::uint8_t>& map = m == 0 ? model.disc_brightness_map : model.dust_map;
        for (std::size_t i = 0; i < galaxy_map_pixels; ++i, at += 4) {
            const float v = get_le_f32(bytes.data() + at);
            map[i] = m == 0 ? galaxy_brightness_byte(v) : galaxy_dust_byte(v);
        }
    }
    for (int k = 0; k < galaxy_point_list_count; ++k) {
        if (!have(4)) {
            error = "point list " + std::to_string(k) + " is missing";
            return false;
        }
        const std::int32_t n = static_cast<std::int32_t>(get_le_u32(bytes.data() + at));
        at += 4;
        if (n < 0) {
            error = "point list " + std::to_string(k) + " has a negative count";
            return false;
        }
        // The count is checked against what is left before anything is reserved.
        if ((bytes.size() - at) / 12 < static_cast<std::size_t>(n)) {
            error = "point list " + std::to_string(k) + " holds fewer than its " +
                    std::to_string(n) + " points";
            return false;
        }
        std::vector<vec3f>& list = model.point_lists[k];
        list.resize(static_cast<std::size_t>(n));
        for (vec3f& p : list) {
            p = {get_le_f32(bytes.data() + at), get_le_f32(bytes.data() + at + 4),
                 get_le_f32(bytes.data() + at + 8)};
            at += 12;
        }
    }
    // Bytes after the last list are ignored.
    out = std::move(model);
    return true;
}

galaxy_model_status read_galaxy_model_file(const std::string& path, galaxy_model& model,
                                           std::string& error) {
    // An empty path, or any failure to open, counts as missing, not just an absent file.
    file_ptr file(path.empty() ? nullptr : std::fopen(path.c_str(), "rb"));
    if (!file) return galaxy_model_status::missing;
    std::vector<unsigned char> bytes;
    unsigned char chunk[65536];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    // fread returns 0 both at the end of the file and on an error; without this test a failed read
    // would be parsed as a short file.
    if (std::ferror(file.get())) {
        error = "it cannot be read";
        return galaxy_model_status::refused;
    }
    return parse_galaxy_model(bytes, model, error) ? galaxy_model_status::loaded
                                                   : galaxy_model_status::refused;
}

bool load_galaxy_model(const directory_spec& directory) {
    const std::string path = data_file_path(directory, galaxy_model_file_name);
    std::string error;
    switch (read_galaxy_model_file(path, our_galaxy_model, error)) {
        case galaxy_model_status::loaded:
            return true;
        case galaxy_model_status::missing:
            return false;
        case galaxy_model_status::refused:
            std::fprintf(stderr,
                         "celvan: \"%s\" is not used: %s; our galaxy is drawn without its maps "
                         "and model stars\n",
                         galaxy_model_file_name, error.c_str());
            return false;
    }
    return false;
}

galaxy_map_sample sample_galaxy_maps(const galaxy_model& model, float x, float y) {
    const galaxy_map_position p = galaxy_map_position_of(x, y);
    galaxy_map_sample s;
    if (p.column >= 0 && p.column < galaxy_map_size && p.row >= 0 && p.row < galaxy_map_size) {
        const std::size_t i = static_cast<std::size_t>(p.row) * galaxy_map_size +
                              static_cast<std::size_t>(p.column);
        s.brightness = model.disc_brightness_map[i] / 255.0f;
        // Bytes 0 to 255 span 0.004 to 0.0064, so a zero byte meets the value used outside the map
        // without a jump.
        s.dust = 0.004f + model.dust_map[i] * 0.0024f / 255.0f;
    }
    return s;
}

std::vector<float> build_bulge_density_table() {
    const double re = galaxy_bulge_effective_radius_pc, r0 = galaxy_sun_centre_pc;
    // de Vaucouleurs-like spheroid normalised to 0.0011 at the Sun.
    const double k = 0.0011 * std::exp(7.669 * std::pow(r0 / re, 0.25) -
                                       r0 / galaxy_disc_scale_length_pc);
    std::vector<float> table(galaxy_bulge_rows);
    // The -0.875 power diverges at u = 0, so this row is set outright and the loop starts at 1.
    table[0] = std::numeric_limits<float>::infinity();
    for (int i = 1; i < galaxy_bulge_rows; ++i) {
        // u counts effective radii from 0 to 5, and 5 x 2700 pc is the 13500 pc extent that
        // galaxy_densities_at scales its row by.
        const double u = 5.0 * i / (galaxy_bulge_rows - 1);
        table[i] = static_cast<float>(k * std::pow(re * u / r0, -0.875) *
                                      std::exp(-7.669 * std::pow(u, 0.25)));
    }
    return table;
}

std::vector<std::array<float, 3>> build_extinction_table() {
    std::vector<std::array<float, 3>> table(galaxy_extinction_rows);
    for (int i = 0; i < galaxy_extinction_rows; ++i) {
        const double x = i / 100.0;
        // Red, green and blue fade at different rates: row 100, optical depth 1, holds about 0.37,
        // 0.26 and 0.17, so dust reddens the light behind it.
        table[i] = {static_cast<float>(std::exp(-x)), static_cast<float>(std::exp(-1.33 * x)),
                    static_cast<float>(std::exp(-1.78 * x))};
    }
    return table;
}

const galaxy_tables& shared_galaxy_tables() {
    static const galaxy_tables tables{build_bulge_density_table(), build_extinction_table()};
    return tables;
}

int extinction_row(float tau) {
    if (!(tau > 0)) return 0;
    // The limit is applied before the cast, so a huge depth cannot overflow the int. A depth of
    // 0.237 reads row 23.
    return static_cast<int>(std::min(100.0f * tau, 500.0f));
}

galaxy_densities galaxy_densities_at(const galaxy_model& model, const galaxy_tables& tables,
                                     const vec3f& p) {
    const float r = std::sqrt(p.x * p.x + p.y * p.y);
    const float z = std::fabs(p.z);
    const galaxy_map_sample m = sample_galaxy_maps(model, p.x, p.y);
    const float radial = r / galaxy_disc_scale_length_pc;
    // Dividing by the squared axis ratio makes the bulge's shells flattened: 840 pc above the
    // centre counts as 1000 pc in the plane, and both read row 222.
    const float rs = std::sqrt(r * r + p.z * p.z / galaxy_bulge_axis_ratio_squared);
    const float row = rs * (galaxy_bulge_rows / galaxy_bulge_extent_pc);
    // Written so that a point that is not a number reads the last row rather than no row.
    const std::size_t i = row < galaxy_bulge_rows - 1 ? static_cast<std::size_t>(row)
                                                      : galaxy_bulge_rows - 1;
    const float bulge = tables.bulge_density[i];
    galaxy_densities d;
    // The radial and vertical falloffs multiply, so one exponential of their sum serves for both.
    // The brightness map scales the young disc alone; the old population follows neither map.
    d.young = approx_exp_neg(radial + z / galaxy_young_scale_height_pc) * m.brightness;
    d.old = galaxy_thick_disc_weight * approx_exp_neg(radial + z / galaxy_thick_scale_height_pc) +
            bulge;
    d.dust = approx_exp_neg(radial + z / galaxy_dust_scale_height_pc) * m.dust;
    return d;
}

// The index must stay above -0.73 for a positive temperature. The old population's 1.2 gives 7300
// / 1.93, about 3782 K.
float colour_index_temperature(float b_minus_v) {
    return 7300.0f / (b_minus_v + 0.73f);
}

// Computed on the first call and kept, because the march asks for it on every ray.
const vec3f& galaxy_young_colour() {
    static const vec3f c = srgb_blackbody(young_temperature_k);
    return c;
}

const vec3f& galaxy_old_colour() {
    static const vec3f c = srgb_blackbody(colour_index_temperature(old_colour_index));
    return c;
}

float march_galaxy_ray(const galaxy_model& model, const galaxy_tables& tables,
                       const vec3f& direction, const vec3f& start, float length, float tau_max,
                       float step_length, float rgb[3]) {
    // The extinction table ends at optical depth 5, so a higher limit is cut to that.
    tau_max = std::min(tau_max, 5.0f);
    // The floor of 0.3 bounds the step of shallow rays. In the plane with step_length 40 a level
    // ray steps 40 / 0.387, about 103 pc, and a vertical one 31 pc.
    const float m = 1.29f * std::max(std::fabs(direction.z), 0.3f);
    const vec3f& young = galaxy_young_colour();
    const vec3f& old = galaxy_old_colour();
    vec3f p = start;
    float step = (step_length + 0.29f * std::fabs(p.z)) / m;
    float tau = 0, travelled = 0;
    float a[3] = {0, 0, 0};
    if (length > 0) {
        do {
            const galaxy_densities d = galaxy_densities_at(model, tables, p);
            const float y = d.young * step, o = d.old * step;
            const std::array<float, 3>& t = tables.extinction[extinction_row(tau)];
            a[0] += (o * old.x + y * young.x) * t[0];
            a[1] += (o * old.y + y * young.y) * t[1];
            a[2] += (o * old.z + y * young.z) * t[2];
            // Added after the emission, so a step's light is dimmed by the dust in front of it and
            // not by its own.
            tau += d.dust * step;
            // The step that crosses the limit is already counted, so the returned depth can exceed
            // tau_max.
            if (tau > tau_max) break;
            p.x += step * direction.x;
            p.y += step * direction.y;
            p.z += step * direction.z;
            travelled += step;
            // Recomputed from the new height: steps are short near the plane, where the dust is
            // thin and dense, and lengthen away from it.
            step = (step_length + 0.29f * std::fabs(p.z)) / m;
        } while (travelled < length);
    }
    // The factors 1.33 and 1.78 must match those in build_extinction_table, or light from behind
    // would redden differently from the galaxy's own.
    rgb[0] = approx_exp_neg(tau) * rgb[0] + a[0];
    rgb[1] = approx_exp_neg(1.33f * tau) * rgb[1] + a[1];
    rgb[2] = approx_exp_neg(1.78f * tau) * rgb[2] + a[2];
    return tau;
}

galaxy_chord galaxy_ray_chord(const vec3f& eye, const vec3f& direction) {
    constexpr float f = galaxy_bound_flattening;
    // Stretching z by 1 / f turns the flattened bound into a sphere. The direction loses its unit
    // length in this and is normalised again below.
    vec3f d{direction.x, direction.y, direction.z / f};
    const float dl = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    galaxy_chord chord;
    if (!(dl > 0)) return chord;
    d = {d.x / dl, d.y / dl, d.z / dl};
    const vec3f e{eye.x, eye.y, eye.z / f};
    const float b = d.x * e.x + d.y * e.y + d.z * e.z;
    const float c = e.x * e.x + e.y * e.y + e.z * e.z - galaxy_bound_radius_squared;
    const float disc = b * b - c;
    if (!(disc > 0)) return chord;
    const float root = std::sqrt(disc);
    // The far crossing is at or behind the eye, so nothing of the bound lies ahead.
    if (!(root - b > 0)) return chord;
    const float t0 = -b - root;
    vec3f start = e, span;
    // The eye is inside the bound, so the chord runs from the eye to the far crossing. From
    // outside it runs between both crossings: an eye 30000 pc out in the plane, looking at the
    // centre, starts at 20000 pc and gets 40000 pc.
    if (t0 <= 0) {
        const float t1 = root - b;
        span = {t1 * d.x, t1 * d.y, t1 * d.z};
    } else {
        start = {e.x + t0 * d.x, e.y + t0 * d.y, e.z + t0 * d.z};
        span = {2 * root * d.x, 2 * root * d.y, 2 * root * d.z};
    }
    chord.hit = true;
    chord.start = {start.x, start.y, start.z * f};
    // z is scaled back before the length is taken, so the length is in true parsecs: straight up
    // from the centre gives 6000, not 20000.
    span.z *= f;
    chord.length = std::sqrt(span.x * span.x + span.y * span.y + span.z * span.z);
    return chord;
}

std::vector<vec3f> scatter_galaxy_points(int n, float w_disc, float w_inner, float w_outer) {
    std::vector<vec3f> points;
    if (n <= 0) return points;
    points.reserve(static_cast<std::size_t>(n));
    // The weights need not add up to 1, but their sum must be positive. Weights 2, 1, 1 give the
    // limits 0.5 and 0.75.
    const double sum = static_cast<double>(w_disc) + w_inner + w_outer;
    const double p_disc = w_disc / sum, p_inner = p_disc + w_inner / sum;
    const mat3d& g2s = celestial_frames().gal_to_scene;
    constexpr double two_pi = 2 * std::numbers::pi;
    auto spheroid = [&](double radius, double z_factor) {
        // A uniform cosine spreads points evenly over the sphere, which z_factor then flattens.
        const double c = 2 * uniform_random() - 1;
        const double phi = two_pi * uniform_random();
        const double s = std::sqrt(std::max(0.0, 1 - c * c));
        return vec3d{galaxy_sun_centre_pc + radius * s * std::cos(phi),
                     radius * s * std::sin(phi), z_factor * radius * c};
    };
    for (int i = 0; i < n; ++i) {
        // The draws come in this order on every machine, so every display casts the same rays.
        const double u = uniform_random();
        vec3d g;
        // A disc point takes at least five draws and a spheroid point three, so changing one
        // branch shifts every later point.
        if (u < p_disc) {
            // The radius is uniform, not the area, so points crowd toward the centre.
            const double r = 20000 * uniform_random();
            // A draw of 0 would give an infinite height, so it is drawn again.
            double v = uniform_random();
            while (v == 0) v = uniform_random();
            double h = -1050 * std::log(v);
            if (uniform_random() > 0.5) h = -h;
            const double phi = two_pi * uniform_random();
            g = {galaxy_sun_centre_pc + r * std::cos(phi), r * std::sin(phi), h};
        } else if (u < p_inner) {
            g = spheroid(galaxy_bulge_effective_radius_pc, 0.84);
        } else {
            g = spheroid(18000, 0.3);
        }
        const vec3d s = mat3d_mul_vec3d(g2s, g);
        points.push_back(
            {static_cast<float>(s.x), static_cast<float>(s.y), static_cast<float>(s.z)});
    }
    return points;
}

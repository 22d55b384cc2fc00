/*
 * Turns the catalogue files into tables and works out how they are to be drawn, keeping no state
 * of its own. Fixed-size binary records are decoded byte by byte; nearby galaxies are also indexed
 * by letter and number, and the name file is joined through that index, so the galaxies must be
 * read before the names. Distant objects are sorted into colour bins by a function the caller
 * passes in. The remaining functions compute fades, strides and colours from their arguments
 * alone.
 */
#include "deep_sky/galaxy_catalogues.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "deep_sky/globular_cluster_data.h"
#include "foundation/colour.h"
#include "foundation/record_bytes.h"
#include "foundation/text_columns.h"
#include "foundation/text_encoding.h"

// Needs 27 readable bytes. The number starts at the unaligned offset 23, so the fields are fetched
// singly instead of overlaying a struct, which would pad. A size of 10 arcminutes at 1e6 pc gives
// a radius of about 1454 pc.
nearby_galaxy decode_nearby_galaxy(const unsigned char* r) {
    nearby_galaxy g;
    g.ra = get_le_f32(r);
    g.dec = get_le_f32(r + 4);
    g.distance = get_le_f32(r + 8);
    g.size = get_le_f32(r + 12);
    g.unused = get_le_f32(r + 16);
    g.galaxy_class = r[20];
    g.group = r[21];
    g.letter = static_cast<char>(r[22]);
    g.number = static_cast<int>(get_le_u32(r + 23));
    // Half the diameter, arcminutes to radians, times the distance.
    g.radius = static_cast<float>(g.size * 0.00014544410838021173 * g.distance);
    g.position = equatorial_to_scene(g.ra, g.dec, g.distance);
    return g;
}

namespace {

// The letters that get a number index; a galaxy with another letter can never receive a name.
bool indexed_letter(char c) {
    return c == '*' || c == 'N' || c == 'P' || c == 'T' || c == 'U';
}

}  // namespace

bool read_nearby_galaxy_file(const std::string& path, nearby_galaxy_catalogue& out) {
    out = nearby_galaxy_catalogue();
    // The opening is tried separately so that a file that cannot be opened returns false, while an
    // empty one succeeds with no galaxies.
    if (file_ptr probe(std::fopen(path.c_str(), "rb")); !probe) return false;
    // A partial last record is dropped; the whole ones before it stand.
    read_fixed_records<nearby_galaxy_record_size>(
        path, out.galaxies, [](const unsigned char* b) { return decode_nearby_galaxy(b); });
    for (std::size_t i = 0; i < out.galaxies.size(); ++i) {
        const nearby_galaxy& g = out.galaxies[i];
        const vec3d p{g.position.x, g.position.y, g.position.z};
        if (g.galaxy_class == 7) {
            // Several class-7 galaxies: the last one read is the Andromeda viewpoint.
            out.andromeda = p;
            out.has_andromeda = true;
        } else if (g.letter == 'N' && g.number == 4486) {
            out.virgo = p;
            out.has_virgo = true;
        }
        // emplace keeps the first entry, so of two records with the same letter and number the
        // earlier one gets the name.
        if (indexed_letter(g.letter)) out.indexes[g.letter].emplace(g.number, static_cast<int>(i));
    }
    return true;
}

void read_nearby_galaxy_names(std::FILE* stream, nearby_galaxy_catalogue& c) {
    std::string line, number, english, japanese;
    while (read_text_line(line, stream, 100)) {
        if (!column_text(line, 1, 7, number)) continue;
        char* end = nullptr;
        const long n = std::strtol(number.c_str(), &end, 10);
        // strtol consumed nothing, so the column holds no number.
        if (end == number.c_str()) continue;
        const char letter = line[0];
        if (!indexed_letter(letter)) continue;
        const auto map = c.indexes.find(letter);
        if (map == c.indexes.end()) continue;
        const auto at = map->second.find(static_cast<int>(n));
        if (at == map->second.end()) continue;
        if (!column_text(line, 10, 29, english)) continue;
        // A line without a Japanese name still counts and shows the English one in both languages.
        if (!column_text(line, 30, 90, japanese)) japanese = english;
        c.names.push_back({text_to_utf8(japanese), text_to_utf8(english)});
        nearby_galaxy& g = c.galaxies[static_cast<std::size_t>(at->second)];
        // Names are only appended, so earlier labels stay valid. A second line for the same galaxy
        // moves its label to the newer name.
        g.label = static_cast<int>(c.names.size()) - 1;
        g.selected = line.size() > 9 && line[9] != ' ';
    }
}

namespace {

// The limits are applied before the cast, since converting an out-of-range double to int is
// undefined.
int clamped_bin(double k, int count) {
    if (!(k >= 0)) return 0;  // NaN too
    if (k >= count - 1) return count - 1;
    return static_cast<int>(k);
}

}  // namespace

// Ten equal steps from -0.35 to 0.5: 0.1 gives 5.29 and so bin 5, and 0.5 gives 10, which is
// clamped to 9.
int sdss_galaxy_bin(float c) {
    return clamped_bin((c + 0.35) / 0.85 * 10, sdss_galaxy_bin_count);
}

// Twenty equal steps from 0.1 to 1.75: 1.0 gives 10.9 and so bin 10.
int quasar_bin(float c) {
    return clamped_bin((c - 0.1) / 1.65 * 20, quasar_bin_count);
}

bool read_sdss_file(const std::string& path, int bin_count, int (*bin_of)(float),
                    sdss_bins& bins) {
    bins.assign(static_cast<std::size_t>(bin_count), {});
    if (file_ptr probe(std::fopen(path.c_str(), "rb")); !probe) return false;
    std::vector<sdss_point> points;
    read_fixed_records<16>(path, points, [](const unsigned char* r) {
        sdss_point p;
        p.ra = get_le_f32(r);
        p.dec = get_le_f32(r + 4);
        p.distance = get_le_f32(r + 8);
        p.bin_value = get_le_f32(r + 12);
        p.position = equatorial_to_scene(p.ra, p.dec, p.distance);
        return p;
    });
    // The index is not checked, so bin_of must stay within 0 to bin_count - 1. File order is kept
    // inside each bin.
    for (const sdss_point& p : points) bins[static_cast<std::size_t>(bin_of(p.bin_value))].push_back(p);
    return true;
}

// Goes negative below 10000 pc, so callers must test the result before using it as a brightness.
float nearby_galaxy_fade(double d) {
    if (d > 1e9) return static_cast<float>(1e9 / d);
    if (d < 30000) return static_cast<float>((d - 10000) / 20000);
    return 1;
}

// Falls linearly from f0 at l2 to 0 at l1, and below 0 beyond it, so the caller culls at l1 first.
// With l2 50, l1 100 and e 75 the result is half of f0.
float galaxy_distance_fade(float f0, double e, double l1, double l2) {
    if (e > l2 && l1 > l2) return static_cast<float>(f0 * (1 - (e - l2) / (l1 - l2)));
    return f0;
}

sdss_plan plan_sdss_layer(double d, float pixel_angle, float size, double d0, double d1,
                          double d2, int thinning) {
    sdss_plan plan;
    if (!(d >= 1000) || !(pixel_angle > 0) || d < d0) return plan;
    double a = 1;
    const double x = size * 0.001 / pixel_angle;
    plan.point_size = static_cast<float>(std::max(x, 1.0));
    // A point cannot shrink below one pixel, so it is dimmed instead: x of 0.5 gives size 1 and
    // half the alpha.
    if (x < 1) a = x;
    // The ramp is linear in the logarithm of the distance: between 5e7 and 5e8 it reaches one half
    // near 1.58e8.
    if (d < d1) a *= (std::log(d) - std::log(d0)) / (std::log(d1) - std::log(d0));
    if (d > d2) a /= (d / d2) * (d / d2);
    a *= 0.7;
    // Also bounds the loop below, which can double at most 11 times from here.
    if (!(a > 1e-5)) return plan;
    int stride = 1;
    // Alpha too faint to show is traded for fewer, brighter points with the same total light:
    // 0.006 becomes 0.024 with stride 4.
    while (a < 0.02) {
        a *= 2;
        stride *= 2;
    }
    const int t = std::clamp(thinning, 0, 10);
    // Thinning makes the same trade: t of 3 turns alpha 0.024 and stride 4 into 0.192 and 32. Once
    // alpha is capped at 1, further thinning does dim the layer.
    a *= static_cast<double>(1 << t);
    stride <<= t;
    plan.alpha = static_cast<float>(std::min(a, 1.0));
    plan.stride = stride;
    return plan;
}

vec3f sdss_galaxy_bin_colour(int bin, int bin_count) {
    // A single bin would divide by zero, so it takes the red end.
    const double t = bin_count > 1 ? static_cast<double>(bin) / (bin_count - 1) : 0;
    const double b_v = (1 - t) * 2.2 - 0.2;
    const vec3f c = blackbody_colour(static_cast<float>(7300 / (b_v + 0.73)));
    return {linear_to_srgb(0.9f * c.x), linear_to_srgb(0.9f * c.y), linear_to_srgb(0.9f * c.z)};
}

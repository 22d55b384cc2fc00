/*
 * Decodes cluster records and the star model of a cluster from binary files, and works out sizes,
 * opacities and fades from distance. A record becomes a scene position and a tint; a model's stars
 * are sorted into groups by colour index, with the large ones kept in a list of their own. The
 * planning and fade functions keep no state, while make_cluster_cloud advances the shared random
 * stream.
 */
#include "deep_sky/globular_cluster_data.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cctype>
#include <cstring>
#include <limits>
#include <numbers>

#include "foundation/celestial_frames.h"
#include "foundation/colour.h"
#include "foundation/math3d.h"
#include "platform/ini_file.h"
#include "foundation/random.h"
#include "foundation/record_bytes.h"

vec3f equatorial_to_scene(float ra_deg, float dec_deg, float distance) {
    const double a = ra_deg * std::numbers::pi / 180.0, d = dec_deg * std::numbers::pi / 180.0;
    const vec3d eq{std::cos(d) * std::cos(a), std::cos(d) * std::sin(a), std::sin(d)};
    const vec3d p = scale_vec3d(mat3d_mul_vec3d(celestial_frames().eq_to_ecl, eq), distance);
    return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}

float cluster_temperature(float b_v) {
    constexpr float hottest = 40000.0f;
    // The floor on the divisor, 0.1825, holds the result at 40000 K for indices below about -0.55.
    // fmax ignores a NaN operand, so a NaN index gives 40000 K too.
    return 7300.0f / std::fmax(b_v + 0.73f, 7300.0f / hottest);
}

namespace {

void set_max_scaled_colour(float out[3], float temperature) {
    const vec3f c = blackbody_colour(temperature);
    vec3f s{linear_to_srgb(c.x), linear_to_srgb(c.y), linear_to_srgb(c.z)};
    s = normalize_to_max_component(s);
    out[0] = s.x;
    out[1] = s.y;
    out[2] = s.z;
}

}  // namespace

// r must point to at least 40 bytes: a 12-byte name, then seven little-endian floats.
globular_cluster decode_globular_cluster(const unsigned char* r) {
    globular_cluster g;
    std::memcpy(g.name, r, 12);
    // The last name byte is overwritten, so a name that fills its field still ends, at 11
    // characters.
    g.name[11] = 0;
    float* fields[7] = {&g.ra, &g.dec, &g.distance, &g.unused1, &g.size, &g.b_v, &g.unused2};
    for (int i = 0; i < 7; ++i) *fields[i] = get_le_f32(r + 12 + 4 * i);
    g.position = equatorial_to_scene(g.ra, g.dec, g.distance);
    set_max_scaled_colour(g.colour, cluster_temperature(g.b_v));
    if (equals_ignoring_case(g.name, "NGC 6205"))
        g.kind = 1;
    else if (equals_ignoring_case(g.name, "NGC 5139"))
        g.kind = 2;
    return g;
}

bool read_globular_cluster_file(const std::string& path, std::vector<globular_cluster>& out) {
    out.clear();
    // The probe tells a file that cannot be opened, which gives false, from one without a whole
    // record, which gives true and an empty list.
    if (file_ptr probe(std::fopen(path.c_str(), "rb")); !probe) return false;
    // A partial last record is dropped; the whole ones before it stand.
    read_fixed_records<globular_cluster_record_size>(
        path, out, [](const unsigned char* b) { return decode_globular_cluster(b); });
    return true;
}

float cluster_model_brightness(float magnitude) {
    // Magnitude 19 gives 1 and magnitude 16.5 gives e, about 2.72.
    return std::exp(0.4f * (19.0f - magnitude));
}

float cluster_model_size(float brightness) {
    return brightness >= 1.0f ? std::sqrt(brightness) : 1.0f;
}

// The last bound exceeded wins, so the bounds must ascend. Bound 0 is not tested: any lower index,
// or NaN, falls into group 0.
int cluster_model_group(float b_v) {
    int group = 0;
    for (int i = 1; i < cluster_model_group_count; ++i)
        if (b_v > cluster_model_group_bounds[i]) group = i;
    return group;
}

bool read_cluster_model_file(const std::string& path, float cluster_size, cluster_model& model) {
    // A failed read leaves the model without stars but with its group colours set.
    model = cluster_model();
    for (int i = 0; i < cluster_model_group_count; ++i) {
        const vec3f c = blackbody_colour(7300.0f / (cluster_model_group_bounds[i] + 0.73f));
        model.group_colours[i] = {linear_to_srgb(c.x), linear_to_srgb(c.y), linear_to_srgb(c.z)};
    }
    file_ptr f(std::fopen(path.c_str(), "rb"));
    if (!f) return false;
    unsigned char head[4];
    if (std::fread(head, 1, 4, f.get()) != 4) return false;
    const std::int32_t count = static_cast<std::int32_t>(get_le_u32(head));
    if (std::fseek(f.get(), 0, SEEK_END) != 0) return false;
    const long end = std::ftell(f.get());
    // Checked before any star is read: a 64-byte file has room for (64 - 4) / 20 = 3. Longer files
    // pass, and their tail is ignored.
    if (count < 0 || end < 4 || (end - 4) / 20 < count) return false;
    if (std::fseek(f.get(), 4, SEEK_SET) != 0) return false;
    const star_colour_table& table = star_colour_table_value();
    cluster_model read;
    read.group_colours = model.group_colours;
    unsigned char r[20];
    for (std::int32_t i = 0; i < count; ++i) {
        if (std::fread(r, 1, 20, f.get()) != 20) return false;
        cluster_model_star s;
        const float x = get_le_f32(r), y = get_le_f32(r + 4), z = get_le_f32(r + 8);
        const float m = get_le_f32(r + 12);
        s.b_v = get_le_f32(r + 16);
        const float t = cluster_temperature(s.b_v);
        const float b = cluster_model_brightness(m);
        s.size = cluster_model_size(b);
        s.position = {x * cluster_size, y * cluster_size, z * cluster_size};
        set_point_style_temperature(s.style, t);
        star_point_style(table, s.style, b);
        const vec3f c = blackbody_colour(t);
        s.colour[0] = linear_to_srgb(c.x);
        s.colour[1] = linear_to_srgb(c.y);
        s.colour[2] = linear_to_srgb(c.z);
        // Size 3 means brightness 9, so stars brighter than about magnitude 13.5 go here.
        if (s.size > 3)
            read.bright.push_back(s);
        else
            read.groups[cluster_model_group(s.b_v)].push_back(s);
    }
    model = std::move(read);
    return true;
}

std::vector<vec3f> make_cluster_cloud(int count) {
    std::vector<vec3f> cloud;
    cloud.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        const double phi = 2 * std::numbers::pi * uniform_random();
        const double c = 2 * uniform_random() - 1;
        // The radius can be negative, which only mirrors the point through the centre.
        const double r = gaussian_random();
        const double s = std::sqrt(1 - c * c);
        cloud.push_back({static_cast<float>(r * s * std::cos(phi)),
                         static_cast<float>(r * s * std::sin(phi)), static_cast<float>(r * c)});
    }
    return cloud;
}

cluster_model_plan plan_cluster_model(double d, float pixel_angle) {
    cluster_model_plan plan;
    if (!(d >= 4 && d <= 30000) || !(pixel_angle > 0)) return plan;
    // Fades linearly over the outer half of the range, so 22500 pc gives 0.5; beyond 100 pc the
    // inverse square is applied as well.
    double a = d > 15000 ? (30000 - d) / 15000 : 1;
    const double k = d / 100;
    if (k > 1) a /= k * k;
    const double pf = 0.001 / pixel_angle;
    double alpha = a;
    // A point smaller than a pixel is kept at size 1 and dimmed by the same ratio instead.
    if (pf < 1) {
        alpha = a * pf;
        plan.point_size = 1;
    } else {
        plan.point_size = static_cast<float>(pf);
    }
    // At 30000 pc a is 0 and no stride brings a point up to 0.03.
    if (!(a > 0)) return plan;
    // Just inside 30000 pc a is tiny: the steps are counted, not added one at a time.
    double steps = 0;
    if (alpha < 0.03) {
        // Each step adds a to alpha until it reaches 0.03. At 1250 pc with pf at least 1, a is
        // 0.0064, so 4 steps give alpha 0.032 and stride 5.
        steps = std::ceil((0.03 - alpha) / a);
        // Rounding can leave the sum just under the floor, and one more step makes up for it.
        if (alpha + steps * a < 0.03) ++steps;
    }
    plan.alpha = static_cast<float>(alpha + steps * a);
    // Compared as a double first, since converting a count beyond the int range is undefined.
    plan.stride = steps < std::numeric_limits<int>::max() - 1 ? static_cast<int>(steps) + 1
                                                              : std::numeric_limits<int>::max();
    return plan;
}

float cluster_layer_fade(double d) {
    if (!(d >= 4000)) return 0;
    // Rises linearly from 0 at 4000 to 1 at 50000, so 27000 gives 0.5.
    return d < 50000 ? static_cast<float>((d - 4000) / 46000) : 1.0f;
}

float cluster_point_alpha(float fade, double n, double p) {
    // -1 marks the case where p does not exceed n; with fade and n not negative, a real result
    // cannot be mistaken for it.
    if (!(p > n)) return -1;
    return static_cast<float>(fade * n / p);
}

float anchor_label_alpha(float f, double d2, double dc2) {
    if (d2 > 1 && dc2 > 0) {
        // Ratios d2 / dc2 from 0.003 to 0.013 ramp the result from 0 to f, and smaller ones turn
        // its sign.
        const double u = 100 * d2 / dc2 - 0.3;
        if (u < 1) return static_cast<float>(f * u);
    }
    return f;
}

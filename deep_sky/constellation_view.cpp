/*
 * Works out what the constellation layers show, without calling GL. The fade functions turn
 * distances into an alpha and a sphere radius, and the stick-figure functions turn HIP numbers
 * into vertices around the camera, using the shared star table and its index. The cap test then
 * tells the illustration layer which figures it can skip.
 */
#include "deep_sky/constellation_view.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "deep_sky/constellations.h"
#include "deep_sky/globular_clusters.h"
#include "deep_sky/star_brightness.h"
#include "deep_sky/star_catalogue.h"
#include "deep_sky/star_colours.h"
#include "foundation/math3d.h"
#include "platform/ini_file.h"

double constellation_fade(double d) {
    const double start = constellation_fade_start(), end = constellation_fade_end();
    // With the start at 0.4 of the end distance, a view at 0.7 of it gets 0.5.
    if (!(d > start)) return 1.0;
    return 1.0 - (d - start) / (end - start);
}

constellation_layer_look faded_layer_look(bool in_space, double anchor_from_sun_pc,
                                          double view_distance_pc, double sky_radius,
                                          double surface_radius) {
    if (!in_space) return {true, 1.0f, surface_radius};
    // The anchor's distance is a separate cutoff: it drops the layer even when the view distance
    // alone would leave some alpha.
    if (anchor_from_sun_pc > constellation_fade_end()) return {};
    const double alpha = constellation_fade(view_distance_pc);
    if (!(alpha > 0)) return {};
    return {true, static_cast<float>(alpha), sky_radius};
}

bool constellation_always_shown(std::string_view abbreviation) {
    return equals_ignoring_case(abbreviation, "UMa") || equals_ignoring_case(abbreviation, "Ori") ||
           equals_ignoring_case(abbreviation, "Cen");
}

float stick_figure_alpha(std::string_view abbreviation, double b) {
    if (constellation_always_shown(abbreviation)) return 1.0f;
    return b > 0 ? static_cast<float>(b) : -1.0f;
}

bool stick_figure_vertex(const star_record* star, const vec3d& camera, double radius,
                         bool in_space, vec3d& vertex) {
    vec3d offset;
    if (!star)
        offset = subtract_vec3d(omega_centauri_position, camera);
    else
        offset = in_space && star->point_state != point_hidden
                     ? star->direction
                     : subtract_vec3d(star->position, camera);
    const double length = length_vec3d(offset);
    // With radius 10, an offset of (3, 4, 0) has length 5: in space it stays, on the surface it
    // becomes (6, 8, 0).
    if (!(in_space && length <= radius)) {
        // A star at the camera itself has no direction to draw toward.
        if (!(length > 0) || !std::isfinite(length)) return false;
        offset = scale_vec3d(offset, radius / length);
    }
    vertex = offset;
    return true;
}

std::vector<std::vector<vec3d>> stick_figure_strips(
    const std::vector<std::vector<std::int32_t>>& lines, const vec3d& camera, double radius,
    bool in_space) {
    std::vector<std::vector<vec3d>> strips;
    strips.reserve(lines.size());
    for (const std::vector<std::int32_t>& line : lines) {
        std::vector<vec3d> strip;
        strip.reserve(line.size());
        for (const std::int32_t hip : line) {
            const star_record* star = nullptr;
            // This marker stands for the cluster, not a catalogue star, so it skips the lookup and
            // leaves star null.
            if (hip != omega_centauri_stick_point) {
                const auto found = hip_index.find(hip);
                if (found == hip_index.end() || found->second >= star_table.size()) continue;
                star = &star_table[found->second];
            }
            vec3d p;
            if (stick_figure_vertex(star, camera, radius, in_space, p)) strip.push_back(p);
        }
        // Added even when empty, so strips keep matching the input lines by index.
        strips.push_back(std::move(strip));
    }
    return strips;
}

float constellation_line_width(float pixel_angle) {
    if (!(pixel_angle > 0) || !std::isfinite(pixel_angle)) return 1.0f;
    return 0.001f / pixel_angle;
}

bool sky_cap_in_view(const vec3f& centre, float cos_radius, const vec3d& eye, const vec3d& forward,
                     double half_angle) {
    constexpr double pi = 3.14159265358979323846;
    const double k = length_vec3d(eye);
    // Near the sphere the eye's shift grows too large for a useful test. A cosine of -1 marks a
    // figure without a usable cap, and the negated comparisons let NaN through as in view.
    if (!(k < 0.95) || !(cos_radius > -1) || !(half_angle >= 0)) return true;
    // A cap of 20 degrees, an eye at 0.5 (30 degrees) and a half-angle of 40 give a reach of 90,
    // so a centre 100 degrees off the axis is skipped.
    const double reach =
        std::acos(std::min(1.0, static_cast<double>(cos_radius))) + std::asin(k) + half_angle;
    if (reach >= pi) return true;
    const vec3d c{centre.x, centre.y, centre.z};
    const double along = dot_vec3d(c, forward) / (length_vec3d(c) * length_vec3d(forward));
    // Clamping guards acos against rounding just past 1.
    return !(std::acos(std::clamp(along, -1.0, 1.0)) > reach);
}

/*
 * Turns star temperatures into colours, point sizes and sprite images. Temperatures are sorted
 * into logarithmic steps, each with a ramp of sRGB colours indexed by brightness, and the shared
 * table is built on first use. A point style needs its temperature set first, because the later
 * brightness call reads the stored temperature and colour scale. The sprites use the same step
 * temperatures, so sprite i belongs to colour step i.
 */
#include "deep_sky/star_colours.h"

#include <algorithm>
#include <cmath>

#include "foundation/colour.h"
#include "foundation/math3d.h"

namespace {

constexpr int sprite_side = 128;
// Must not exceed the steps of the colour table, since render_star_sprites reads one step
// temperature per sprite.
constexpr int sprite_count = 16;

vec3f divided_by(const vec3f& c, float d) {
    return {c.x / d, c.y / d, c.z / d};
}

float component(const vec3f& c, int k) {
    return k == 0 ? c.x : k == 1 ? c.y : c.z;
}

}  // namespace

vec3f star_step_linear_colour(float temperature) {
    const vec3f xyz = planck_xyz(temperature);
    // The negated test also catches NaN; white is returned instead of dividing by zero.
    if (!(xyz.y > 0)) return {1, 1, 1};
    // Dividing by Y fixes the luminance at 1, so the middle column of the matrix appears as plain
    // constants below.
    const float x = xyz.x / xyz.y, z = xyz.z / xyz.y;
    // IEC 61966-2-1 XYZ (D65) to linear sRGB.
    return {3.2406f * x - 1.5372f - 0.4986f * z, -0.9689f * x + 1.8758f + 0.0415f * z,
            0.0557f * x - 0.2040f + 1.0570f * z};
}

star_colour_table build_star_colour_table(float lowest, float highest) {
    star_colour_table t;
    t.lowest = lowest;
    t.highest = highest;
    const double low = std::log10(lowest);
    // Equal steps in the logarithm mean a constant ratio. From 2000 to 40000 K in 16 steps the
    // ratio is about 1.221, so step 1 lies near 2442 K and the first bound near 2210 K.
    const double delta = (std::log10(highest) - low) / (t.steps - 1);
    for (int i = 0; i < t.steps; ++i) {
        t.step_temperatures.push_back(static_cast<float>(std::pow(10.0, low + i * delta)));
        // There is one bound fewer than steps, as the last step has no upper limit.
        if (i + 1 < t.steps)
            t.step_bounds.push_back(
                static_cast<float>(std::pow(10.0, low + i * delta + delta / 2)));
    }
    for (int i = 0; i < t.steps; ++i) {
        vec3f c = star_step_linear_colour(t.step_temperatures[static_cast<std::size_t>(i)]);
        // The weakest channel becomes 1, so the ramp saturates the strong channels first.
        const float weakest = min_component_vec3f(c);
        // Skipped for a zero or negative channel, which can occur for colours outside sRGB;
        // dividing would give infinities or flip the signs.
        if (weakest > 0) c = divided_by(c, weakest);
        std::vector<vec3f> ramp;
        ramp.reserve(static_cast<std::size_t>(t.levels) + 1);
        for (int j = 0; j <= t.levels; ++j) {
            const float f = static_cast<float>(j) / static_cast<float>(t.levels);
            // Clamping happens in linear light before the sRGB encoding. A channel twice the
            // weakest is full halfway up the ramp, so bright stars turn towards white.
            ramp.push_back({linear_to_srgb(std::clamp(c.x * f, 0.0f, 1.0f)),
                            linear_to_srgb(std::clamp(c.y * f, 0.0f, 1.0f)),
                            linear_to_srgb(std::clamp(c.z * f, 0.0f, 1.0f))});
        }
        t.ramps.push_back(std::move(ramp));
    }
    return t;
}

const star_colour_table& star_colour_table_value() {
    // A function-local static is initialised once, even when several threads arrive together.
    static const star_colour_table table = build_star_colour_table(2000.0f, 40000.0f);
    return table;
}

// Takes the first bound above the temperature, which relies on the bounds ascending. With the 2000
// to 40000 K table 5000 K gives step 5, and a value equal to a bound goes to the step above it.
int star_colour_step(const star_colour_table& table, float temperature) {
    for (std::size_t i = 0; i < table.step_bounds.size(); ++i)
        if (temperature < table.step_bounds[i]) return static_cast<int>(i);
    // Not below any bound, NaN included.
    return table.steps - 1;
}

vec3f star_ramp_colour(int step, const star_colour_table& table, float brightness) {
    if (table.ramps.empty()) return {0, 0, 0};
    step = std::clamp(step, 0, static_cast<int>(table.ramps.size()) - 1);
    const auto& ramp = table.ramps[static_cast<std::size_t>(step)];
    // NaN is replaced first because clamp would let it through, and converting NaN to int is
    // undefined.
    const float b = std::clamp(std::isnan(brightness) ? 0.0f : brightness, 0.0f, 1.0f);
    const int level =
        std::min(static_cast<int>(table.levels * b), static_cast<int>(ramp.size()) - 1);
    return ramp[static_cast<std::size_t>(level)];
}

int brightness_percent(float b) {
    if (b > 1) return 100;
    // Written as a negation so that NaN gives 0 along with the negative values.
    if (!(b >= 0)) return 0;
    return static_cast<int>(100 * b);
}

// Holds the part that depends on temperature alone, so star_point_style can run again for a new
// brightness without recomputing the black-body colour.
void set_point_style_temperature(point_style& style, float temperature) {
    style.temperature = temperature;
    const vec3f c = blackbody_colour(temperature);
    style.colour_scale = std::max({c.x, c.y, c.z});
    style.colour_min = min_component_vec3f(c);
}

void star_point_style(const star_colour_table& table, point_style& style, float brightness) {
    style.step = star_colour_step(table, style.temperature);
    style.brightness_percentage = brightness_percent(brightness);
    const vec3f c = star_ramp_colour(style.step, table, brightness);
    style.colour[0] = c.x;
    style.colour[1] = c.y;
    style.colour[2] = c.z;
    const float h = style.colour_scale * brightness;
    // The square root makes the point's area, not its width, grow with brightness. A value of 16
    // gives size 4, and the cap of 50 is reached at 2500.
    style.point_size = std::min(h > 1 ? std::sqrt(h) : 1.0f, 50.0f);
    style.small = style.point_size <= 1;
}

bool render_star_sprites(image_buffer& image, float core_exponent, float edge_exponent) {
    if (!alloc_image(image, sprite_side * sprite_count, sprite_side, 4)) return false;
    const star_colour_table& table = star_colour_table_value();
    const float centre = sprite_side / 2.0f;
    for (int i = 0; i < sprite_count; ++i) {
        const vec3f linear = normalize_to_max_component(
            star_step_linear_colour(table.step_temperatures[static_cast<std::size_t>(i)]));
        float c[3], core[3];
        for (int k = 0; k < 3; ++k) {
            // Negative channels are raised to 0 first, since pow of a negative base with a
            // fractional exponent is NaN.
            c[k] = std::pow(std::max(component(linear, k), 0.0f), core_exponent);
            // Each channel is full out to 32c and gone at 64c, so a channel at 1 just fills the
            // half width of 64 while one at 0.5 ends at 32. The centre is therefore white and the
            // rim takes the strongest colour.
            core[k] = 32 * c[k];
        }
        for (int j = 0; j < sprite_side; ++j) {
            for (int col = 0; col < sprite_side; ++col) {
                const float rho = std::hypot(j - centre, col - centre);
                float v[3];
                for (int k = 0; k < 3; ++k) {
                    const float edge = 64 * c[k] - core[k];
                    if (rho <= core[k]) {
                        v[k] = 1;
                    } else if (!(edge > 0)) {
                        v[k] = 0;
                    } else {
                        const float f = 1 - (rho - core[k]) / edge;
                        // Past the outer radius f is negative and is caught before pow.
                        v[k] = f < 0 ? 0 : linear_to_srgb(std::pow(f, edge_exponent));
                    }
                }
                // Alpha follows the summed channels up to 1, so the rim fades out and pixels
                // without light are fully transparent.
                put_rgba_pixel(image, sprite_side * i + col, j, v[0], v[1], v[2],
                               std::min(1.0f, v[0] + v[1] + v[2]));
            }
        }
    }
    return true;
}

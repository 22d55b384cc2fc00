#pragma once
// Star colours from black-body temperatures, their point styles and the 16 star sprites.
#include <array>
#include <cstdint>
#include <vector>

#include "foundation/image_buffer.h"
#include "foundation/math_types.h"

struct star_colour_table {
    int steps = 16;
    float lowest = 2000, highest = 40000;   // kelvin
    int levels = 255;                       // each ramp has levels + 1 entries
    std::vector<float> step_temperatures;   // steps entries, logarithmic
    std::vector<float> step_bounds;         // steps - 1 geometric midpoints
    std::vector<std::vector<vec3f>> ramps;  // sRGB, [step][level]
};

star_colour_table build_star_colour_table(float lowest, float highest);
// The table of 2000..40000 K, built once.
const star_colour_table& star_colour_table_value();

// Linear colour of a step's temperature from its CIE XYZ (x/Y, 1, z/Y through the sRGB matrix).
vec3f star_step_linear_colour(float temperature);

int star_colour_step(const star_colour_table& table, float temperature);
vec3f star_ramp_colour(int step, const star_colour_table& table, float brightness);
int brightness_percent(float b);

struct point_style {
    float temperature = 0;
    int step = 0;
    int brightness_percentage = 0;
    float colour[3] = {0, 0, 0};  // sRGB
    float point_size = 1;
    bool small = true;       // size <= 1
    float colour_scale = 1;  // largest linear component of the black-body colour
    float colour_min = 1;    // smallest one
};
void set_point_style_temperature(point_style& style, float temperature);
void star_point_style(const star_colour_table& table, point_style& style, float brightness);

// 16 sprites of 128 x 128 side by side in one RGBA image; false when the image cannot be sized.
bool render_star_sprites(image_buffer& image, float core_exponent, float edge_exponent);

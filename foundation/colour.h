#pragma once
// Physical colour: black-body radiation through the CIE 1931 2-degree observer to linear sRGB,
// the sRGB display curve, and a pixel writer.
#include <array>
#include <cstddef>

#include "foundation/image_buffer.h"
#include "foundation/math_types.h"

struct colour_matching_row {
    float x_bar = 0, y_bar = 0, z_bar = 0;
};

constexpr std::size_t colour_matching_rows = 81;

// CIE 1931 2-degree standard observer, 380..780 nm in 5 nm steps, four decimals.
const std::array<colour_matching_row, colour_matching_rows>& colour_matching_table();
// The wavelengths of the rows, nanometres.
const std::array<float, colour_matching_rows>& colour_matching_wavelengths_nm();

// Temperatures outside this range are taken at its ends by the colour functions: below it the
// single-precision exponent overflows at every wavelength, above it exp(x) - 1 loses its digits.
constexpr float blackbody_min_temperature_k = 300.0f;
constexpr float blackbody_max_temperature_k = 1e8f;

// CIE XYZ of a black body (arbitrary scale, CGS radiance times 5 nm). Zero for a temperature
// that is not positive or not a number; very high ones are taken at the maximum.
vec3f planck_xyz(float temperature_k);

// Linear sRGB of a black body, normalised to Y = 1 before the matrix; neither clamped nor
// normalised further. A temperature that is not a number is taken at the minimum.
vec3f blackbody_colour(float temperature_k);

vec3f xyz_to_linear_srgb(const vec3f& xyz);

// rgb divided by its largest component; returned unchanged when that is not positive.
vec3f normalize_to_max_component(const vec3f& rgb);

float min_component_vec3f(const vec3f& v);

// The sRGB curve through a 5001-entry table; values below 0 (and NaN) give 0, above 1 give 1.
float linear_to_srgb(float value);

// Writes one pixel of a 4-channel image as bytes trunc(c x 255) of components clamped to 0..1
// (NaN as 0). False, and nothing written, outside the image or for another channel count.
bool put_rgba_pixel(image_buffer& image, int x, int y, float r, float g, float b, float a);

/*
 * Turns a temperature into a linear sRGB colour and linear values into display values and bytes.
 * planck_xyz sums Planck's law over the observer table, blackbody_colour scales that sum to unit
 * luminance and passes it through the XYZ matrix, and the result may leave the 0..1 range. Scaling
 * by the largest component, the display curve and the byte conversion are separate steps that a
 * caller applies in that order. The only state is constant tables, one of them built on first use.
 */
#include "foundation/colour.h"

#include <cmath>
#include <cstdint>

namespace {

// CIE 1931 2-degree standard observer colour-matching functions (CIE 15, Colorimetry),
// 380..780 nm at 5 nm, rounded to four decimals; dimensionless.
constexpr std::array<colour_matching_row, colour_matching_rows> cie_1931_table = {{
    {0.0014f, 0.0000f, 0.0065f}, {0.0022f, 0.0001f, 0.0105f}, {0.0042f, 0.0001f, 0.0201f},
    {0.0076f, 0.0002f, 0.0362f}, {0.0143f, 0.0004f, 0.0679f}, {0.0232f, 0.0006f, 0.1102f},
    {0.0435f, 0.0012f, 0.2074f}, {0.0776f, 0.0022f, 0.3713f}, {0.1344f, 0.0040f, 0.6456f},
    {0.2148f, 0.0073f, 1.0391f}, {0.2839f, 0.0116f, 1.3856f}, {0.3285f, 0.0168f, 1.6230f},
    {0.3483f, 0.0230f, 1.7471f}, {0.3481f, 0.0298f, 1.7826f}, {0.3362f, 0.0380f, 1.7721f},
    {0.3187f, 0.0480f, 1.7441f}, {0.2908f, 0.0600f, 1.6692f}, {0.2511f, 0.0739f, 1.5281f},
    {0.1954f, 0.0910f, 1.2876f}, {0.1421f, 0.1126f, 1.0419f}, {0.0956f, 0.1390f, 0.8130f},
    {0.0580f, 0.1693f, 0.6162f}, {0.0320f, 0.2080f, 0.4652f}, {0.0147f, 0.2586f, 0.3533f},
    {0.0049f, 0.3230f, 0.2720f}, {0.0024f, 0.4073f, 0.2123f}, {0.0093f, 0.5030f, 0.1582f},
    {0.0291f, 0.6082f, 0.1117f}, {0.0633f, 0.7100f, 0.0782f}, {0.1096f, 0.7932f, 0.0573f},
    {0.1655f, 0.8620f, 0.0422f}, {0.2257f, 0.9149f, 0.0298f}, {0.2904f, 0.9540f, 0.0203f},
    {0.3597f, 0.9803f, 0.0134f}, {0.4334f, 0.9950f, 0.0087f}, {0.5121f, 1.0000f, 0.0057f},
    {0.5945f, 0.9950f, 0.0039f}, {0.6784f, 0.9786f, 0.0027f}, {0.7621f, 0.9520f, 0.0021f},
    {0.8425f, 0.9154f, 0.0018f}, {0.9163f, 0.8700f, 0.0017f}, {0.9786f, 0.8163f, 0.0014f},
    {1.0263f, 0.7570f, 0.0011f}, {1.0567f, 0.6949f, 0.0010f}, {1.0622f, 0.6310f, 0.0008f},
    {1.0456f, 0.5668f, 0.0006f}, {1.0026f, 0.5030f, 0.0003f}, {0.9384f, 0.4412f, 0.0002f},
    {0.8544f, 0.3810f, 0.0002f}, {0.7514f, 0.3210f, 0.0001f}, {0.6424f, 0.2650f, 0.0000f},
    {0.5419f, 0.2170f, 0.0000f}, {0.4479f, 0.1750f, 0.0000f}, {0.3608f, 0.1382f, 0.0000f},
    {0.2835f, 0.1070f, 0.0000f}, {0.2187f, 0.0816f, 0.0000f}, {0.1649f, 0.0610f, 0.0000f},
    {0.1212f, 0.0446f, 0.0000f}, {0.0874f, 0.0320f, 0.0000f}, {0.0636f, 0.0232f, 0.0000f},
    {0.0468f, 0.0170f, 0.0000f}, {0.0329f, 0.0119f, 0.0000f}, {0.0227f, 0.0082f, 0.0000f},
    {0.0158f, 0.0057f, 0.0000f}, {0.0114f, 0.0041f, 0.0000f}, {0.0081f, 0.0029f, 0.0000f},
    {0.0058f, 0.0021f, 0.0000f}, {0.0041f, 0.0015f, 0.0000f}, {0.0029f, 0.0010f, 0.0000f},
    {0.0020f, 0.0007f, 0.0000f}, {0.0014f, 0.0005f, 0.0000f}, {0.0010f, 0.0004f, 0.0000f},
    {0.0007f, 0.0002f, 0.0000f}, {0.0005f, 0.0002f, 0.0000f}, {0.0003f, 0.0001f, 0.0000f},
    {0.0002f, 0.0001f, 0.0000f}, {0.0002f, 0.0001f, 0.0000f}, {0.0001f, 0.0000f, 0.0000f},
    {0.0001f, 0.0000f, 0.0000f}, {0.0001f, 0.0000f, 0.0000f}, {0.0000f, 0.0000f, 0.0000f},
}};

// Row i lies at 380 + 5i nm, so row 0 is 380 and row 80 is 780; the spacing must match the rows of
// the colour-matching table, since both are read with the same index.
constexpr std::array<float, colour_matching_rows> make_wavelengths() {
    std::array<float, colour_matching_rows> w{};
    for (std::size_t i = 0; i < w.size(); ++i) w[i] = 380.0f + 5.0f * static_cast<float>(i);
    return w;
}
constexpr std::array<float, colour_matching_rows> cie_1931_wavelengths = make_wavelengths();

// XYZ to linear sRGB, D65 white (IEC 61966-2-1).
constexpr float xyz_to_srgb_matrix[3][3] = {
    {3.2406f, -1.5372f, -0.4986f},
    {-0.9689f, 1.8758f, 0.0415f},
    {0.0557f, -0.2040f, 1.0570f},
};

// Steps, not entries: the table holds one more, so that index 5000 stands for exactly 1.0 and
// neighbouring entries are 0.0002 apart in linear value.
constexpr int srgb_table_steps = 5000;

// The sRGB transfer curve (IEC 61966-2-1), linear value to display value, both 0..1.
float srgb_curve(float v) {
    // The straight part near black; in the table it covers indices 0 to 15, as 15 / 5000 = 0.003
    // and 16 / 5000 = 0.0032.
    if (v <= 0.0031308f) return 12.92f * v;
    return 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
}

const std::array<float, srgb_table_steps + 1>& srgb_table() {
    // A function-local static: built once, safely even if two threads ask first.
    static const std::array<float, srgb_table_steps + 1> table = [] {
        std::array<float, srgb_table_steps + 1> t{};
        for (int i = 0; i <= srgb_table_steps; ++i)
            t[i] = srgb_curve(static_cast<float>(i) / static_cast<float>(srgb_table_steps));
        return t;
    }();
    return table;
}

std::uint8_t to_byte(float c) {
    if (!(c > 0.0f)) return 0;  // also NaN
    if (c >= 1.0f) return 255;
    return static_cast<std::uint8_t>(c * 255.0f);
}

}  // namespace

const std::array<colour_matching_row, colour_matching_rows>& colour_matching_table() {
    return cie_1931_table;
}

const std::array<float, colour_matching_rows>& colour_matching_wavelengths_nm() {
    return cie_1931_wavelengths;
}

vec3f planck_xyz(float temperature_k) {
    vec3f xyz;
    if (!(temperature_k > 0.0f)) return xyz;
    // The cap keeps the denominator below from vanishing: at 1e8 K and 780 nm the exponent is
    // about 1.8e-4, and for much hotter bodies exp(x) would round to 1 in single precision and the
    // division would give infinity.
    const float t =
        temperature_k < blackbody_max_temperature_k ? temperature_k : blackbody_max_temperature_k;
    for (std::size_t i = 0; i < colour_matching_rows; ++i) {
        // Planck's law in CGS: B = 2hc^2 / l^5 / (exp(hc / (l k T)) - 1), l in cm, T in K;
        // 2hc^2 = 1.1910428e-5 erg cm^2 s^-1, hc/k = 1.4387752 cm K.
        const float l = static_cast<float>(cie_1931_wavelengths[i] * 1e-7);
        const float l2 = l * l;
        const float l4 = l2 * l2;
        const float l5 = l4 * l;
        // At 300 K this is about 126 at 380 nm, where exp overflows to infinity and the row adds
        // zero, but about 61 at 780 nm, which still fits a float. So the long-wave rows keep the
        // sum above zero.
        const float exponent = 1.4387752f / (l * t);
        const float b = (1.1910428e-5f / l5) / (std::exp(exponent) - 1.0f);
        // Each row stands for a 5 nm wide strip of the integral. The factor is common to X, Y and
        // Z, so it cancels when blackbody_colour divides by Y.
        const float weight = 5.0f * b;
        xyz.x += weight * cie_1931_table[i].x_bar;
        xyz.y += weight * cie_1931_table[i].y_bar;
        xyz.z += weight * cie_1931_table[i].z_bar;
    }
    return xyz;
}

vec3f blackbody_colour(float temperature_k) {
    float t = temperature_k;
    // Only the lower end is clamped here, which keeps xyz.y positive for the division below;
    // planck_xyz applies the upper limit itself.
    if (!(t >= blackbody_min_temperature_k)) t = blackbody_min_temperature_k;  // also NaN
    const vec3f xyz = planck_xyz(t);
    return xyz_to_linear_srgb({xyz.x / xyz.y, 1.0f, xyz.z / xyz.y});
}

// Colours outside the sRGB gamut come out with negative components, as deep reds do: X = 2, Y = 1,
// Z = 0 gives about 4.94, -0.06, -0.09. Nothing is clamped, so the caller has to deal with them.
vec3f xyz_to_linear_srgb(const vec3f& xyz) {
    const auto& m = xyz_to_srgb_matrix;
    return {m[0][0] * xyz.x + m[0][1] * xyz.y + m[0][2] * xyz.z,
            m[1][0] * xyz.x + m[1][1] * xyz.y + m[1][2] * xyz.z,
            m[2][0] * xyz.x + m[2][1] * xyz.y + m[2][2] * xyz.z};
}

// Keeps the ratios between components, so negative ones stay negative: 4, 2, -1 becomes 1, 0.5,
// -0.25.
vec3f normalize_to_max_component(const vec3f& rgb) {
    float largest = rgb.x;
    if (rgb.y > largest) largest = rgb.y;
    if (rgb.z > largest) largest = rgb.z;
    // Written as a negated test so that a NaN in x, which no comparison above replaces, also
    // returns the input unchanged.
    if (!(largest > 0.0f)) return rgb;
    return {rgb.x / largest, rgb.y / largest, rgb.z / largest};
}

// A NaN in y or z is passed over because its comparison is false, while a NaN in x is returned.
float min_component_vec3f(const vec3f& v) {
    float smallest = v.x;
    if (v.y < smallest) smallest = v.y;
    if (v.z < smallest) smallest = v.z;
    return smallest;
}

// Takes the table entry at or below the value, without interpolation: 0.5 picks entry 2500, about
// 0.735, and 0.0001 picks entry 0, so it displays as black. A NaN fails both range tests and keeps
// index 0.
float linear_to_srgb(float value) {
    // Clamp in floating point: converting a NaN or huge value to int is undefined.
    const double scaled = static_cast<double>(value) * srgb_table_steps;
    int index = 0;
    if (scaled >= srgb_table_steps)
        index = srgb_table_steps;
    else if (scaled > 0.0)
        index = static_cast<int>(scaled);
    return srgb_table()[static_cast<std::size_t>(index)];
}

// Stores the components as given, alpha included, without applying the display curve; a caller
// with linear colours passes them through linear_to_srgb first.
bool put_rgba_pixel(image_buffer& image, int x, int y, float r, float g, float b, float a) {
    if (image.channels != 4 || x < 0 || y < 0 || x >= image.width || y >= image.height)
        return false;
    // Rows are packed without padding, four bytes to a pixel: x = 3, y = 2 in a 640-wide image
    // gives (3 + 1280) * 4 = 5132. Widening before the multiplication keeps large images from
    // overflowing int.
    const std::size_t offset =
        (static_cast<std::size_t>(x) +
         static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width)) *
        4;
    // The pixel storage is sized separately from width and height, so an image whose buffer is too
    // short is refused here.
    if (offset + 4 > image.pixels.size()) return false;
    image.pixels[offset] = to_byte(r);
    image.pixels[offset + 1] = to_byte(g);
    image.pixels[offset + 2] = to_byte(b);
    image.pixels[offset + 3] = to_byte(a);
    return true;
}

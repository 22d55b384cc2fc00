/*
 * Tests the path from a temperature to a display colour: the colour-matching table weights
 * Planck's law into XYZ, a matrix turns that into linear sRGB, and a lookup table applies the sRGB
 * curve. The black-body results are held against published chromaticities and against a separate
 * double-precision sum in this code. That sum reads the same colour-matching table, so the table
 * has its own test of rows and column sums. The rest covers extreme temperatures, small vector
 * helpers and the writing of clamped pixels into an image.
 */
#include "foundation/colour.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Chromaticity (x, y) of a black body, computed here independently: Planck's law in SI units
// and double precision (CODATA 2018 h, c, k), weighted by the colour-matching table.
struct chromaticity {
    // The lower-case pair are fractions of X + Y + Z, so any common scale cancels. The capitals
    // are raw sums, of use only as ratios to each other.
    double x, y, X, Y, Z;
};
// The 5 nm step is left out of the sums because it is the same factor in X, Y and Z and drops out
// of every ratio.
chromaticity reference_planck(double temperature_k) {
    const double h = 6.62607015e-34, c = 299792458.0, k = 1.380649e-23;
    double X = 0, Y = 0, Z = 0;
    const auto& table = colour_matching_table();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const double lambda_m = (380.0 + 5.0 * static_cast<double>(i)) * 1e-9;
        // expm1 keeps its precision when the exponent is small: at 1e6 K and 555 nm it is about
        // 0.026, where exp(x) - 1 would lose digits.
        const double radiance = 2 * h * c * c / std::pow(lambda_m, 5) /
                                std::expm1(h * c / (lambda_m * k * temperature_k));
        X += radiance * table[i].x_bar;
        Y += radiance * table[i].y_bar;
        Z += radiance * table[i].z_bar;
    }
    return {X / (X + Y + Z), Y / (X + Y + Z), X, Y, Z};
}

}  // namespace

TEST(colour_matching, published_rows_and_sums) {
    const auto& table = colour_matching_table();
    const auto& wavelengths = colour_matching_wavelengths_nm();
    // 380 to 780 nm in steps of 5 gives 400 / 5 + 1 = 81 rows. The test stops here on a mismatch,
    // since the code below indexes both arrays with the same numbers.
    ASSERT_EQ(table.size(), 81u);
    EXPECT_EQ(wavelengths.front(), 380.0f);
    EXPECT_EQ(wavelengths[35], 555.0f);
    EXPECT_EQ(wavelengths.back(), 780.0f);
    struct row {
        float nm, x_bar, y_bar, z_bar;
    } rows[] = {
        {380, 0.0014f, 0.0000f, 0.0065f}, {450, 0.3362f, 0.0380f, 1.7721f},
        {500, 0.0049f, 0.3230f, 0.2720f}, {555, 0.5121f, 1.0000f, 0.0057f},
        {600, 1.0622f, 0.6310f, 0.0008f}, {650, 0.2835f, 0.1070f, 0.0000f},
        {700, 0.0114f, 0.0041f, 0.0000f}, {780, 0.0000f, 0.0000f, 0.0000f},
    };
    for (const row& r : rows) {
        // For example 555 nm gives (555 - 380) / 5 = 35.
        const auto i = static_cast<std::size_t>((r.nm - 380) / 5);
        SCOPED_TRACE(r.nm);
        EXPECT_EQ(wavelengths[i], r.nm);
        EXPECT_EQ(table[i].x_bar, r.x_bar);
        EXPECT_EQ(table[i].y_bar, r.y_bar);
        EXPECT_EQ(table[i].z_bar, r.z_bar);
    }
    // Each function sums to about 21.371 at 5 nm (equal-energy white at x = y = 1/3); a mistyped
    // digit anywhere in the upper places shows here.
    double sx = 0, sy = 0, sz = 0;
    std::size_t peak_y = 0;
    for (std::size_t i = 0; i < table.size(); ++i) {
        sx += table[i].x_bar;
        sy += table[i].y_bar;
        sz += table[i].z_bar;
        if (table[i].y_bar > table[peak_y].y_bar) peak_y = i;
    }
    // A slip of one in the fourth decimal place stays within this tolerance, so the sums catch
    // only errors of about 0.001 or more.
    EXPECT_NEAR(sx, 21.3714, 0.001);
    EXPECT_NEAR(sy, 21.3711, 0.001);
    EXPECT_NEAR(sz, 21.3715, 0.001);
    EXPECT_EQ(wavelengths[peak_y], 555.0f);
}

TEST(blackbody, chromaticity_matches_the_published_planckian_locus) {
    // CIE 1931 chromaticities of the Planckian locus (Wyszecki & Stiles, Color Science,
    // table 1(3.11)); 2856 K is CIE illuminant A.
    struct row {
        float kelvin;
        double x, y;
    } rows[] = {{2000, 0.5267, 0.4133}, {2856, 0.4476, 0.4074}, {3000, 0.4369, 0.4041},
                {4000, 0.3805, 0.3768}, {5000, 0.3451, 0.3516}, {6500, 0.3135, 0.3236},
                {10000, 0.2807, 0.2884}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.kelvin);
        const vec3f xyz = planck_xyz(r.kelvin);
        // The cast on the first term makes the whole addition run in double.
        const double sum = static_cast<double>(xyz.x) + xyz.y + xyz.z;
        EXPECT_NEAR(xyz.x / sum, r.x, 0.0003);
        EXPECT_NEAR(xyz.y / sum, r.y, 0.0003);
    }
}

TEST(blackbody, single_precision_agrees_with_a_double_precision_reference) {
    for (float kelvin :
         {500.0f, 1000.0f, 2000.0f, 3500.0f, 5800.0f, 9000.0f, 20000.0f, 40000.0f, 1e5f, 1e6f}) {
        SCOPED_TRACE(kelvin);
        const chromaticity ref = reference_planck(kelvin);
        const vec3f xyz = planck_xyz(kelvin);
        // Only ratios to Y are compared, because the reference and the tested function need not
        // share a scale.
        EXPECT_NEAR(xyz.x / xyz.y, ref.X / ref.Y, 2e-4 * ref.X / ref.Y);
        EXPECT_NEAR(xyz.z / xyz.y, ref.Z / ref.Y, 2e-4 * ref.Z / ref.Y + 1e-9);

        const vec3f rgb = blackbody_colour(kelvin);
        const vec3f expected = xyz_to_linear_srgb(
            {static_cast<float>(ref.X / ref.Y), 1.0f, static_cast<float>(ref.Z / ref.Y)});
        // The bound is relative, with a small absolute part for channels near zero. The absolute
        // value is needed because very red colours lie outside the sRGB gamut and have a negative
        // blue, which would otherwise make the bound negative.
        EXPECT_NEAR(rgb.x, expected.x, 1e-3f * std::fabs(expected.x) + 1e-5f);
        EXPECT_NEAR(rgb.y, expected.y, 1e-3f * std::fabs(expected.y) + 1e-5f);
        EXPECT_NEAR(rgb.z, expected.z, 1e-3f * std::fabs(expected.z) + 1e-5f);
    }
}

TEST(blackbody, colours_of_typical_stars) {
    const vec3f sun = blackbody_colour(5800);
    // Red above 1 is expected: the colour is scaled to a luminance of 1, not to a largest channel
    // of 1. With the sRGB weights, 0.2126 * 1.11 + 0.7152 * 0.98 + 0.0722 * 0.92 is about 1.00.
    EXPECT_NEAR(sun.x, 1.11f, 0.03f);
    EXPECT_NEAR(sun.y, 0.98f, 0.03f);
    EXPECT_NEAR(sun.z, 0.92f, 0.03f);
    const vec3f cool = blackbody_colour(3000);
    EXPECT_GT(cool.x, cool.y);
    EXPECT_GT(cool.y, cool.z);
    const vec3f hot = blackbody_colour(20000);
    EXPECT_GT(hot.z, hot.x);
    // Y before the matrix is exactly 1: the matrix's middle row applied to (X/Y, 1, Z/Y).
    const vec3f xyz = planck_xyz(5800);
    const vec3f direct = xyz_to_linear_srgb({xyz.x / xyz.y, 1.0f, xyz.z / xyz.y});
    EXPECT_EQ(sun.y, direct.y);
}

TEST(blackbody, hostile_temperatures_give_finite_colours) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const vec3f coldest = blackbody_colour(blackbody_min_temperature_k);
    const vec3f hottest = blackbody_colour(blackbody_max_temperature_k);
    struct row {
        float kelvin;
        vec3f expected;
    } rows[] = {{0, coldest},     {-50, coldest},    {1, coldest},    {150, coldest},
                {210, coldest},   {nan, coldest},    {-inf, coldest}, {inf, hottest},
                {1e20f, hottest}, {3.0e38f, hottest}};
    // NaN has to end up at the cold limit. Comparisons with NaN are false, so the outcome depends
    // on how the clamp is written, and reordering its tests can change it.
    for (const row& r : rows) {
        SCOPED_TRACE(r.kelvin);
        const vec3f c = blackbody_colour(r.kelvin);
        EXPECT_EQ(c.x, r.expected.x);
        EXPECT_EQ(c.y, r.expected.y);
        EXPECT_EQ(c.z, r.expected.z);
    }
    for (const vec3f& c : {coldest, hottest}) {
        EXPECT_TRUE(std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z));
    }
    EXPECT_GT(coldest.x, coldest.z);  // deep red
    EXPECT_GT(hottest.z, hottest.x);  // blue-white

    // Emission: nothing from a body that is not above 0 K, finite for anything hotter.
    for (float kelvin : {0.0f, -1.0f, nan}) {
        // With Y at zero, X / Y would be NaN, so code that divides by Y has to keep such
        // temperatures out first.
        const vec3f xyz = planck_xyz(kelvin);
        EXPECT_EQ(xyz.x, 0.0f);
        EXPECT_EQ(xyz.y, 0.0f);
        EXPECT_EQ(xyz.z, 0.0f);
    }
    // At 1 K the exponent at 555 nm is near 26000, far beyond what a float exponential can hold,
    // and at infinity it is 0, which makes the divisor 0. Both ends must still give finite sums.
    for (float kelvin : {1.0f, 100.0f, 1e9f, inf}) {
        const vec3f xyz = planck_xyz(kelvin);
        EXPECT_TRUE(std::isfinite(xyz.x) && std::isfinite(xyz.y) && std::isfinite(xyz.z)) << kelvin;
    }
}

// The curve is read from a table with 5000 steps per unit, and the index is cut down, not rounded:
// 0.0031308 * 5000 = 15.65 reads entry 15.
TEST(colour, srgb_curve_through_the_table) {
    EXPECT_EQ(linear_to_srgb(0.0f), 0.0f);
    EXPECT_NEAR(linear_to_srgb(1.0f), 1.0f, 1e-6f);
    EXPECT_EQ(linear_to_srgb(2.0f), linear_to_srgb(1.0f));
    EXPECT_EQ(linear_to_srgb(-0.5f), 0.0f);
    // 0.0031308 lies on the linear part: index 15 is 0.003 of the input scale.
    EXPECT_NEAR(linear_to_srgb(0.0031308f), 12.92f * 15.0f / 5000.0f, 1e-6f);
    // The power part against the sRGB formula (IEC 61966-2-1) at table points.
    for (int i : {100, 1000, 2500, 4321}) {
        const double v = i / 5000.0;
        // The small addition keeps the product just above the whole index. Without it, float
        // rounding could land just below and read the entry before.
        EXPECT_NEAR(linear_to_srgb(static_cast<float>(v) + 1e-7f),
                    1.055 * std::pow(v, 1 / 2.4) - 0.055, 1e-5)
            << i;
    }
    // Values whose conversion to int would be undefined are clamped first.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(linear_to_srgb(nan), 0.0f);
    EXPECT_EQ(linear_to_srgb(inf), linear_to_srgb(1.0f));
    EXPECT_EQ(linear_to_srgb(-inf), 0.0f);
    EXPECT_EQ(linear_to_srgb(3e38f), linear_to_srgb(1.0f));
}

TEST(colour, component_helpers) {
    // Dividing by the largest component, 2, gives exact binary fractions, so the results can be
    // compared for equality.
    const vec3f n = normalize_to_max_component({0.5f, 1.0f, 2.0f});
    EXPECT_EQ(n.x, 0.25f);
    EXPECT_EQ(n.y, 0.5f);
    EXPECT_EQ(n.z, 1.0f);
    const vec3f black = normalize_to_max_component({0, 0, 0});
    EXPECT_EQ(black.x, 0.0f);  // nothing to normalise: not NaN
    // The smallest value counts with its sign, not by magnitude: -0.2 wins although 0.1 is nearer
    // to zero.
    EXPECT_EQ(min_component_vec3f({0.3f, -0.2f, 0.1f}), -0.2f);
    EXPECT_EQ(min_component_vec3f({1, 2, 0.5f}), 0.5f);
    // The matrix takes the D65 white point (0.95047, 1, 1.08883) to about (1, 1, 1).
    const vec3f white = xyz_to_linear_srgb({0.95047f, 1.0f, 1.08883f});
    EXPECT_NEAR(white.x, 1.0f, 1e-3f);
    EXPECT_NEAR(white.y, 1.0f, 1e-3f);
    EXPECT_NEAR(white.z, 1.0f, 1e-3f);
}

TEST(colour, put_rgba_pixel_clamps_and_checks_bounds) {
    image_buffer image;
    image.width = 3;
    image.height = 2;
    image.channels = 4;
    image.size = 3 * 2 * 4;
    // The filler value 7 differs from the bytes written below, so an untouched byte can be told
    // from a written one.
    image.pixels.assign(24, 7);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    ASSERT_TRUE(put_rgba_pixel(image, 1, 1, 1.2f, -0.3f, nan, 0.5f));
    const std::size_t at = (1 + 1 * 3) * 4;
    EXPECT_EQ(image.pixels[at], 255);  // 1.2 does not wrap to 51
    EXPECT_EQ(image.pixels[at + 1], 0);
    EXPECT_EQ(image.pixels[at + 2], 0);
    // 0.5 * 255 = 127.5 is cut down to 127, not rounded up.
    EXPECT_EQ(image.pixels[at + 3], 127);
    ASSERT_TRUE(put_rgba_pixel(image, 0, 0, 1.0f, 0.0f, 0.2f, 1.0f));
    EXPECT_EQ(image.pixels[0], 255);
    EXPECT_EQ(image.pixels[2], 51);

    const std::vector<std::uint8_t> before = image.pixels;
    // Column 3 of row 0 would be byte 12, which is inside the buffer but belongs to the first
    // pixel of row 1. A check of the buffer size alone would let it through, so x needs its own
    // limit.
    EXPECT_FALSE(put_rgba_pixel(image, 3, 0, 1, 1, 1, 1));
    EXPECT_FALSE(put_rgba_pixel(image, 0, 2, 1, 1, 1, 1));
    EXPECT_FALSE(put_rgba_pixel(image, -1, 0, 1, 1, 1, 1));
    image_buffer rgb = image;
    rgb.channels = 3;
    EXPECT_FALSE(put_rgba_pixel(rgb, 0, 0, 1, 1, 1, 1));
    image_buffer short_buffer = image;
    short_buffer.pixels.resize(10);
    // The pixel is inside the width and height, but its offset (2 + 1 * 3) * 4 = 20 lies past the
    // 10 bytes left, so the real buffer length has to be checked too.
    EXPECT_FALSE(put_rgba_pixel(short_buffer, 2, 1, 1, 1, 1, 1));
    EXPECT_EQ(image.pixels, before);
}

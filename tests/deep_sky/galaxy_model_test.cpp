// The model of our galaxy without a window: its file, maps, tables, densities, the march of a
// ray against a fine-step integration, the dust column, the layer plan and the worker pool.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "deep_sky/galaxy_dust.h"
#include "deep_sky/galaxy_rays.h"
#include "deep_sky/galaxy_structure.h"
#include "foundation/approx_exp.h"
#include "foundation/record_bytes.h"

namespace {

// ---- File fixtures ----

// Maps whose pixel i holds map_value(i), then lists of 3, 2, 0 and 1 points; a list's points
// are written for at most 4 of its count (so a count may claim more than the file holds).
float first_map_value(std::size_t i) {
    return static_cast<float>(i % 11) / 10;  // 0.0 .. 1.0
}
// Lays the file out in memory as two maps, each a width and height followed by one float per
// pixel, then each list as a count and 12 bytes per point. With the default counts the lists take
// 4 x 4 + 6 x 12 = 88 bytes.
std::vector<unsigned char> model_file(const std::vector<int>& counts = {3, 2, 0, 1}) {
    std::vector<unsigned char> out;
    for (int m = 0; m < 2; ++m) {
        append_le_i32(out, 512);
        append_le_i32(out, 512);
        // The first map varies so that a pixel read from the wrong index is likely to show; the
        // second is flat.
        for (std::size_t i = 0; i < galaxy_map_pixels; ++i)
            append_le_f32(out, m == 0 ? first_map_value(i) : 0.5f);
    }
    for (std::size_t k = 0; k < counts.size(); ++k) {
        append_le_i32(out, counts[k]);
        // A count of 1 << 30 writes four points, and a negative count writes none, so a bad count
        // costs no memory here.
        for (int i = 0; i < std::min(counts[k], 4); ++i) {
            // x encodes the list and the place within it: the first point of list 3 is 300, the
            // third of list 0 is 2. A swapped list or point would change the value.
            append_le_f32(out, 100.0f * k + i);
            append_le_f32(out, -1.0f);
            append_le_f32(out, 2.5f);
        }
    }
    return out;
}

// Bytes of one map: two 4-byte sizes and a 4-byte float per pixel. Twice this is the offset of the
// first list count, from which the truncation test measures its cuts.
constexpr std::size_t map_section = 8 + 4 * galaxy_map_pixels;

// A model whose maps hold one brightness and one dust byte everywhere.
galaxy_model uniform_model(std::uint8_t brightness, std::uint8_t dust) {
    // Just the two maps are filled; the point lists stay as the default constructor leaves them.
    // With flat maps, changes along a ray come from the formulas and not from the pixels.
    galaxy_model m;
    std::fill(m.disc_brightness_map.begin(), m.disc_brightness_map.end(), brightness);
    std::fill(m.dust_map.begin(), m.dust_map.end(), dust);
    return m;
}

}  // namespace

TEST(approx_exp_neg, stays_within_three_ten_thousandths_of_the_exponential) {
    for (float x : {0.0f, 0.05f, 0.2f, 0.5f, 1.0f, 2.0f, 3.3f, 5.0f, 8.0f, 20.0f, 200.0f}) {
        // The tolerance is absolute. At x = 8 the exponential is about 3.4e-4, so the relative
        // error out there may be large, which is why later tests compare densities within 5 per
        // cent.
        EXPECT_NEAR(approx_exp_neg(x), std::exp(-x), 3e-4) << x;
        // The tolerance alone would let a slightly negative result through at x = 20 or 200, and a
        // negative transmission would subtract light.
        EXPECT_GE(approx_exp_neg(x), 0) << x;
    }
    EXPECT_FLOAT_EQ(approx_exp_neg(0), 1);
}

TEST(galaxy_map_frame, puts_the_centre_and_the_sun_on_their_pixels) {
    const galaxy_map_position centre = galaxy_map_position_of(0, 0);
    EXPECT_FLOAT_EQ(centre.column, 256.5f);
    EXPECT_FLOAT_EQ(centre.row, 295.5f);
    const galaxy_map_position sun = galaxy_map_position_of(-8000, 0);
    EXPECT_NEAR(sun.column, 118.0f, 1e-3);
    EXPECT_NEAR(sun.row, 227.5f, 1e-3);
    // Scale and angle follow from the two pixels above: the Sun is 138.5 columns and 68 rows from
    // the centre, a distance of 154.29 pixels over 8000 pc, or 0.0192866 pixels per pc. The angle
    // is atan(68 / 138.5) = 26.15 degrees.
    EXPECT_NEAR(galaxy_map_frame().scale, 0.0192866f, 1e-6);
    EXPECT_NEAR(std::atan2(galaxy_map_frame().sin_theta, galaxy_map_frame().cos_theta) * 180 /
                    3.14159265,
                26.15, 0.01);
    float x = 0, y = 0;
    // A fractional pixel away from both reference points goes out and back, so the two conversions
    // must be inverses of each other, rotation included.
    galaxy_map_point_at(400.25f, 30.5f, x, y);
    const galaxy_map_position back = galaxy_map_position_of(x, y);
    EXPECT_NEAR(back.column, 400.25f, 1e-3);
    EXPECT_NEAR(back.row, 30.5f, 1e-3);
}

TEST(galaxy_model_file, reads_the_maps_as_bytes_and_the_lists_in_order) {
    galaxy_model m;
    std::string error;
    ASSERT_TRUE(parse_galaxy_model(model_file(), m, error)) << error;
    // Indices 0, 5 and 10 hold 0.0, 0.5 and 1.0, and the last pixel shows that the map is read to
    // its end.
    for (std::size_t i : {std::size_t{0}, std::size_t{5}, std::size_t{10}, galaxy_map_pixels - 1})
        EXPECT_EQ(m.disc_brightness_map[i], galaxy_brightness_byte(first_map_value(i))) << i;
    // 0.5 x 255 is 127.5, which truncates to 127.
    EXPECT_EQ(m.dust_map[77], 127);
    ASSERT_EQ(m.point_lists[0].size(), 3u);
    EXPECT_EQ(m.point_lists[1].size(), 2u);
    EXPECT_TRUE(m.point_lists[2].empty());
    ASSERT_EQ(m.point_lists[3].size(), 1u);
    EXPECT_FLOAT_EQ(m.point_lists[0][2].x, 2);
    EXPECT_FLOAT_EQ(m.point_lists[3][0].x, 300);
    EXPECT_FLOAT_EQ(m.point_lists[3][0].z, 2.5f);
}

TEST(galaxy_model_file, map_bytes_truncate_and_stay_in_range) {
    // The brightness column fits 255 (0.3 + 0.7 v) truncated: v = 0.5 gives 165.75, so 165, and v
    // = -0.2 gives 40.8, so 40. Dust fits 255 v. Results outside 0 to 255 are held at the ends,
    // and NaN must give 0, since converting it straight to an integer is undefined in C++.
    struct row {
        float v;
        int brightness, dust;
    } rows[] = {
        {0.0f, 76, 0},    {0.5f, 165, 127}, {1.0f, 255, 255},
        {3.0f, 255, 255}, {-0.2f, 40, 0},   {-5.0f, 0, 0},  // below what the data holds
        {NAN, 0, 0},
    };
    for (const row& r : rows) {
        EXPECT_EQ(galaxy_brightness_byte(r.v), r.brightness) << r.v;
        EXPECT_EQ(galaxy_dust_byte(r.v), r.dust) << r.v;
    }
}

TEST(galaxy_model_file, a_short_or_miscounted_file_is_refused_and_changes_nothing) {
    const std::vector<unsigned char> whole = model_file();
    const std::size_t lists = 2 * map_section;
    // Each row keeps a prefix of a valid file. The cut inside list 0 passes its 4-byte count and
    // two 12-byte points and ends 5 bytes into the third; the last list is 4 + 12 = 16 bytes, so
    // removing 16 ends the data exactly where its count should begin.
    struct row {
        const char* what;
        std::size_t keep;
    } rows[] = {
        {"empty", 0},
        {"inside the first header", 5},
        {"inside the brightness map", 8 + 1000},
        {"inside the dust map", map_section + 100000},
        {"before the first count", lists},
        {"inside a count", lists + 2},
        {"inside list 0", lists + 4 + 12 * 2 + 5},
        {"before the last list", whole.size() - 16},
        {"one byte short", whole.size() - 1},
    };
    for (const row& r : rows) {
        // The model starts with recognisable contents, 9 in the maps and one point in list 1, so a
        // parser that wrote into it before finding the error would be noticed below.
        galaxy_model m = uniform_model(9, 9);
        m.point_lists[1] = {{1, 2, 3}};
        std::string error;
        const std::vector<unsigned char> cut(whole.begin(), whole.begin() + r.keep);
        EXPECT_FALSE(parse_galaxy_model(cut, m, error)) << r.what;
        EXPECT_FALSE(error.empty()) << r.what;
        EXPECT_EQ(m.disc_brightness_map[0], 9) << r.what;
        EXPECT_EQ(m.point_lists[1].size(), 1u) << r.what;
    }
    // Negative counts must not turn into huge unsigned sizes. For 1 << 30 the 12-byte points need
    // 3 x 2^32 bytes, which wraps to 0 in 32-bit arithmetic, so the length check has to be done in
    // a wider type or by division.
    for (int bad : {-1, std::numeric_limits<std::int32_t>::min(), 1 << 30}) {
        galaxy_model m;
        std::string error;
        EXPECT_FALSE(parse_galaxy_model(model_file({3, bad, 0, 0}), m, error)) << bad;
        // List 0 is valid and precedes the bad count, yet it must not reach the caller's model: a
        // refusal leaves no partial result.
        EXPECT_TRUE(m.point_lists[0].empty());
    }
}

TEST(galaxy_model_file, a_missing_file_is_quiet_and_a_truncated_one_is_reported) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // directory.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("celvan_galaxy_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    directory_spec spec;
    set_directory_spec(spec, dir.string());
    // The loader fills this global, so it is reset here and again at the end; otherwise a model
    // left by another test could satisfy or upset the checks.
    our_galaxy_model = galaxy_model();
    testing::internal::CaptureStderr();
    // A missing file is an ordinary case: the load fails but prints nothing, unlike the damaged
    // file below, whose name must appear in the message.
    EXPECT_FALSE(load_galaxy_model(spec));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    const std::vector<unsigned char> bytes = model_file();
    {
        // The inner scope closes the stream, which flushes the bytes to disk before the loader
        // opens the file. Reopening it in the later block truncates it, so the whole file replaces
        // the short one.
        std::ofstream out(dir / galaxy_model_file_name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size() - 7));
    }
    testing::internal::CaptureStderr();
    EXPECT_FALSE(load_galaxy_model(spec));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("ourgalaxy_model.dat"), std::string::npos) << said;
    EXPECT_TRUE(our_galaxy_model.point_lists[0].empty());
    // Pixel 5 would hold 165 had the brightness map been stored, so 0 shows that the failed load
    // left the global model alone.
    EXPECT_EQ(our_galaxy_model.disc_brightness_map[5], 0);

    {
        std::ofstream out(dir / galaxy_model_file_name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    EXPECT_TRUE(load_galaxy_model(spec));
    EXPECT_EQ(our_galaxy_model.point_lists[0].size(), 3u);
    our_galaxy_model = galaxy_model();
    std::filesystem::remove_all(dir);
}

TEST(galaxy_maps, sample_the_pixel_of_a_point_and_fall_back_outside) {
    galaxy_model m;
    // The Sun's pixel: row 227, column 118.
    m.disc_brightness_map[227 * 512 + 118] = 51;
    m.dust_map[227 * 512 + 118] = 255;
    // Only the Sun's pixel is set. Its brightness is 51 / 255 = 0.2, and its dust is the base
    // 0.004 plus the full 0.0024 that byte 255 adds.
    const galaxy_map_sample sun = sample_galaxy_maps(m, -8000, 0);
    EXPECT_FLOAT_EQ(sun.brightness, 0.2f);
    EXPECT_FLOAT_EQ(sun.dust, 0.0064f);
    // This point is about 1118 pc from the Sun, some 21 pixels away, so it reads an untouched
    // pixel: brightness 0, but still the base dust of 0.004.
    const galaxy_map_sample near_sun = sample_galaxy_maps(m, -7000, 500);
    EXPECT_FLOAT_EQ(near_sun.brightness, 0);
    EXPECT_FLOAT_EQ(near_sun.dust, 0.004f);
    // At -16000 the column is 256.5 - 2 x 138.5 = -20.5, left of the map. The fallback brightness
    // is 0.3, not the 0 of an empty pixel.
    const galaxy_map_sample outside = sample_galaxy_maps(m, -16000, 0);
    EXPECT_FLOAT_EQ(outside.brightness, 0.3f);
    EXPECT_FLOAT_EQ(outside.dust, 0.004f);
}

TEST(galaxy_tables, match_their_formulas) {
    const std::vector<float> bulge = build_bulge_density_table();
    ASSERT_EQ(bulge.size(), 3000u);
    // Row 0 is radius zero, where the power -0.875 diverges. The infinity is part of the table's
    // contract: the centre relies on it to saturate.
    EXPECT_TRUE(std::isinf(bulge[0]));
    // The first exponent cancels the profile's own exponential at 8000 pc, where the power is 1,
    // leaving 0.0011 e^(-8000/3800).
    const double k =
        0.0011 * std::exp(7.669 * std::pow(8000.0 / 2700, 0.25) - 8000.0 / 3800);
    for (int i : {1, 17, 500, 1777, 2999}) {
        // The 3000 rows span 0 to 5 in units of 2700 pc, both ends included, so row 2999 lies at
        // 13500 pc.
        const double u = 5.0 * i / 2999, r = 2700 * u;
        const double expected = k * std::pow(r / 8000, -0.875) * std::exp(-7.669 * std::pow(u, 0.25));
        EXPECT_NEAR(bulge[i], expected, 1e-5 * expected) << i;
    }
    // Near the Sun's distance the spheroid holds 0.0011 e^(-8000/3800), as normalised.
    const double at_sun = bulge[static_cast<int>(8000 * 2999 / 13500.0 + 0.5)];
    EXPECT_NEAR(at_sun, 0.0011 * std::exp(-8000.0 / 3800), 0.01 * at_sun);

    const std::vector<std::array<float, 3>> ext = build_extinction_table();
    ASSERT_EQ(ext.size(), 501u);
    for (int i : {0, 1, 100, 250, 500}) {
        const double x = i / 100.0;
        EXPECT_FLOAT_EQ(ext[i][0], static_cast<float>(std::exp(-x))) << i;
        EXPECT_FLOAT_EQ(ext[i][1], static_cast<float>(std::exp(-1.33 * x))) << i;
        EXPECT_FLOAT_EQ(ext[i][2], static_cast<float>(std::exp(-1.78 * x))) << i;
    }
    // Rows are hundredths of optical depth: 2.9 maps to 290. Depths past 5 stay on the last row,
    // and NaN goes to row 0, so the index always fits the 501 rows in these cases.
    EXPECT_EQ(extinction_row(0), 0);
    EXPECT_EQ(extinction_row(2.9f), 290);
    EXPECT_EQ(extinction_row(7), 500);
    EXPECT_EQ(extinction_row(NAN), 0);
}

TEST(galaxy_densities, follow_the_three_components) {
    const galaxy_tables& t = shared_galaxy_tables();
    const galaxy_model m = uniform_model(204, 255);  // A = 0.8, D = 0.0064 inside the maps
    // Heights are stretched by 1 / 0.84 (0.7056 is 0.84 squared) to get the flattened bulge's
    // radius. At 8000 pc in the plane the index is 1777; anything from 13500 pc outwards uses the
    // last row.
    auto bulge = [&](double r, double z) {
        const double rs = std::sqrt(r * r + z * z / 0.7056);
        return t.bulge_density[std::min(static_cast<int>(rs * 3000 / 13500), 2999)];
    };
    // All three parts share the 3800 pc radial scale and differ in height scale: 350 pc for young
    // light, 900 for old and 186 for dust. The absolute height counts, so the point below the
    // plane decays like one above it.
    struct row {
        const char* where;
        vec3f p;
        double young, old, dust;
    } rows[] = {
        {"the Sun", {-8000, 0, 0}, 0.8 * std::exp(-8000.0 / 3800),
         0.019 * std::exp(-8000.0 / 3800) + bulge(8000, 0), 0.0064 * std::exp(-8000.0 / 3800)},
        {"400 pc above the Sun", {-8000, 0, 400}, 0.8 * std::exp(-8000.0 / 3800 - 400.0 / 350),
         0.019 * std::exp(-8000.0 / 3800 - 400.0 / 900) + bulge(8000, 400),
         0.0064 * std::exp(-8000.0 / 3800 - 400.0 / 186)},
        {"below the plane at 3 kpc", {0, 3000, -200},
         0.8 * std::exp(-3000.0 / 3800 - 200.0 / 350),
         0.019 * std::exp(-3000.0 / 3800 - 200.0 / 900) + bulge(3000, 200),
         0.0064 * std::exp(-3000.0 / 3800 - 200.0 / 186)},
        {"beyond the maps", {16000, 0, 0}, 0.3 * std::exp(-16000.0 / 3800),
         0.019 * std::exp(-16000.0 / 3800) + bulge(16000, 0), 0.004 * std::exp(-16000.0 / 3800)},
    };
    // The densities use the approximate exponential: a few per cent off far down its tail.
    for (const row& r : rows) {
        const galaxy_densities d = galaxy_densities_at(m, t, r.p);
        EXPECT_NEAR(d.young, r.young, 0.05 * r.young) << r.where;
        EXPECT_NEAR(d.old, r.old, 0.05 * r.old) << r.where;
        EXPECT_NEAR(d.dust, r.dust, 0.05 * r.dust) << r.where;
    }
    // The centre itself holds the unbounded bulge row.
    EXPECT_TRUE(std::isinf(galaxy_densities_at(m, t, {1, 1, 1}).old));
    // A point that is not a number reads no row outside the table.
    galaxy_densities_at(m, t, {NAN, 0, 0});
}

TEST(galaxy_ray, matches_a_fine_step_integration) {
    const galaxy_tables& t = shared_galaxy_tables();
    const galaxy_model m = uniform_model(160, 200);
    const vec3f start{-9000, 2000, 2500};
    const vec3f dir = [] {
        const double x = 0.55, y = -0.2, z = -0.5, l = std::sqrt(x * x + y * y + z * z);
        return vec3f{static_cast<float>(x / l), static_cast<float>(y / l), static_cast<float>(z / l)};
    }();
    // The path starts 2500 pc above the plane, crosses it near x = -6250 and ends about 3350 pc
    // below, so it meets the whole thickness of the dust layer.
    const float length = 9000;
    float rgb[3] = {0, 0, 0};
    const float tau = march_galaxy_ray(m, t, dir, start, length, 4, 40, rgb);

    // The same light with the exact exponential, exact transmissions and 1 pc steps.
    const vec3f young = galaxy_young_colour(), old = galaxy_old_colour();
    // Bytes 160 and 200 become brightness 0.627 and dust 0.00588 per pc, constant along the path
    // because the maps are uniform.
    const double a = m.disc_brightness_map[0] / 255.0, dd = 0.004 + m.dust_map[0] * 0.0024 / 255;
    double ref_tau = 0, ref[3] = {0, 0, 0};
    const double ds = 1;
    for (double s = 0; s < length; s += ds) {
        const double x = start.x + s * dir.x, y = start.y + s * dir.y, z = start.z + s * dir.z;
        const double r = std::hypot(x, y), az = std::fabs(z);
        const double rs = std::sqrt(r * r + z * z / 0.7056);
        const double bulge = t.bulge_density[std::min(static_cast<int>(rs * 3000 / 13500), 2999)];
        const double y_d = std::exp(-r / 3800 - az / 350) * a;
        const double o_d = 0.019 * std::exp(-r / 3800 - az / 900) + bulge;
        const double c[3] = {old.x * o_d + young.x * y_d, old.y * o_d + young.y * y_d,
                             old.z * o_d + young.z * y_d};
        const double k[3] = {1, 1.33, 1.78};
        // Light is added with the depth reached before this step, and the step's own dust is
        // counted afterwards. Swapping the two would dim each step's light by its own dust.
        for (int ch = 0; ch < 3; ++ch) ref[ch] += c[ch] * std::exp(-k[ch] * ref_tau) * ds;
        ref_tau += std::exp(-r / 3800 - az / 186) * dd * ds;
    }
    // Guards the comparison: with almost no dust on the path, the colour checks would pass even if
    // extinction were ignored.
    ASSERT_GT(ref_tau, 0.05);
    EXPECT_NEAR(tau, ref_tau, 0.05 * ref_tau);
    for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(rgb[ch], ref[ch], 0.05 * ref[ch]) << ch;
}

TEST(galaxy_ray, light_from_behind_is_dimmed_by_the_whole_column) {
    const galaxy_tables& t = shared_galaxy_tables();
    const galaxy_model dark = uniform_model(0, 255);
    galaxy_model none = dark;
    // The array passed in carries the background and comes back with the disc's light added. Old
    // stars and bulge shine even at brightness 0, so the same ray is marched over black and over
    // white, and the difference is the background that got through.
    float empty[3] = {0, 0, 0}, lit[3] = {1, 1, 1};
    const vec3f start{-8000, 0, 600}, down{0, 0, -1};
    march_galaxy_ray(none, t, down, start, 1200, 4, 40, empty);
    const float tau = march_galaxy_ray(dark, t, down, start, 1200, 4, 40, lit);
    EXPECT_GT(tau, 0);
    // Compared with the approximate exponential on purpose: it may differ from std::exp by up to
    // 3e-4, far more than the 1e-6 allowed here.
    EXPECT_NEAR(lit[0] - empty[0], approx_exp_neg(tau), 1e-6);
    EXPECT_NEAR(lit[2] - empty[2], approx_exp_neg(1.78f * tau), 1e-6);
}

TEST(galaxy_ray, an_optical_depth_limit_stops_the_march) {
    const galaxy_tables& t = shared_galaxy_tables();
    const galaxy_model m = uniform_model(255, 255);
    float rgb[3] = {0, 0, 0};
    // Through the whole disc in its plane the dust passes any limit.
    const float tau = march_galaxy_ray(m, t, {1, 0, 0}, {-19000, 50, 0}, 38000, 9, 40, rgb);
    // It stops on the step that passes the limit (at most 0.0064 x 103 pc past it).
    EXPECT_GT(tau, 5);
    // The call asks for a limit of 9, yet the march ends just past 5, the last depth in the
    // extinction table. A full step adds at most 0.0064 x 103 = 0.66, hence 5.7.
    EXPECT_LT(tau, 5.7f);
    const float tau1 = march_galaxy_ray(m, t, {1, 0, 0}, {-19000, 50, 0}, 38000, 1, 40, rgb);
    // A limit below 5 is taken as given: the same ray now stops between 1 and 1.66.
    EXPECT_GT(tau1, 1);
    EXPECT_LT(tau1, 1.7f);
}

TEST(galaxy_ray, chords_of_the_flattened_sphere) {
    // Straight down through the centre from far above: the whole 12 kpc of the flattened sphere.
    galaxy_chord c = galaxy_ray_chord({0, 0, 50000}, {0, 0, -1});
    ASSERT_TRUE(c.hit);
    // The sphere has a radius of 20000 pc and is flattened to 0.3 in height, so the ray enters at
    // z = 6000 and leaves at -6000.
    EXPECT_NEAR(c.start.z, 6000, 1);
    EXPECT_NEAR(c.length, 12000, 2);
    // From inside the march starts at the eye.
    c = galaxy_ray_chord({-8000, 0, 0}, {1, 0, 0});
    ASSERT_TRUE(c.hit);
    EXPECT_FLOAT_EQ(c.start.x, -8000);
    // From x = -8000 to the far edge at 20000; the part of the chord behind the eye is left out.
    EXPECT_NEAR(c.length, 28000, 2);
    // Looking away, and passing beside it.
    EXPECT_FALSE(galaxy_ray_chord({0, 0, 50000}, {0, 0, 1}).hit);
    EXPECT_FALSE(galaxy_ray_chord({0, 30000, 0}, {1, 0, 0}).hit);
}

TEST(galaxy_shading, a_miss_leaves_the_background_and_the_centre_saturates) {
    const galaxy_model m = uniform_model(100, 0);
    galaxy_ray_job job;
    job.model = &m;
    job.tables = &shared_galaxy_tables();
    job.eye = {0, 0, 50000};
    galaxy_ray_colour miss = shade_galaxy_ray(job, {0, 0, 1});
    // A miss is expressed as no emission and full transmission, so blending it leaves the sky
    // unchanged.
    EXPECT_FLOAT_EQ(miss.emission.x, 0);
    EXPECT_FLOAT_EQ(miss.transmission.x, 1);
    EXPECT_FLOAT_EQ(miss.transmission.z, 1);
    // From inside, a step lands on the centre: the unbounded bulge row fills every channel.
    const float step = 40 / (1.29f * 0.3f);
    // Ten full steps of about 103 pc put a sample at the origin. Row 0 of the bulge table reaches
    // just 4.5 pc out, so an arbitrary eye position could step over the infinite value.
    job.eye = {-10 * step, 0, 0};
    const galaxy_ray_colour centre = shade_galaxy_ray(job, {1, 0, 0});
    EXPECT_FLOAT_EQ(centre.emission.x, 1);
    EXPECT_FLOAT_EQ(centre.emission.y, 1);
    EXPECT_FLOAT_EQ(centre.emission.z, 1);
    EXPECT_LT(centre.transmission.z, centre.transmission.x);  // reddened
}

TEST(galaxy_dust_column, adds_nothing_outside_the_model) {
    struct row {
        const char* what;
        vec3f point, from;
    } rows[] = {
        {"both beyond the sphere, moving away", {40000, 0, 0}, {30000, 0, 0}},
        {"the point short of the sphere", {-30000, 0, 0}, {-40000, 0, 0}},
        {"passing beside it", {40000, 30000, 0}, {-40000, 30000, 0}},
        {"one point", {100, 0, 0}, {100, 0, 0}},
    };
    // In the last row both ends coincide, so the path has length zero and its direction cannot be
    // normalised; the result must still be 0, not NaN.
    for (const row& r : rows) EXPECT_EQ(march_dust_column(r.point, r.from, 3, 40), 0) << r.what;
}

TEST(galaxy_dust_column, matches_a_fine_step_integration_and_stops_at_its_limit) {
    // From the Sun to a point 3 kpc towards the centre and 100 pc up.
    const vec3f from{-8000, 0, 0}, point{-5000, 0, 100};
    const float tau = march_dust_column(point, from, 100, 40);
    double ref = 0;
    const int steps = 30000;
    for (int i = 0; i < steps; ++i) {
        const double s = (i + 0.5) / steps;
        const double x = from.x + s * (point.x - from.x), z = from.z + s * (point.z - from.z);
        // The reference samples the middle of 0.1 pc steps and uses the base dust of 0.004
        // throughout: this march takes no model and so reads no map.
        ref += 0.004 * std::exp(-std::fabs(x) / 3800 - std::fabs(z) / 186) *
               std::hypot(point.x - from.x, point.z - from.z) / steps;
    }
    // Steps of about 105 pc along a nearly level path, sampled at their start.
    EXPECT_NEAR(tau, ref, 0.07 * ref);
    const float limited = march_dust_column(point, from, 0.5f * static_cast<float>(ref), 40);
    // The march stops after the step that passes the limit. One step of about 105 pc out of 3000
    // adds a few per cent of the total, which the upper bound of 0.55 leaves room for.
    EXPECT_GT(limited, 0.5 * ref);
    EXPECT_LT(limited, 0.55 * ref);
    // The scene form converts both ends into the model frame.
    const vec3d sun = galaxy_model_to_scene(from), there = galaxy_model_to_scene(point);
    EXPECT_NEAR(dust_optical_depth(vec3f{static_cast<float>(there.x), static_cast<float>(there.y),
                                         static_cast<float>(there.z)},
                                   vec3f{static_cast<float>(sun.x), static_cast<float>(sun.y),
                                         static_cast<float>(sun.z)},
                                   100),
                tau, 0.01 * tau);
}

TEST(galaxy_layer_plan, follows_the_distances) {
    // The expected fades follow (Sun distance - 1000) / 1700: 1850 gives 0.5, and 1020 gives
    // 0.0118, which is under 0.02 and so not drawn. The fade depends on the distance to the Sun,
    // while the size on the sky depends on the distance to the centre.
    struct row {
        const char* what;
        double centre, sun;
        int ray_num;
        bool drawn, single, reduced;
        int rays;
        float fade;
    } rows[] = {
        {"within 1000 pc of the Sun", 7600, 500, 6000, false, false, false, 6000, 0},
        {"half way out of the fade", 7000, 1850, 6000, true, false, false, 6000, 0.5f},
        {"a fade below 0.02", 7000, 1020, 6000, false, false, false, 6000, 0.0117647f},
        {"inside 21 kpc of the centre", 20000, 25000, 6000, true, false, false, 6000, 1},
        {"10 degrees of radius and more", 100000, 105000, 6000, true, false, false, 6000, 1},
        {"below 10 degrees", 200000, 200000, 6000, true, false, true, 1956, 1},
        {"the floor of 1000 rays", 1.0e6, 1.0e6, 6000, true, false, true, 1000, 1},
        // Fewer rays in the buffers than the floor: never more than they hold.
        {"a ray count below the floor", 200000, 200000, 600, true, false, true, 600, 1},
        {"below half a degree", 2.5e6, 2.5e6, 6000, false, true, false, 0, 0},
    };
    for (const row& r : rows) {
        // Under 10 degrees the rays shrink with the square of the angular radius: at 200000 pc,
        // atan(20000 / 200000) is 5.71 degrees, and 6000 x 0.571^2 gives 1956. At 1e6 pc this
        // would be 78, so the floor of 1000 applies. At 2.5e6 pc the radius is 0.46 degrees and a
        // single point replaces the rays.
        const galaxy_layer_plan p = plan_galaxy_layer(r.centre, r.sun, 1e5, 0.001f, r.ray_num, 2000);
        EXPECT_EQ(p.drawn, r.drawn) << r.what;
        EXPECT_EQ(p.single_point, r.single) << r.what;
        EXPECT_EQ(p.reduced, r.reduced) << r.what;
        EXPECT_EQ(p.ray_count, r.rays) << r.what;
        // The fade is compared just for drawn layers; the other rows' values document the case but
        // are not checked.
        if (r.drawn) {
            EXPECT_NEAR(p.fade, r.fade, 1e-4) << r.what;
        }
        // The ray count indexes buffers sized for ray_num, so this bound must hold even where the
        // floor of 1000 is larger, as in the row with 600 rays.
        EXPECT_LE(p.ray_count, r.ray_num) << r.what;
    }
    const galaxy_layer_plan far = plan_galaxy_layer(3e6, 3e6, 2e9, 0.001f, 6000, 2000);
    EXPECT_FLOAT_EQ(far.point_size, 3);
    EXPECT_FLOAT_EQ(far.point_alpha, 0.5f);
}

TEST(galaxy_layer_plan, model_stars_thin_out_with_distance) {
    // Near the disc: full brightness, points t pixels wide.
    galaxy_layer_plan p = plan_galaxy_layer(5000, 3000, 1e4, 0.0005f, 6000, 2000);
    EXPECT_NEAR(p.star_point_size, 2 * std::atan(1.0) / 0.43633235, 1e-3);
    // Here t is 1.8 and its square 3.24, but the factor is held at 1.
    EXPECT_FLOAT_EQ(p.star_alpha_factor, 1);
    EXPECT_EQ(p.star_count, 2000);
    // Far out: t^2 is doubled while the count halves, until 0.02 is reached.
    p = plan_galaxy_layer(400000, 400000, 1e5, 0.001f, 6000, 2000);
    // 0.02 is 8000 / 400000, so t is 0.0458 and its square 0.0021. Four doublings lift it to
    // 0.0336, past 0.02, while the count falls from 2000 to 125; the total light stays about the
    // same.
    const double t = std::atan(0.02) / 0.43633235;
    double a = t * t;
    int count = 2000;
    while (a < 0.02 && count > 1) {
        a *= 2;
        count /= 2;
    }
    EXPECT_NEAR(p.star_alpha_factor, a, 1e-6);
    EXPECT_EQ(p.star_count, count);
    EXPECT_LT(count, 2000);
    // So far out that the count runs down to one: none are drawn.
    p = plan_galaxy_layer(2.0e6, 2.0e6, 1e6, 0.001f, 6000, 3);
    // Starting from 3 stars, one halving reaches 1 and ends the loop long before the factor gets
    // to 0.02; that leftover count of one is turned into none.
    EXPECT_EQ(p.star_count, 0);
}

TEST(model_star_count, scales_by_the_first_list_and_survives_an_empty_one) {
    EXPECT_EQ(model_star_count(30000, 30000, 2000), 2000);
    // 2000 x 8000 / 30000 = 533.3, truncated. Lists are thinned in proportion to the first one, so
    // their relative sizes survive.
    EXPECT_EQ(model_star_count(8000, 30000, 2000), 533);
    EXPECT_EQ(model_star_count(100, 30000, 50000), 100);  // never more than the list holds
    // An empty first list gives no ratio to scale by, and dividing by it must be avoided. The
    // result is then the smaller of the list's size and the requested number.
    EXPECT_EQ(model_star_count(500, 0, 2000), 500);
    EXPECT_EQ(model_star_count(5000, 0, 2000), 2000);
    EXPECT_EQ(model_star_count(0, 0, 2000), 0);
    EXPECT_EQ(model_star_count(500, 10, 0), 0);
}

TEST(galaxy_projection, keeps_samples_inside_the_side_planes_and_beyond_the_near_plane) {
    // With sides at 1 and the near plane at 1, the side planes lie at x or y equal to the depth:
    // at depth 10 the limit is 10, so 15 is outside.
    const view_frustum f{-1, -1, 1, 1, 1, 50};
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const std::vector<vec3f> samples = {
        {0, 0, -10},     // ahead
        {15, 0, -10},    // beyond the right plane
        {0, 0, -0.5f},   // before the near plane
        {0, 2, -1000},   // beyond the far plane: kept
        {0, 0, 10},      // behind
        {NAN, 0, -10},   // not a number
        {-5, 5, -4},     // outside two planes
    };
    std::vector<delaunay_point> out;
    // Points land on the plane at distance 2, so each coordinate is multiplied by 2 / depth: y = 2
    // at depth 1000 becomes 0.004. The NaN sample needs a test it fails, because comparisons such
    // as x > limit are false for it.
    const int taken = project_galaxy_samples(samples, 7, {0, 0, 0}, identity, f, 2, out);
    ASSERT_EQ(taken, 2);
    EXPECT_FLOAT_EQ(out[0].x, 0);
    EXPECT_FLOAT_EQ(out[1].y, 2 * 2 / 1000.0f);
    // Only the first n samples are looked at, and the camera offset is taken first.
    out.clear();
    EXPECT_EQ(project_galaxy_samples(samples, 1, {0, 0, 5}, identity, f, 2, out), 1);
    EXPECT_FLOAT_EQ(out[0].x, 0);
}

TEST(galaxy_grid, spans_the_enlarged_window_on_the_mesh_plane) {
    const view_frustum f{-2, -1, 2, 1, 10, 100};
    std::vector<delaunay_point> grid;
    append_galaxy_grid(f, 20, grid);
    ASSERT_EQ(grid.size(), 900u);
    // The window is given at the near distance of 10 and the mesh lies at 20, which doubles it;
    // 1.02 adds a margin of 2 per cent. The first and last points are opposite corners.
    EXPECT_FLOAT_EQ(grid.front().x, -2 * 1.02f * 2);
    EXPECT_FLOAT_EQ(grid.front().y, -1 * 1.02f * 2);
    EXPECT_FLOAT_EQ(grid.back().x, 2 * 1.02f * 2);
    EXPECT_FLOAT_EQ(grid.back().y, 1 * 1.02f * 2);
}

TEST(galaxy_eye, comes_back_from_the_modelview) {
    // A scaled rotation about z with a translation t: the eye lies at -(R^T t) / s^2.
    const double s = 2, c = std::cos(0.3), n = std::sin(0.3);
    // Stored by columns, as OpenGL does, so the translation sits in elements 12 to 14. The
    // transpose carries the scale s once where the inverse needs 1 / s, hence the division by s
    // squared.
    const double m[16] = {s * c, s * n, 0, 0, -s * n, s * c, 0, 0, 0, 0, s, 0, 4, -2, 6, 1};
    const vec3d eye = galaxy_eye_in_scene({10, 20, 30}, m);
    // Carry the eye through the modelview: it must land on the origin of eye space.
    const vec3d d{eye.x - 10, eye.y - 20, eye.z - 30};
    EXPECT_NEAR(m[0] * d.x + m[4] * d.y + m[8] * d.z + m[12], 0, 1e-9);
    EXPECT_NEAR(m[1] * d.x + m[5] * d.y + m[9] * d.z + m[13], 0, 1e-9);
    EXPECT_NEAR(m[2] * d.x + m[6] * d.y + m[10] * d.z + m[14], 0, 1e-9);
}

namespace {

int started = 0;
bool counting_starter(std::vector<std::thread>& pool, std::function<void()> work) {
    // Counts attempts, not successes, so the expected numbers hold whether or not a thread starts.
    ++started;
    return start_galaxy_thread(pool, std::move(work));
}
bool failing_starter(std::vector<std::thread>&, std::function<void()>) {
    ++started;
    // The work is dropped and the failure reported, so the caller has to see that this share is
    // still done.
    return false;
}
bool every_other_starter(std::vector<std::thread>& pool, std::function<void()> work) {
    // Odd attempts fail and even ones start, which relies on the counter being zero beforehand.
    // Six attempts therefore give three running threads.
    return (++started % 2 == 0) ? start_galaxy_thread(pool, std::move(work)) : false;
}

// The job holds raw pointers into this object's own model and vectors. A copied fixture would
// still point at the original, and growing a vector could leave its pointer dangling.
struct ray_fixture {
    galaxy_model model = uniform_model(200, 100);
    std::vector<delaunay_point> points;
    std::vector<vec3f> emission, transmission;
    galaxy_ray_job job;
    explicit ray_fixture(int n) {
        for (int i = 0; i < n; ++i)
            points.push_back({static_cast<float>(i % 37) - 18, static_cast<float>(i / 37) - 10});
        // -1 marks a ray not yet shaded: a transmission is never negative, so a leftover marker
        // reveals a skipped ray.
        emission.assign(n, {-1, -1, -1});
        transmission.assign(n, {-1, -1, -1});
        job.model = &model;
        job.tables = &shared_galaxy_tables();
        job.points = points.data();
        job.emission = emission.data();
        job.transmission = transmission.data();
        job.eye = {0, 0, 40000};
        const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        std::copy(m, m + 16, job.m);
        job.screen_z = 20;
    }
};

}  // namespace

TEST(galaxy_workers, every_ray_is_shaded_however_the_threads_start) {
    ray_fixture one(700);
    // A run with one share is the reference for the threaded runs, after checking that it reached
    // all 700 rays.
    run_galaxy_workers(1, 700, one.job, counting_starter);
    for (int i = 0; i < 700; ++i) ASSERT_GE(one.transmission[i].x, 0) << i;

    struct row {
        const char* what;
        int threads;
        galaxy_thread_starter start;
        // The calling thread works too, so the attempts are one fewer than the shares: 4 threads
        // give 3, and 16 are cut to 10 shares and give 9.
        int expected_starts;
    } rows[] = {
        {"one processor starts no thread", 1, counting_starter, 0},
        {"four threads", 4, counting_starter, 3},
        {"more than ten processors use ten shares", 16, counting_starter, 9},
        {"no thread can start", 6, failing_starter, 5},
        {"every other thread fails", 7, every_other_starter, 6},
    };
    for (const row& r : rows) {
        ray_fixture f(700);
        started = 0;
        run_galaxy_workers(r.threads, 700, f.job, r.start);
        EXPECT_EQ(started, r.expected_starts) << r.what;
        for (int i = 0; i < 700; ++i) {
            // Equality with the reference shows that shares whose thread failed were made up and
            // that splitting the rays does not change their colour. ASSERT stops at the first bad
            // ray instead of printing hundreds of failures.
            ASSERT_FLOAT_EQ(f.emission[i].x, one.emission[i].x) << r.what << " ray " << i;
            ASSERT_FLOAT_EQ(f.transmission[i].z, one.transmission[i].z) << r.what << " ray " << i;
        }
    }
}

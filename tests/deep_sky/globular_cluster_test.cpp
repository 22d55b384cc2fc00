// The globular-cluster and M13-model files read from small fixtures, and the arithmetic of
// their drawing.
#include "deep_sky/globular_cluster_data.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>

#include "foundation/record_bytes.h"

namespace {

// The process id in the name keeps test programs running at the same time from overwriting each
// other's fixtures. Within one process a name is reused as it stands, so each test removes its
// file after reading it.
std::string temp_path(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            ("celvan_gc_" + std::to_string(getpid()) + "_" + name))
        .string();
}

std::string write_file(const std::string& name, const std::string& bytes) {
    // The stream below is a temporary, so it is flushed and closed when its statement ends; a
    // reader given the returned path finds all the bytes on disk.
    const std::string path = temp_path(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Builds one 40-byte record: 12 name bytes, then seven little-endian floats. The two floats fixed
// at 0 are fields these tests do not set, but they must stay, since the later fields are found by
// their offset.
std::string cluster_record(const char* name, float ra, float dec, float distance, float size,
                           float b_v) {
    std::string r(12, '\0');
    // At most 11 bytes are copied into the zero-filled 12, so even a longer name ends in a zero
    // byte.
    std::memcpy(r.data(), name, std::min<std::size_t>(std::strlen(name), 11));
    for (float f : {ra, dec, distance, 0.0f, size, b_v, 0.0f}) append_le_f32(r, f);
    return r;
}

// The count is written as given, not taken from the stars, so that a test can announce more stars
// than the file holds.
std::string model_file(std::int32_t count, const std::vector<std::array<float, 5>>& stars) {
    std::string s;
    append_le_u32(s, static_cast<std::uint32_t>(count));
    for (const auto& star : stars)
        for (float f : star) append_le_f32(s, f);
    return s;
}

}  // namespace

TEST(globular_cluster_file, places_m13_at_its_catalogue_position_in_the_scene_frame) {
    // M13: 16h41m41.24s +36d27m35.5s, 7.1 kpc.
    const float ra = (16 + 41 / 60.0 + 41.24 / 3600) * 15, dec = 36 + 27 / 60.0 + 35.5 / 3600;
    const std::string path = write_file(
        "m13.dat", cluster_record("ngc 6205", ra, dec, 7100, 20, 0.68f) +
                       cluster_record("NGC 5139", 201.7f, -47.48f, 5200, 30, 0.78f) +
                       cluster_record("NGC 104", 6.02f, -72.08f, 4500, 20, 0.88f) + "tail");
    // The four bytes of "tail" follow three whole records of 40 bytes, so the file is 124 bytes
    // long and its last piece is too short to decode.
    std::vector<globular_cluster> read;
    ASSERT_TRUE(read_globular_cluster_file(path, read));
    std::filesystem::remove(path);
    ASSERT_EQ(read.size(), 3u);  // the partial fourth record is dropped
    EXPECT_EQ(read[0].kind, 1);  // compared without regard to case
    EXPECT_EQ(read[1].kind, 2);
    EXPECT_EQ(read[2].kind, 0);
    // Independently: equatorial to ecliptic with the catalogues' obliquity.
    const double a = ra * std::numbers::pi / 180, d = dec * std::numbers::pi / 180;
    // The obliquity turns the frame about the x axis, so x is only scaled by the distance while y
    // and z mix. At 7100 pc neighbouring floats lie about 0.0005 apart, well within the tolerance
    // of 0.01.
    const double e = 23.43870583 * std::numbers::pi / 180;
    const double x = std::cos(d) * std::cos(a), y = std::cos(d) * std::sin(a), z = std::sin(d);
    EXPECT_NEAR(read[0].position.x, 7100 * x, 0.01);
    EXPECT_NEAR(read[0].position.y, 7100 * (std::cos(e) * y + std::sin(e) * z), 0.01);
    EXPECT_NEAR(read[0].position.z, 7100 * (-std::sin(e) * y + std::cos(e) * z), 0.01);
    // The colour is scaled so that its strongest channel is exactly 1, whatever the temperature.
    const float largest = std::max({read[0].colour[0], read[0].colour[1], read[0].colour[2]});
    EXPECT_FLOAT_EQ(largest, 1.0f);
}

TEST(globular_cluster_file, missing_file_is_reported) {
    // The vector starts with one element, so the test also shows that a failed read empties it and
    // leaves no old clusters behind.
    std::vector<globular_cluster> read(1);
    EXPECT_FALSE(read_globular_cluster_file(temp_path("absent.dat"), read));
    EXPECT_TRUE(read.empty());
}

TEST(globular_cluster_colour, colour_index_too_blue_for_the_formula_stays_finite) {
    // A divisor of b_v + 0.73 is zero at the first value and negative at the next two, and NaN
    // passes through plain arithmetic. Each must still give a positive, finite temperature, or the
    // colour derived from it breaks.
    for (float b_v : {-0.73f, -0.9f, -5.0f, std::nanf("")}) {
        const float t = cluster_temperature(b_v);
        EXPECT_TRUE(std::isfinite(t) && t > 0) << b_v;
        // The temporary record lives until the end of this full statement, which is long enough
        // for the decoder to read through the pointer.
        const globular_cluster g = decode_globular_cluster(reinterpret_cast<const unsigned char*>(
            cluster_record("X", 0, 0, 1000, 5, b_v).data()));
        for (float c : g.colour) EXPECT_TRUE(std::isfinite(c)) << b_v;
    }
    EXPECT_FLOAT_EQ(cluster_temperature(0.0f), 7300.0f / 0.73f);
}

TEST(cluster_model_file, reads_scales_and_sorts_the_stars) {
    // Each row is x, y, z, magnitude and colour index. Magnitude 13 gives the brightness e^(0.4 x
    // 6) = e^2.4 and the size e^1.2, about 3.3, so that star goes to the bright list and not to
    // group 2, although its colour index is also 0.7.
    const std::string path = write_file(
        "model.dat", model_file(4, {{1, 0, 0, 19, 0.7f},      // b 1, group 2
                                    {0, 2, 0, 13, 0.7f},      // s above 3: bright
                                    {0, 0, 1, 18, -0.6f},     // below every bound: group 0
                                    {0, 0, 0, 18, 2.0f}}));   // group 4
    cluster_model m;
    // The scale of 10 multiplies the positions only: y = 2 becomes 20, while the size of the
    // magnitude 19 star stays 1.
    ASSERT_TRUE(read_cluster_model_file(path, 10, m));
    std::filesystem::remove(path);
    ASSERT_EQ(m.groups[2].size(), 1u);
    EXPECT_FLOAT_EQ(m.groups[2][0].position.x, 10);
    EXPECT_FLOAT_EQ(m.groups[2][0].size, 1);
    ASSERT_EQ(m.bright.size(), 1u);
    EXPECT_FLOAT_EQ(m.bright[0].position.y, 20);
    EXPECT_EQ(m.groups[0].size(), 1u);
    EXPECT_EQ(m.groups[4].size(), 1u);
}

TEST(cluster_model_file, count_beyond_the_bytes_or_negative_is_rejected) {
    // The file holds two stars, so 3 is one too many. The largest count, times 20 bytes a star, no
    // longer fits 32 bits, so a size check done in that width could wrap round and pass.
    for (std::int32_t count : {3, -1, 0x7fffffff}) {
        const std::string path =
            write_file("bad.dat", model_file(count, {{0, 0, 0, 19, 0.5f}, {0, 0, 0, 19, 0.5f}}));
        cluster_model m;
        // Filled beforehand to show that a rejected file leaves an empty model, not the previous
        // one.
        m.bright.resize(3);
        EXPECT_FALSE(read_cluster_model_file(path, 10, m)) << count;
        std::filesystem::remove(path);
        EXPECT_TRUE(m.bright.empty());
        for (const auto& g : m.groups) EXPECT_TRUE(g.empty());
    }
}

TEST(cluster_model_brightness, natural_exponential_of_the_magnitude) {
    EXPECT_FLOAT_EQ(cluster_model_brightness(19), 1);
    // e^(0.4 x 5), not 10^(0.4 x 5).
    EXPECT_NEAR(cluster_model_brightness(14), std::exp(2.0f), 1e-4);
    // The size is the square root of the brightness but never below 1: 0.5 would give 0.71 and is
    // raised. Magnitude 13.5 gives e^2.2, whose root is e^1.1.
    EXPECT_FLOAT_EQ(cluster_model_size(0.5f), 1);
    EXPECT_NEAR(cluster_model_size(cluster_model_brightness(13.5f)), std::exp(1.1f), 1e-4);
}

TEST(cluster_model_plan, alpha_and_stride_by_view_distance) {
    // At 200 pc the alpha is a quarter (k = 2).
    const cluster_model_plan near = plan_cluster_model(200, 0.0005f);
    EXPECT_FLOAT_EQ(near.alpha, 0.25f);
    EXPECT_EQ(near.stride, 1);
    EXPECT_FLOAT_EQ(near.point_size, 2);
    // At 30000 pc the alpha is 0: nothing drawn, and the stride loop must not run forever.
    EXPECT_EQ(plan_cluster_model(30000, 0.0005f).stride, 0);
    EXPECT_EQ(plan_cluster_model(3.9, 0.0005f).stride, 0);
    EXPECT_EQ(plan_cluster_model(30001, 0.0005f).stride, 0);
    // Far out, points are thinned so that each drawn one reaches 0.03.
    const cluster_model_plan far = plan_cluster_model(2000, 0.0005f);
    EXPECT_GT(far.stride, 1);
    EXPECT_GE(far.alpha, 0.03f);
    // Just inside 30000 pc each point adds almost nothing: the stride is still found at once.
    const cluster_model_plan edge = plan_cluster_model(29999.999999, 0.0005f);
    // Thinning trades the number of points for alpha. The narrow band from 0.03 to 0.031 also
    // fails a stride that is far larger than needed.
    EXPECT_GT(edge.stride, 1000000);
    EXPECT_GE(edge.alpha, 0.03f);
    EXPECT_LT(edge.alpha, 0.031f);
}

TEST(cluster_layer, fade_and_single_point_alpha) {
    EXPECT_EQ(cluster_layer_fade(3999), 0);
    EXPECT_FLOAT_EQ(cluster_layer_fade(27000), 0.5f);
    EXPECT_EQ(cluster_layer_fade(60000), 1);
    // A negative result is a signal, not an alpha: the caller must draw the cloud instead of a
    // single point.
    EXPECT_LT(cluster_point_alpha(1, 4, 1), 0);  // larger than a pixel: the cloud
    EXPECT_FLOAT_EQ(cluster_point_alpha(1, 0.25, 1), 0.25f);
}

TEST(cluster_cloud, five_hundred_normal_offsets) {
    const std::vector<vec3f> cloud = make_cluster_cloud(500);
    ASSERT_EQ(cloud.size(), 500u);
    double r2 = 0;
    // Three independent normal coordinates would give a mean of 3 here, not 1. Over 500 points the
    // mean scatters by about sqrt(2 / 500) = 0.06, so 0.2 leaves some three deviations of room.
    for (const vec3f& p : cloud) r2 += p.x * p.x + p.y * p.y + p.z * p.z;
    // The radius is one normal deviate: E[r^2] = 1.
    EXPECT_NEAR(r2 / 500, 1.0, 0.2);
}

TEST(anchor_label, fades_objects_close_to_the_anchor) {
    EXPECT_FLOAT_EQ(anchor_label_alpha(0.8f, 0.5, 100), 0.8f);  // within 1 pc
    EXPECT_FLOAT_EQ(anchor_label_alpha(0.8f, 1e6, 100), 0.8f);  // far from it
    EXPECT_NEAR(anchor_label_alpha(1.0f, 2, 400), 0.2f, 1e-6);
}

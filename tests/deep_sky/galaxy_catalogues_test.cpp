// The nearby-galaxy, SDSS and quasar files read from small fixtures, and the drawing arithmetic
// of the distant layers.
#include "deep_sky/galaxy_catalogues.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <cstring>
#include <string>

#include "deep_sky/globular_cluster_data.h"
#include "foundation/record_bytes.h"
#include "galaxy_records.h"

namespace {

// The process id in the name keeps test programs running at the same time from overwriting each
// other's files. The caller has to remove the file.
std::string write_file(const std::string& name, const std::string& bytes) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("celvan_gal_" + std::to_string(getpid()) + "_" + name))
                                 .string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// A record is four floats, 16 bytes, with the value that chooses the bin in last place.
std::string sdss_record(float ra, float dec, float distance, float c) {
    std::string r;
    for (float f : {ra, dec, distance, c}) append_le_f32(r, f);
    return r;
}

}  // namespace

TEST(nearby_galaxy_file, records_indexes_and_viewpoints) {
    const std::string path = write_file(
        "nbg.dat",
        galaxy_record(10.68f, 41.27f, 780000, 190, 7, 0, 'N', 224) +      // M31
            galaxy_record(187.7f, 12.39f, 16.5e6f, 8.3f, 0, 11, 'N', 4486) +  // M87
            galaxy_record(13.2f, -72.8f, 61000, 300, 6, 0, '*', 1) +
            galaxy_record(1, 2, 3e6f, 1, 7, 0, 'X', 5) +  // a second class 7, no map
            galaxy_record(3, 4, 5e6f, 1, 2, 0, 'N', 224) +  // duplicate number
            std::string(20, '\0'));                         // partial last record
    nearby_galaxy_catalogue c;
    ASSERT_TRUE(read_nearby_galaxy_file(path, c));
    std::filesystem::remove(path);
    ASSERT_EQ(c.galaxies.size(), 5u);
    // 190 x 0.000145444 x 780000 is about 21555: the radius grows with both the size in the file
    // and the distance.
    EXPECT_NEAR(c.galaxies[0].radius, 190 * 0.00014544410838021173 * 780000, 0.5);
    EXPECT_EQ(c.galaxies[1].group, virgo_group);
    // The last class-7 galaxy is the Andromeda viewpoint.
    EXPECT_DOUBLE_EQ(c.andromeda.x, c.galaxies[3].position.x);
    ASSERT_TRUE(c.has_virgo);
    EXPECT_DOUBLE_EQ(c.virgo.z, c.galaxies[1].position.z);
    EXPECT_EQ(c.indexes['N'].at(224), 0);  // the first entry stays
    EXPECT_EQ(c.indexes['*'].at(1), 2);
    // The letter is looked up with count because the index operator of a map would itself create
    // the entry that should be missing.
    EXPECT_EQ(c.indexes.count('X'), 0u);
    const vec3f m87 = equatorial_to_scene(187.7f, 12.39f, 16.5e6f);
    EXPECT_FLOAT_EQ(c.galaxies[1].position.x, m87.x);
}

// A name is attached by looking up its letter and number in the indexes, so the galaxies have to
// be read before the names. Here the indexes are filled by hand. Of the seven lines two give a
// name; a comment, a missing English name, an unknown number, an unknown letter and a blank number
// are each skipped.
TEST(nearby_galaxy_names, fixed_columns_and_skipped_lines) {
    nearby_galaxy_catalogue c;
    c.galaxies.resize(3);
    c.indexes['N'][224] = 0;
    c.indexes['*'][1] = 1;
    c.indexes['N'][4486] = 2;
    // Counted from 0, the letter is in column 0, the number ends in column 7, the mark is in
    // column 9, the English name starts in column 10 and the Japanese one in column 30.
    const std::string text =
        "% comment\n"
        "N    224 *Andromeda Galaxy    アンドロメダ銀河\n"
        "*      1  Small Magellanic\n"
        "N   4486                      no english\n"
        "N    999  Unknown\n"
        "Q    224  Bad letter\n"
        "N         Blank number\n";
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fputs(text.c_str(), f);
    // Writing leaves the position at the end of the file, and C requires a repositioning call
    // between writing to a stream and reading from it.
    std::rewind(f);
    read_nearby_galaxy_names(f, c);
    std::fclose(f);
    ASSERT_EQ(c.names.size(), 2u);
    EXPECT_EQ(c.names[0].english, "Andromeda Galaxy");
    EXPECT_EQ(c.names[0].japanese, "アンドロメダ銀河");
    // The asterisk in front of the name sets this flag and is not part of the name. An asterisk in
    // column 0, as on the next line of the text, is a catalogue letter and does not set it.
    EXPECT_TRUE(c.galaxies[0].selected);
    EXPECT_EQ(c.galaxies[1].label, 1);
    EXPECT_EQ(c.names[1].japanese, "Small Magellanic");  // falls back to the English name
    EXPECT_FALSE(c.galaxies[1].selected);
    // The label is an index into the names, and -1 means that the galaxy has none.
    EXPECT_EQ(c.galaxies[2].label, -1);
}

// Converting a float to int is undefined when the value does not fit, so the limits have to be
// applied while it is still a float. Infinities then land in the end bins. NaN compares false with
// everything and needs its own care; it belongs in bin 0.
TEST(sdss_bins, clamped_before_truncation) {
    const float inf = std::numeric_limits<float>::infinity();
    struct row {
        float c;
        int galaxy, quasar;
    } rows[] = {{-0.36f, 0, 0},  {-0.35f, 0, 0}, {0.0f, 4, 0},   {0.5f, 9, 4},
                {0.1f, 5, 0},    {1.75f, 9, 19}, {1e30f, 9, 19}, {-1e30f, 0, 0},
                {inf, 9, 19},    {-inf, 0, 0},   {std::nanf(""), 0, 0}};
    for (const row& r : rows) {
        EXPECT_EQ(sdss_galaxy_bin(r.c), r.galaxy) << r.c;
        EXPECT_EQ(quasar_bin(r.c), r.quasar) << r.c;
    }
}

// The values -1 and NaN both go to bin 0 and 0.6 goes to the last one, while the closing 8 bytes
// are only half a record.
TEST(sdss_file, points_go_to_their_bins_and_a_partial_record_is_dropped) {
    const std::string path =
        write_file("sdss.dat", sdss_record(180, 0, 1e9f, -1) + sdss_record(180, 10, 2e9f, 0.6f) +
                                   sdss_record(0, 0, 1, std::nanf("")) + "abcdefgh");
    sdss_bins bins;
    ASSERT_TRUE(read_sdss_file(path, sdss_galaxy_bin_count, sdss_galaxy_bin, bins));
    std::filesystem::remove(path);
    ASSERT_EQ(bins.size(), 10u);
    EXPECT_EQ(bins[0].size(), 2u);
    EXPECT_EQ(bins[9].size(), 1u);
    // The file is gone by now, so reading fails, yet the bins are already set to the new number of
    // 20.
    EXPECT_FALSE(read_sdss_file(path, quasar_bin_count, quasar_bin, bins));
    EXPECT_EQ(bins.size(), 20u);
}

TEST(sdss_layer, ramps_and_thinning) {
    // Point size at least 1: pixel angle 0.0017 makes x = 1 for size 1.7.
    EXPECT_EQ(plan_sdss_layer(4.9e7, 0.0017f, 1.7f, 5e7, 5e8, 3e9, 0).stride, 0);
    const sdss_plan full = plan_sdss_layer(1e9, 0.0017f, 1.7f, 5e7, 5e8, 3e9, 0);
    EXPECT_NEAR(full.alpha, 0.7f, 1e-6);
    EXPECT_EQ(full.stride, 1);
    // Beyond 3e9 the alpha falls with the square of the distance; thinning doubles it back.
    const sdss_plan dim = plan_sdss_layer(3e10, 0.0017f, 1.7f, 5e7, 5e8, 3e9, 0);
    EXPECT_EQ(dim.stride, 4);  // 0.7 / 100 doubled twice
    EXPECT_NEAR(dim.alpha, 0.028f, 1e-6);
    // The last argument asks for three halvings of the number of points, hence a stride of 2 x 2 x
    // 2 = 8.
    const sdss_plan thin = plan_sdss_layer(1e9, 0.0017f, 1.7f, 5e7, 5e8, 3e9, 3);
    EXPECT_EQ(thin.stride, 8);
    EXPECT_FLOAT_EQ(thin.alpha, 1.0f);  // 8 x 0.7, capped
    EXPECT_EQ(plan_sdss_layer(999, 0.0017f, 1.7f, 0, 5e8, 3e9, 0).stride, 0);
}

TEST(sdss_layer, low_bins_red_high_bins_blue) {
    const vec3f red = sdss_galaxy_bin_colour(0, 10), blue = sdss_galaxy_bin_colour(9, 10);
    EXPECT_GT(red.x, red.z);
    EXPECT_GT(blue.z, blue.x);
}

TEST(nearby_galaxy_fade, by_view_distance_and_camera_distance) {
    EXPECT_FLOAT_EQ(nearby_galaxy_fade(20000), 0.5f);
    EXPECT_LT(nearby_galaxy_fade(10100), 0.01f);
    EXPECT_LT(nearby_galaxy_fade(1.1e11), 0.01f);
    EXPECT_FLOAT_EQ(nearby_galaxy_fade(1e6), 1);
    // Half-way between L2 = 0.25 R and L1 = 0.5 R: half strength.
    EXPECT_FLOAT_EQ(galaxy_distance_fade(1, 0.375, 0.5, 0.25), 0.5f);
    EXPECT_FLOAT_EQ(galaxy_distance_fade(1, 0.2, 0.5, 0.25), 1);
}

#include "core/view_targets.h"
#include "deep_sky/galaxies.h"
#include "deep_sky/globular_clusters.h"

// Both readers are given only the directory and look for their own file names in it, so the names
// written here must match theirs, including upper and lower case.
TEST(deep_sky_loading, catalogues_move_the_viewpoints_and_positions_check_their_index) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("celvan_load_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "NBG.dat", std::ios::binary)
        << galaxy_record(10.68f, 41.27f, 780000, 190, 7, 0, 'N', 224)
        << galaxy_record(187.7f, 12.39f, 16.5e6f, 8.3f, 0, 11, 'N', 4486);
    // The name field is 12 bytes long. Only 8 are copied, so the rest stays zero; with the seven
    // floats a record has 12 + 28 = 40 bytes.
    std::string c(12, '\0');
    std::memcpy(c.data(), "NGC 5139", 8);
    for (float f : {201.7f, -47.48f, 5200.0f, 0.0f, 30.0f, 0.78f, 0.0f}) append_le_f32(c, f);
    std::string m13(12, '\0');
    std::memcpy(m13.data(), "NGC 6205", 8);
    for (float f : {250.42f, 36.46f, 7100.0f, 0.0f, 20.0f, 0.68f, 0.0f}) append_le_f32(m13, f);
    std::ofstream(dir / "globular_cluster.dat", std::ios::binary) << c << m13;
    directory_spec spec;
    set_directory_spec(spec, dir.string());
    ASSERT_TRUE(read_nearby_galaxies(spec));  // no names file: still read
    ASSERT_TRUE(read_globular_clusters(spec));
    // The directory goes before the checks, so everything compared below comes from what the
    // readers kept in memory.
    std::filesystem::remove_all(dir);
    EXPECT_EQ(nearby_galaxy_count(), 2);
    const vec3d virgo = nearby_galaxy_position(1);
    // Point 4 follows the Virgo galaxy, point 3 the Andromeda one and point 0 the cluster M13, so
    // the files just read have replaced the places these viewpoints had before.
    EXPECT_DOUBLE_EQ(deep_sky_point(4).x, virgo.x);
    EXPECT_DOUBLE_EQ(deep_sky_point(3).y, nearby_galaxy_position(0).y);
    // The bad indexes are one below the range, the count itself and one far beyond it; each has to
    // give the origin instead of reading outside the list.
    for (int bad : {-1, 2, 1 << 30}) {
        const vec3d p = nearby_galaxy_position(bad);
        EXPECT_EQ(p.x, 0);
        EXPECT_EQ(p.z, 0);
    }
    // The first cluster in the file is NGC 5139, and the position shared with the stick figures is
    // expected to follow it.
    EXPECT_NEAR(omega_centauri_position.x, globular_clusters()[0].position.x, 1e-3);
    // Turning the direction into the scene's frame does not change its length, so the vector's
    // length must still be the 7100 of the record.
    EXPECT_NEAR(std::sqrt(m13_position().x * m13_position().x + m13_position().y * m13_position().y + m13_position().z * m13_position().z), 7100, 0.5);
    EXPECT_FLOAT_EQ(m13_size(), 20);
    EXPECT_DOUBLE_EQ(deep_sky_point(0).z, m13_position().z);
}

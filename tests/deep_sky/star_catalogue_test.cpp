// The star table from "hip.dat" records, the name and planet-host files, the label texts and the
// lookups, on fixtures written here; Sirius from the built data set when CELVAN_DATA_DIR is set.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "deep_sky/star_brightness.h"
#include "deep_sky/star_catalogue.h"
#include "deep_sky/star_colours.h"
#include "deep_sky/star_projection.h"
#include "foundation/celestial_frames.h"
#include "foundation/math3d.h"

namespace {

constexpr double degree = 3.14159265358979323846 / 180.0;

// The process id keeps test programs running at the same time off each other's files. Within one
// process the same name gives the same path, so each use overwrites or removes the last.
std::string temp_path(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            ("celvan_star_" + std::to_string(::getpid()) + "_" + name))
        .string();
}

void write_file(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // ASSERT works here because the function returns void, but it leaves only write_file; the
    // calling test carries on.
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// Right ascension and declination keep their defaults, which the projection test below relies on
// to place its star on the scene's +x axis.
hip_file_record record(std::int32_t hip, float parallax, float error, float v = 5.0f) {
    hip_file_record r;
    r.hip = hip;
    r.parallax_mas = parallax;
    r.parallax_error_mas = error;
    r.v_magnitude = v;
    return r;
}

std::string encode(const std::vector<hip_file_record>& records) {
    std::string bytes;
    for (const auto& r : records) {
        const auto b = encode_hip_record(r);
        // Records follow one another without header or separator. The size is passed explicitly
        // because a record contains zero bytes, at which a C string would end.
        bytes.append(reinterpret_cast<const char*>(b.data()), b.size());
    }
    return bytes;
}

// Loads the records (and extra bytes after them) as the start-up loader does.
bool load(const std::vector<hip_file_record>& records, const std::string& tail = {}) {
    const std::string path = temp_path("hip.dat");
    write_file(path, encode(records) + tail);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    // The result is kept until the stream is closed and the file removed, so a failed read leaves
    // nothing behind. Each call replaces the table shared by the whole test program.
    const bool ok = read_star_catalogue(f);
    std::fclose(f);
    std::filesystem::remove(path);
    return ok;
}

// Builds the unit vector in equatorial axes and turns it into the ecliptic axes in which the scene
// keeps its positions.
vec3d scene_direction(double ra_deg, double dec_deg) {
    const vec3d eq{std::cos(dec_deg * degree) * std::cos(ra_deg * degree),
                   std::cos(dec_deg * degree) * std::sin(ra_deg * degree),
                   std::sin(dec_deg * degree)};
    return mat3d_mul_vec3d(celestial_frames().eq_to_ecl, eq);
}

}  // namespace

// With a parallax of 10 an error of 5.75 passes and 5.8 does not. Zero would put a star at
// infinite distance and infinity at distance zero. NaN makes ordinary comparisons false, so a test
// written only as "reject if too large" would let it through.
TEST(star_catalogue, parallax_test_keeps_only_measured_distances) {
    struct row {
        float parallax, error;
        bool kept;
    } rows[] = {
        {10.0f, 5.75f, true},  // at the limit
        {10.0f, -5.7f, true},  // the sign of the error does not matter
        {10.0f, 5.8f, false},  // too uncertain
        {-3.0f, 0.1f, false},  // negative parallax
        {0.0f, 0.0f, false},   // no distance at all
        {NAN, 0.0f, false},   {INFINITY, 0.0f, false},
    };
    for (const row& r : rows) {
        star_record star;
        EXPECT_EQ(star_from_hip_record(record(1, r.parallax, r.error), star), r.kept)
            << r.parallax << " +- " << r.error;
    }
}

TEST(star_catalogue, records_become_scene_positions_luminosities_and_temperatures) {
    hip_file_record a = record(11, 100.0f, 1.0f, 2.0f);  // 10 pc: M = V
    a.ra_deg = 90.0f;
    a.dec_deg = 30.0f;
    a.b_minus_v = 0.27f;
    a.multiplicity = 2;
    a.flamsteed = 58;
    a.bayer_letter = 0;
    a.bayer_number = 1;
    a.constellation = 16;
    a.component = 'A';
    // Placed between two good records to show that a rejected one leaves no gap: the third record
    // becomes index 1.
    hip_file_record dropped = record(12, -1.0f, 0.1f);
    // Distance in parsecs is 1000 divided by the parallax in milliarcseconds. At the pole the
    // cosine of the declination is zero, so the right ascension has no effect.
    hip_file_record b = record(13, 1000.0f, 1.0f, 0.0f);  // 1 pc at the pole
    b.dec_deg = 90.0f;
    ASSERT_TRUE(load({a, dropped, b}));
    ASSERT_EQ(star_count(), 2u);

    const star_record& s = star_record_at(0);
    const vec3d want = scale_vec3d(scene_direction(90, 30), 10.0);
    EXPECT_NEAR(s.position.x, want.x, 1e-4);
    EXPECT_NEAR(s.position.y, want.y, 1e-4);
    EXPECT_NEAR(s.position.z, want.z, 1e-4);
    // Luminosity is 10^(-0.4 M), with magnitude 0 as its unit: M = 2 gives about 0.158.
    EXPECT_NEAR(s.luminosity, std::pow(10.0, -0.4 * 2.0), 1e-6);
    EXPECT_NEAR(s.temperature, 7300.0f, 1e-2);
    EXPECT_EQ(s.multiple, 2);
    EXPECT_EQ(s.flamsteed, 58);
    EXPECT_EQ(s.bayer_number, 1);
    EXPECT_EQ(s.constellation, 16);
    EXPECT_EQ(s.component, 'A');
    // -1 means no name; loading the records does not link names, link_star_names does that later.
    EXPECT_EQ(s.name_index, -1);

    // The equatorial pole lies 23.44 degrees from the ecliptic pole, towards -y.
    const star_record& pole = star_record_at(1);
    const double e = 23.43870583 * degree;
    EXPECT_NEAR(pole.position.x, 0.0, 1e-9);
    EXPECT_NEAR(pole.position.y, std::sin(e), 1e-6);
    EXPECT_NEAR(pole.position.z, std::cos(e), 1e-6);
    // V = 0 at 1 pc: M = 5.
    EXPECT_NEAR(pole.luminosity, 0.01, 1e-7);
    EXPECT_EQ(star_index_by_hip(13), 1u);
    // A record dropped for its parallax is also unknown to the lookup by number.
    EXPECT_FALSE(star_exists(12));
}

// Both records numbered 5 stay in the table, which is why the count is 3; the duplicate can still
// be reached by index, though not by number.
TEST(star_catalogue, truncated_last_record_and_duplicate_numbers) {
    ASSERT_TRUE(
        load({record(5, 10, 1), record(7, 10, 1), record(5, 20, 1)}, std::string(44, '\x01')));
    ASSERT_EQ(star_count(), 3u);          // the 44-byte tail is no record
    EXPECT_EQ(star_index_by_hip(5), 0u);  // the first star keeps the number
    EXPECT_EQ(star_index_by_hip(7), 1u);
}

TEST(star_catalogue, lookups_of_unknown_numbers_and_an_empty_table) {
    ASSERT_TRUE(load({record(5, 10, 1), record(7, 100, 1)}));
    // The fallback looks like a normal result, so a caller that must tell a missing star from the
    // first one has to ask star_exists.
    EXPECT_EQ(star_record_by_hip(99999).hip, 5);  // an unknown number gives the first star
    EXPECT_NEAR(length_vec3d(star_position_by_hip(7)), 10.0, 1e-9);
    EXPECT_NEAR(length_vec3d(star_position(0)), 100.0, 1e-9);

    // An opened file with no records is a successful read, unlike the null stream in the next
    // test, though both leave the table empty.
    ASSERT_TRUE(load({}));
    EXPECT_EQ(star_count(), 0u);
    EXPECT_FALSE(star_exists(5));
    // With no first star to fall back on, the lookup gives a blank record with number 0, and the
    // position becomes the origin.
    EXPECT_EQ(star_record_by_hip(5).hip, 0);
    EXPECT_EQ(length_vec3d(star_position_by_hip(5)), 0.0);
    EXPECT_EQ(star_record_at(3).hip, 0);
}

TEST(star_catalogue, a_null_file_is_an_empty_failed_read) {
    EXPECT_FALSE(read_star_catalogue(nullptr));
    EXPECT_EQ(star_count(), 0u);
}

TEST(star_names, names_files_in_utf8_and_cp932_link_to_their_stars) {
    ASSERT_TRUE(load({record(32349, 379.21f, 1.58f, -1.44f), record(1, 10, 1)}));
    std::string text = "% comment line\n";
    text += format_star_name_line({32349, '*', "Sirius", "シリウス"}) + "\r\n";
    text += format_star_name_line({777, ' ', "Nowhere", "どこにも"}) + "\n";
    text += "     1 Lost\n";  // no Japanese name: skipped
    // "Betelgeuse" / "ベテルギウス" in CP932
    text += "     1 Betelgeuse           \x83\x78\x83\x65\x83\x8b\x83\x4d\x83\x45\x83\x58\n";
    const std::string path = temp_path("names.dat");
    write_file(path, text);
    ASSERT_TRUE(read_star_names(path));
    std::filesystem::remove(path);
    // The entries are Sirius, Nowhere and Betelgeuse. Nowhere stays in the list although no star
    // has number 777, since reading does not consult the star table.
    ASSERT_EQ(star_names.size(), 3u);
    EXPECT_EQ(star_names[2].name_ja, "ベテルギウス");
    // Linking needs both the star table and the names loaded, because it stores in each matching
    // star the position of its entry in star_names.
    link_star_names();
    EXPECT_EQ(star_record_by_hip(32349).name_index, 0);
    EXPECT_EQ(star_record_by_hip(1).name_index, 2);

    EXPECT_FALSE(read_star_names(temp_path("missing.dat")));
    // A failed read empties the name list, whereas the planet-host set below survives one.
    EXPECT_TRUE(star_names.empty());
}

TEST(exoplanet_hosts, host_numbers_from_column_fifteen) {
    const std::string path = temp_path("exo.dat");
    // The label "HD 209458 b" holds a number of its own, which must not be taken for the host;
    // only the number column counts. The header, blank and short lines are skipped without failing
    // the read.
    write_file(path, format_exoplanet_line("51 Peg b", 113357) + "\n" +
                         format_exoplanet_line("HD 209458 b", 108859) + "\n" +
                         "header line without number\n\n" + "short\n");
    ASSERT_TRUE(read_exoplanet_hosts(path));
    std::filesystem::remove(path);
    EXPECT_EQ(exoplanet_host_set, (std::set<std::int32_t>{108859, 113357}));
    EXPECT_FALSE(read_exoplanet_hosts(temp_path("missing.dat")));
    EXPECT_EQ(exoplanet_host_set.size(), 2u);  // a missing file leaves the set as it was
}

TEST(star_labels, designation_and_name_texts) {
    // Filled directly, without a file; the name argument of the helper below is an index into this
    // list. The '*' marks a name that survives when only selected names are wanted.
    star_names = {{58001, '*', "Betelgeuse", "ベテルギウス"}, {58002, ' ', "Minor", "マイナー"}};
    // Absent values are 255 for constellation, letter and number, -1 for the name and Flamsteed
    // number, and a space for the component.
    auto star = [](std::int32_t hip, int name, int cst, int bayer, int number, int flamsteed,
                   char component) {
        star_record s;
        s.hip = hip;
        s.name_index = name;
        s.constellation = static_cast<std::uint8_t>(cst);
        s.bayer_letter = static_cast<std::uint8_t>(bayer);
        s.bayer_number = static_cast<std::uint8_t>(number);
        s.flamsteed = static_cast<std::int16_t>(flamsteed);
        s.component = component;
        return s;
    };
    const star_record alpha_ori = star(27989, 0, 16, 0, 255, 58, ' ');
    // Letter 15 counted from alpha = 0 is pi; with number 3 and component B it reads π^3OriB.
    const star_record pi3_ori = star(22449, -1, 16, 15, 3, 1, 'B');
    const star_record flamsteed_only = star(100, 1, 39, 255, 255, 12, ' ');
    const star_record bare = star(42, -1, 255, 255, 255, -1, ' ');
    // These values lie outside the tables but are not the 255 marker, so checking for 255 alone
    // would not stop them being used as indexes.
    const star_record hostile = star(43, -1, 200, 30, 254, -1, 'x');
    struct row {
        const star_record* s;
        int bits, cst, lang;
        const char *name, *designation;
    } rows[] = {
        {&alpha_ori, 2 | 8, 0, 2, "Betelgeuse", "αOri"},
        {&alpha_ori, 2 | 8, 0, 0, "ベテルギウス", "αOri"},
        {&alpha_ori, 2 | 8 | 16, 8, 2, "Betelgeuse", "58α"},  // boundaries drop Ori
        {&alpha_ori, 32, 0, 2, "", "27989"},
        {&alpha_ori, 8 | 32, 0, 2, "", "αOri:27989"},
        {&pi3_ori, 8, 0, 2, "", "π^3OriB"},
        {&pi3_ori, 8 | 16, 0, 2, "", "1π^3OriB"},
        {&pi3_ori, 16, 0, 2, "", "1 OriB"},
        {&flamsteed_only, 2 | 8 | 16, 0, 2, "Minor", "12 Lyr"},
        {&flamsteed_only, 2 | 4 | 16, 0, 2, "", "12 Lyr"},  // selected names only: no '*'
        {&alpha_ori, 2 | 4, 0, 2, "Betelgeuse", ""},
        {&bare, 2 | 8 | 16, 0, 2, "", ""},
        {&bare, 32, 0, 2, "", "42"},
        {&hostile, 8 | 16, 0, 2, "", ""},  // letter past omega, number past 87: no text
    };
    for (const row& r : rows) {
        // The rows show the bits: 2 asks for names, 4 limits them to marked ones, 8 gives the
        // Bayer letter, 16 the Flamsteed number and 32 the HIP number. Language 0 is Japanese and
        // 2 English.
        const star_label_text t = make_star_label_text(*r.s, r.bits, r.cst, r.lang);
        EXPECT_EQ(t.name, r.name) << r.s->hip << " bits " << r.bits;
        EXPECT_EQ(t.designation, r.designation) << r.s->hip << " bits " << r.bits;
    }
}

TEST(star_labels, a_rebuild_publishes_a_new_set_and_leaves_the_old_one_whole) {
    hip_file_record a = record(27989, 6.55f, 0.83f, 0.45f);
    a.bayer_letter = 0;
    a.constellation = 16;
    ASSERT_TRUE(load({a, record(3, 10, 1)}));
    // The list is shared between tests and may hold entries from an earlier one, so it is cleared
    // before linking.
    star_names.clear();
    link_star_names();
    rebuild_star_labels(8, 0, 2);
    const auto before = star_labels();
    ASSERT_EQ(before->designations.size(), 2u);
    EXPECT_EQ(before->designations[0], "αOri");
    rebuild_star_labels(32, 0, 2);
    // Read after the second rebuild: had the labels been rewritten in place, this entry would now
    // be "27989". A reader holding the old set can therefore finish with it.
    EXPECT_EQ(before->designations[0], "αOri");
    EXPECT_EQ(star_labels()->designations[0], "27989");
    EXPECT_EQ(star_labels()->designations[1], "3");
}

TEST(star_brightness, sirius_seen_from_the_sun) {
    // b = L k / d^2 with k = 1e5 / L_ref: 10^(3 - 0.4 V) / L_ref whatever the distance.
    ASSERT_TRUE(load({record(32349, 379.21f, 1.58f, -1.44f)}));
    const star_record& s = star_record_at(0);
    // With V = -1.44 the expected value is 10^3.576, about 3767, for a reference of 1, and four
    // times that for 0.25. Comparing the ratio with 1 makes the tolerance relative.
    for (double l_ref : {1.0, 0.25}) {
        const double d2 = dot_vec3d(s.position, s.position);
        const double b = star_brightness(s.luminosity, sphere_brightness_factor(l_ref), d2);
        EXPECT_NEAR(b / (std::pow(10.0, 3 - 0.4 * -1.44) / l_ref), 1.0, 1e-5);
    }
}

TEST(installed_star_catalogue, sirius) {
    const char* dir = std::getenv("CELVAN_DATA_DIR");
    if (!dir || !*dir) GTEST_SKIP() << "CELVAN_DATA_DIR not set";
    const std::string base = std::string(dir) + "/";
    std::FILE* f = std::fopen((base + "hip.dat").c_str(), "rb");
    if (!f) GTEST_SKIP() << "no hip.dat in " << dir;
    ASSERT_TRUE(read_star_catalogue(f));
    std::fclose(f);
    // A lower bound rather than an exact count, so the test does not depend on the precise number
    // of stars in the data set.
    EXPECT_GT(star_count(), 90000u);
    ASSERT_TRUE(star_exists(32349));
    const star_record& sirius = star_record_by_hip(32349);

    const vec3d want = scene_direction(101.287, -16.716);
    const double d = length_vec3d(sirius.position);
    EXPECT_NEAR(d, 2.637, 0.01);
    // For two unit vectors a cosine within 1e-7 of 1 means an angle below about 0.026 degrees.
    EXPECT_NEAR(dot_vec3d(scale_vec3d(sirius.position, 1 / d), want), 1.0, 1e-7);
    // The absolute magnitude is V + 5 - 5 log10(d): at 2.637 pc this is about 1.45, which gives a
    // luminosity near 0.26.
    EXPECT_NEAR(sirius.luminosity, std::pow(10.0, -0.4 * (-1.44 + 5 - 5 * std::log10(d))), 1e-3);

    // White-blue: about 10000 K, step 8, blue at least as strong as red.
    EXPECT_NEAR(sirius.temperature, 10000.0f, 300.0f);
    const star_colour_table& table = star_colour_table_value();
    const int step = star_colour_step(table, sirius.temperature);
    EXPECT_EQ(step, 8);
    const vec3f c = star_ramp_colour(step, table, 0.5f);
    EXPECT_GE(c.z, c.x);

    ASSERT_TRUE(read_star_names(base + "star_names_HIP.dat"));
    // sirius refers to the record inside the table, so the name index set here is seen by the
    // label call below.
    link_star_names();
    const star_label_text t = make_star_label_text(sirius, 2 | 8, 0, 2);
    EXPECT_EQ(t.name, "Sirius");
    // rfind with position 0 tests for a prefix, which leaves room for a component letter after the
    // constellation.
    EXPECT_EQ(t.designation.rfind("αCMa", 0), 0u) << t.designation;
}

TEST(star_projection, the_table_pass_clears_what_a_hidden_star_had) {
    ASSERT_TRUE(load({record(1, 100, 1, 0.0f), record(2, 100, 1, 0.0f)}));
    star_projection_params p;
    p.frustum = {-1, -1, 1, 1, 1, 1e9f};
    p.near_z = 1;
    p.mid_z = 1e9;
    p.pull_in_radius = 1e9;
    // Look along star 1's direction (the scene's +x is equatorial +x).
    p.world_to_eye = {{{0, 1, 0}, {0, 0, 1}, {-1, 0, 0}}};
    // The matrix turns world +x into eye -z, the viewing direction. Star 1 at 10 pc lands at eye z
    // = -10, in front, and this one at z = +10, behind.
    star_table[1].position = {-10, 0, 0};  // behind the eye
    // Stands in for values left by an earlier pass in which the star was visible. The pass must
    // reset them, not merely skip the star, or the old brightness and size would remain beside the
    // hidden state.
    star_table[1].brightness = 5;
    star_table[1].sprite_size = 3;
    project_star_table_in_space(p);
    EXPECT_EQ(star_table[0].point_state, point_near);
    EXPECT_NEAR(star_table[0].brightness, 1e5 / 100, 1e-3);  // V = M = 0 at 10 pc
    EXPECT_EQ(star_table[1].point_state, point_hidden);
    EXPECT_EQ(star_table[1].brightness, 0.0f);
    EXPECT_EQ(star_table[1].sprite_size, 0.0f);
}

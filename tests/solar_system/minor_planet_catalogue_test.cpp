// The minor-planet table, its number map, labels, orbit lines and large bodies, built by the
// program's readers from small element and names fixtures.
#include "foundation/units.h"
#include "solar_system/minor_planets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/configuration.h"
#include "minor_planet_fixture.h"
#include "solar_system/labels.h"
#include "solar_system/orbit_lines.h"

namespace {


// Each test starts from an empty table and four empty global lists, so rows and counts can be
// checked as absolute numbers. The lists found at the start are copied in SetUp and put back in
// TearDown. The table is cleared at both ends but not saved, so one loaded earlier in the process
// is gone afterwards.
class minor_planet_catalogue : public ::testing::Test {
  protected:
    void SetUp() override {
        clear_minor_planets();
        saved_objects = object_list;
        saved_labels = label_list;
        saved_markers = marker_list;
        saved_lines = orbit_line_list;
        // Rows left by an earlier load would shift the numbers: the belt test expects its marker
        // and label at row 0.
        object_list.clear();
        label_list.clear();
        marker_list.clear();
        orbit_line_list.clear();
    }
    void TearDown() override {
        clear_minor_planets();
        object_list = saved_objects;
        label_list = saved_labels;
        marker_list = saved_markers;
        orbit_line_list = saved_lines;
    }
    // The helper checks the reader's result itself. A fatal failure in it ends the helper but not
    // the test, so the size checks after a read also guard the indexing that follows.
    static void read(const std::string& bytes, int kind) { read_element_file(bytes, kind); }
    static void read_names(const std::string& text) { read_names_file(text); }
    // Ceres (1), the shared number 5, Eris (136199) and Sedna (90377).
    void read_both_files() {
        // The rows come out as 0 Ceres, 1 number 5, 2 Eris, 3 number 5 again, 4 Sedna, and the
        // tests index by them. Reading the asteroids first is what gives number 5 to row 1.
        read(element_bytes({elements(1, 0.2142f), elements(5, 0.24f)}), minor_planet_asteroid);
        read(element_bytes({elements(136199, 0.00175f, 0.43f), elements(5, 0.004f),
                            elements(90377, 0.000254f, 0.85f)}),
             minor_planet_trans_neptunian);
    }
    // The object-list entry that shows label row, or -1.
    static int listed_label(int label) {
        for (std::size_t i = 0; i < object_list.size(); ++i)
            if (object_list[i].kind == object_label && object_list[i].index == label)
                return static_cast<int>(i);
        return -1;
    }
    std::vector<object_ref> saved_objects;
    std::vector<label_record> saved_labels;
    std::vector<marker_object> saved_markers;
    std::vector<orbit_line> saved_lines;
};

TEST_F(minor_planet_catalogue, both_files_fill_one_table_and_the_first_row_of_a_number_wins) {
    read_both_files();
    ASSERT_EQ(minor_planet_table.size(), 5u);
    // Number 5 keeps both of its rows; the second stays in the table but is not the one a search
    // by number finds.
    const int kinds[] = {0, 0, 1, 1, 1};
    for (int row = 0; row < 5; ++row) EXPECT_EQ(minor_planet_table[row].kind, kinds[row]) << row;
    EXPECT_EQ(find_minor_planet(1), 0);
    EXPECT_EQ(find_minor_planet(5), 1);  // the "mp.dat" row
    EXPECT_EQ(find_minor_planet(136199), 2);
    EXPECT_EQ(find_minor_planet(2), -1);
    EXPECT_FALSE(is_trans_neptunian(1));
    EXPECT_TRUE(is_trans_neptunian(3));
    // A row past the end is answered with false.
    EXPECT_FALSE(is_trans_neptunian(99));
    // The large bodies find their shapes; others have none.
    EXPECT_EQ(minor_planet_table[2].large_body, 0);  // Eris
    // large_body counts in the list of shapes, not in the table: Sedna is table row 4 but shape 2.
    EXPECT_EQ(minor_planet_table[4].large_body, 2);  // Sedna
    EXPECT_EQ(minor_planet_table[0].large_body, -1);
    double x = 1, y = 1, z = 1;
    large_body_radii(4, x, y, z);
    EXPECT_EQ(x, 900.0);
    large_body_radii(0, x, y, z);
    // x still holds Sedna's 900 before this call, so a sum of zero shows that a body without a
    // shape gets its outputs written, not left alone.
    EXPECT_EQ(x + y + z, 0.0);
}

// The relation is a = (k / n)^(2/3) with k = 0.985607669 degrees a day. For Ceres k / n = 4.6013,
// which to the power 2/3 is about 2.7665 AU, inside the tolerance.
TEST_F(minor_planet_catalogue, the_orbit_follows_from_the_mean_motion) {
    // n = k gives a = 1 AU; Ceres' n = 0.2142 deg/day gives a = 2.7666 AU (JPL SBDB).
    read(element_bytes({elements(7, 0.985607669f, 0.2f), elements(1, 0.2142f)}), 0);
    ASSERT_EQ(minor_planet_table.size(), 2u);
    EXPECT_NEAR(minor_planet_table[0].orbit.a, 1.0, 1e-6);
    EXPECT_NEAR(minor_planet_table[1].orbit.a, 2.7666, 5e-4);
    // At the epoch with M0 = 0 the body is at its perihelion, a (1 - e) along x.
    update_minor_planet_positions(2451545.0);
    // Positions are in parsecs, hence the division below; with a = 1 and e = 0.2 the distance is 1
    // - 0.2 = 0.8 AU.
    const vec3d p = minor_planet_position(0);
    EXPECT_NEAR(p.x / parsecs_per_au, 0.8, 1e-6);
    EXPECT_NEAR(p.y, 0.0, 1e-12);
    orbit_line line;
    line.ref = {object_minor_planet, 0, 0};
    build_minor_planet_orbit_points(line);
    ASSERT_EQ(line.points.size(), 200u);
    EXPECT_NEAR(line.points[0].x / parsecs_per_au, 0.8, 1e-6);
    // Point 100 of 200 lies exactly half a turn on, so the first point is not repeated at the end.
    // With 199 steps it would be about 0.9 degrees past the aphelion, more than the tolerance
    // allows.
    EXPECT_NEAR(line.points[100].x / parsecs_per_au, -1.2, 1e-6);  // aphelion, a (1 + e)
    // A line of another kind or of a row that does not exist is left empty.
    for (const object_ref ref :
         {object_ref{object_planet, 0, 0}, object_ref{object_minor_planet, 2, 0},
          object_ref{object_minor_planet, -1, 0}}) {
        // The line is reused and still holds 200 points on the first pass, so the builder has to
        // empty it and not merely return. Row 2 is one past the end of this two-row table.
        line.ref = ref;
        build_minor_planet_orbit_points(line);
        EXPECT_TRUE(line.points.empty()) << ref.kind << " " << ref.index;
    }
}

TEST_F(minor_planet_catalogue, records_without_an_orbit_and_a_cut_tail_are_left_out) {
    minor_planet_elements no_motion = elements(10, 0.0f);
    minor_planet_elements backwards = elements(11, -0.2f);
    minor_planet_elements broken = elements(12, 0.2f);
    // NaN compares false with every number, so a check written as "e >= 1 is refused" would let
    // this record through.
    broken.eccentricity = std::nanf("");
    // Thirty of the record's 36 bytes: number and epoch are whole, but the mean motion at the end
    // is missing.
    const std::string tail = element_bytes({elements(13, 0.2f)}).substr(0, 30);
    testing::internal::CaptureStderr();
    read(element_bytes({no_motion, elements(1, 0.2142f), backwards, broken}) + tail, 0);
    const std::string said = testing::internal::GetCapturedStderr();
    // Ceres is second in the file yet takes row 0, so refused records leave no gaps. The read
    // itself still counts as a success, which read_element_file checks.
    ASSERT_EQ(minor_planet_table.size(), 1u);
    EXPECT_EQ(minor_planet_table[0].number, 1);
    EXPECT_EQ(find_minor_planet(13), -1);
    // Left out, but not silently: the file, how many and why.
    EXPECT_NE(said.find("mp.dat: 3 records left out (elements that give no closed orbit)"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("mp.dat: 1 record left out (the last record is cut short)"),
              std::string::npos)
        << said;
}

// The marker and label come with the first asteroid file. A trans-Neptunian file does not bring
// them, and a second asteroid file adds no further pair.
TEST_F(minor_planet_catalogue, the_asteroid_belt_is_listed_once_after_the_asteroids) {
    read(element_bytes({elements(1, 0.2142f)}), minor_planet_trans_neptunian);
    EXPECT_TRUE(marker_list.empty());
    EXPECT_TRUE(label_list.empty());
    read(element_bytes({elements(2, 0.2f)}), minor_planet_asteroid);
    // The marker, then its label, each with an entry of the object list.
    ASSERT_EQ(marker_list.size(), 1u);
    ASSERT_EQ(label_list.size(), 1u);
    ASSERT_EQ(object_list.size(), 2u);
    EXPECT_EQ(object_list[0].kind, object_marker);
    EXPECT_EQ(object_list[0].index, 0);
    EXPECT_EQ(object_list[1].kind, object_label);
    EXPECT_EQ(object_list[1].index, 0);
    const label_record& belt = label_list[0];
    EXPECT_EQ(belt.ref.kind, object_marker);
    EXPECT_EQ(belt.ref.index, 0);
    EXPECT_EQ(belt.english, "Asteroid Belt");
    EXPECT_EQ(belt.japanese, "{小惑星|しょうわくせい}{帯|たい}");
    EXPECT_EQ(belt.colour, color_name_object);
    EXPECT_EQ(belt.alpha, 1.0f);
    EXPECT_EQ(belt.size, config.object_name_size);
    EXPECT_EQ(belt.offset, 0.0f);
    EXPECT_NEAR(label_position(0).x / parsecs_per_au, 2.5, 1e-6);
    read(element_bytes({elements(3, 0.2f)}), minor_planet_asteroid);
    EXPECT_EQ(label_list.size(), 1u);
    EXPECT_EQ(object_list.size(), 2u);
}

// A names line acts on the row its number maps to: it sets the flags and adds a label with its
// object-list entry. Orbit lines are a separate, later step that depends on those labels.
TEST_F(minor_planet_catalogue, names_set_flags_labels_and_orbit_lines) {
    read_both_files();
    // The belt's marker and label are already listed, so first is 1 and listed is 2.
    const std::size_t first = label_list.size();  // after the belt's
    const std::size_t listed = object_list.size();
    read_names("% a comment line\n" + name_line(1, true, true, "Ceres", "ケレス") +
               name_line(5, false, false, "Astraea", "") +
               name_line(2, false, true, "Pallas", "パラス") +  // in no element file
               "        D*no number\n" + name_line(136199, true, false, "Eris", "エリス") +
               name_line(1, false, false, "Ceres again", ""));  // the first line stands
    // Seven lines give three labels: the comment, Pallas, the line without a number and the second
    // Ceres line add nothing.
    ASSERT_EQ(label_list.size(), first + 3);
    ASSERT_EQ(object_list.size(), listed + 3);

    const minor_planet& ceres = minor_planet_table[0];
    EXPECT_EQ(ceres.dwarf, 1);
    EXPECT_EQ(ceres.major, 1);
    ASSERT_EQ(ceres.label, static_cast<int>(first));
    EXPECT_EQ(listed_label(ceres.label), static_cast<int>(listed));
    const label_record& label = label_list[first];
    EXPECT_EQ(label.english, "Ceres");
    EXPECT_EQ(label.japanese, "ケレス");
    EXPECT_EQ(label.ref.kind, object_minor_planet);
    EXPECT_EQ(label.ref.index, 0);
    EXPECT_EQ(label.colour, color_name_dwarf_planet);
    EXPECT_EQ(label.alpha, 1.0f);
    EXPECT_EQ(label.size, config.dwarf_planet_name_size);
    // The offset is kept in parsecs, where 1400 km is about 4.5e-11; compared in kilometres, the
    // tolerance is one metre.
    EXPECT_NEAR(label.offset / parsecs_per_km, 1400.0, 1e-3);
    EXPECT_TRUE(is_major(0));

    // A blank Japanese field: the English name in both languages.
    const minor_planet& astraea = minor_planet_table[1];
    EXPECT_EQ(astraea.dwarf, 0);
    EXPECT_FALSE(is_major(1));
    const label_record& plain = label_list[static_cast<std::size_t>(astraea.label)];
    EXPECT_EQ(plain.japanese, "Astraea");
    EXPECT_EQ(plain.colour, color_name_small_object);
    EXPECT_EQ(plain.size, config.small_object_name_size);
    // The TNO row of number 5 is not named: the map points at the asteroid.
    EXPECT_EQ(minor_planet_table[3].label, -1);

    create_minor_planet_orbits();
    ASSERT_EQ(orbit_line_list.size(), 3u);  // Ceres, Astraea, Eris
    // Eris is dwarf but not major and still gets the dwarf colour, so the dwarf flag decides it.
    const int colours[] = {color_orbit_dwarf_planet, color_orbit_small_object,
                           color_orbit_dwarf_planet};
    const int rows[] = {0, 1, 2};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(orbit_line_list[i].ref.kind, object_minor_planet);
        EXPECT_EQ(orbit_line_list[i].ref.index, rows[i]);
        EXPECT_EQ(orbit_line_list[i].colour, colours[i]);
        EXPECT_EQ(orbit_line_list[i].width, config.orbit_width);
        // Creation sets the reference, colour and width; the points are left to
        // build_minor_planet_orbit_points.
        EXPECT_TRUE(orbit_line_list[i].points.empty());
    }
}

TEST_F(minor_planet_catalogue, only_large_bodies_in_the_table_enter_the_object_list) {
    read_both_files();
    const std::size_t before = object_list.size();
    register_large_bodies();
    ASSERT_EQ(object_list.size(), before + 2);  // Eris and Sedna, in the shapes' order
    EXPECT_EQ(object_list[before].kind, object_minor_planet);
    // The entries hold table rows, not shape numbers: 2 and 4 here, though the shapes are 0 and 2.
    // Shape 1 has no body in this table and is passed over.
    EXPECT_EQ(object_list[before].index, 2);
    EXPECT_EQ(object_list[before + 1].index, 4);
}

}  // namespace

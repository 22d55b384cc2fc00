// The minor-planet table, its number map, labels, orbit lines and large bodies, built by the
// program's readers from small element and names fixtures.
#include "solar_system/minor_planets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/configuration.h"

namespace {

constexpr double au_pc = 1.0 / 206264.806;  // one AU in parsecs
constexpr double km_pc = 1.0 / 3.0856775814913673e13;

struct file_closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using file_ptr = std::unique_ptr<std::FILE, file_closer>;

file_ptr file_with(const std::string& bytes) {
    file_ptr f(std::tmpfile());
    if (f) {
        std::fwrite(bytes.data(), 1, bytes.size(), f.get());
        std::rewind(f.get());
    }
    return f;
}

// An orbit in the ecliptic with its perihelion on the x axis at the epoch.
minor_planet_elements elements(std::int32_t number, float mean_motion, float eccentricity = 0.1f) {
    minor_planet_elements e;
    e.number = number;
    e.epoch_jd = 2451545.0;
    e.eccentricity = eccentricity;
    e.mean_motion_deg_per_day = mean_motion;
    return e;
}

std::string element_bytes(const std::vector<minor_planet_elements>& records) {
    std::string bytes;
    for (const auto& r : records) {
        const auto b = encode_minor_planet_record(r);
        bytes.append(reinterpret_cast<const char*>(b.data()), b.size());
    }
    return bytes;
}

std::string name_line(long number, bool dwarf, bool major, const std::string& english,
                      const std::string& japanese) {
    std::string line;
    EXPECT_TRUE(format_small_object_name_line({number, dwarf, major, english, japanese}, line));
    return line + "\n";
}

class minor_planet_catalogue : public ::testing::Test {
  protected:
    void SetUp() override {
        clear_minor_planets();
        saved_objects = object_list;
    }
    void TearDown() override {
        clear_minor_planets();
        object_list = saved_objects;
    }
    void read(const std::string& bytes, int kind) {
        file_ptr f = file_with(bytes);
        ASSERT_TRUE(f);
        EXPECT_TRUE(read_minor_planets(f.get(), kind));
    }
    void read_names(const std::string& text) {
        file_ptr f = file_with(text);
        ASSERT_TRUE(f);
        EXPECT_TRUE(read_small_object_names(f.get()));
    }
    // Ceres (1), the shared number 5, Eris (136199) and Sedna (90377).
    void read_both_files() {
        read(element_bytes({elements(1, 0.2142f), elements(5, 0.24f)}), minor_planet_asteroid);
        read(element_bytes({elements(136199, 0.00175f, 0.43f), elements(5, 0.004f),
                            elements(90377, 0.000254f, 0.85f)}),
             minor_planet_trans_neptunian);
    }
    std::vector<object_ref> saved_objects;
};

TEST_F(minor_planet_catalogue, both_files_fill_one_table_and_the_first_row_of_a_number_wins) {
    read_both_files();
    ASSERT_EQ(minor_planet_table.size(), 5u);
    const int kinds[] = {0, 0, 1, 1, 1};
    for (int row = 0; row < 5; ++row) EXPECT_EQ(minor_planet_table[row].kind, kinds[row]) << row;
    EXPECT_EQ(find_minor_planet(1), 0);
    EXPECT_EQ(find_minor_planet(5), 1);  // the "mp.dat" row
    EXPECT_EQ(find_minor_planet(136199), 2);
    EXPECT_EQ(find_minor_planet(2), -1);
    EXPECT_FALSE(is_trans_neptunian(1));
    EXPECT_TRUE(is_trans_neptunian(3));
    EXPECT_FALSE(is_trans_neptunian(99));
    // The large bodies find their shapes; others have none.
    EXPECT_EQ(minor_planet_table[2].large_body, 0);  // Eris
    EXPECT_EQ(minor_planet_table[4].large_body, 2);  // Sedna
    EXPECT_EQ(minor_planet_table[0].large_body, -1);
    double x = 1, y = 1, z = 1;
    large_body_radii(4, x, y, z);
    EXPECT_EQ(x, 900.0);
    large_body_radii(0, x, y, z);
    EXPECT_EQ(x + y + z, 0.0);
}

TEST_F(minor_planet_catalogue, the_orbit_follows_from_the_mean_motion) {
    // n = k gives a = 1 AU; Ceres' n = 0.2142 deg/day gives a = 2.7666 AU (JPL SBDB).
    read(element_bytes({elements(7, 0.985607669f, 0.2f), elements(1, 0.2142f)}), 0);
    ASSERT_EQ(minor_planet_table.size(), 2u);
    EXPECT_NEAR(minor_planet_table[0].orbit.a, 1.0, 1e-6);
    EXPECT_NEAR(minor_planet_table[1].orbit.a, 2.7666, 5e-4);
    // At the epoch with M0 = 0 the body is at its perihelion, a (1 - e) along x.
    update_minor_planet_positions(2451545.0);
    const vec3d p = minor_planet_position(0);
    EXPECT_NEAR(p.x / au_pc, 0.8, 1e-6);
    EXPECT_NEAR(p.y, 0.0, 1e-12);
    std::vector<vec3d> points;
    build_minor_planet_orbit_points(0, points);
    ASSERT_EQ(points.size(), 200u);
    EXPECT_NEAR(points[0].x / au_pc, 0.8, 1e-6);
    EXPECT_NEAR(points[100].x / au_pc, -1.2, 1e-6);  // aphelion, a (1 + e)
}

TEST_F(minor_planet_catalogue, records_without_an_orbit_and_a_cut_tail_are_left_out) {
    minor_planet_elements no_motion = elements(10, 0.0f);
    minor_planet_elements backwards = elements(11, -0.2f);
    minor_planet_elements broken = elements(12, 0.2f);
    broken.eccentricity = std::nanf("");
    const std::string tail = element_bytes({elements(13, 0.2f)}).substr(0, 30);
    read(element_bytes({no_motion, elements(1, 0.2142f), backwards, broken}) + tail, 0);
    ASSERT_EQ(minor_planet_table.size(), 1u);
    EXPECT_EQ(minor_planet_table[0].number, 1);
    EXPECT_EQ(find_minor_planet(13), -1);
}

TEST_F(minor_planet_catalogue, the_asteroid_belt_is_labelled_once_after_the_asteroids) {
    read(element_bytes({elements(1, 0.2142f)}), minor_planet_trans_neptunian);
    EXPECT_EQ(asteroid_belt_label, -1);
    read(element_bytes({elements(2, 0.2f)}), minor_planet_asteroid);
    ASSERT_EQ(asteroid_belt_label, 0);
    const minor_planet_label& belt = minor_planet_labels[0];
    EXPECT_EQ(belt.ref.kind, object_marker);
    EXPECT_EQ(belt.english, "Asteroid Belt");
    EXPECT_EQ(belt.japanese, "{小惑星|しょうわくせい}{帯|たい}");
    EXPECT_EQ(belt.colour, color_name_object);
    EXPECT_EQ(belt.size, config.object_name_size);
    EXPECT_EQ(belt.offset, 0.0);
    EXPECT_NEAR(asteroid_belt_marker_position().x / au_pc, 2.5, 1e-6);
    read(element_bytes({elements(3, 0.2f)}), minor_planet_asteroid);
    EXPECT_EQ(minor_planet_labels.size(), 1u);
}

TEST_F(minor_planet_catalogue, names_set_flags_labels_and_orbit_lines) {
    read_both_files();
    const std::size_t first = minor_planet_labels.size();  // after the belt's
    read_names("% a comment line\n" + name_line(1, true, true, "Ceres", "ケレス") +
               name_line(5, false, false, "Astraea", "") +
               name_line(2, false, true, "Pallas", "パラス") +  // in no element file
               "        D*no number\n" + name_line(136199, true, false, "Eris", "エリス"));
    ASSERT_EQ(minor_planet_labels.size(), first + 3);

    const minor_planet& ceres = minor_planet_table[0];
    EXPECT_EQ(ceres.dwarf, 1);
    EXPECT_EQ(ceres.major, 1);
    ASSERT_EQ(ceres.label, static_cast<int>(first));
    const minor_planet_label& label = minor_planet_labels[first];
    EXPECT_EQ(label.english, "Ceres");
    EXPECT_EQ(label.japanese, "ケレス");
    EXPECT_EQ(label.ref.kind, object_minor_planet);
    EXPECT_EQ(label.ref.index, 0);
    EXPECT_EQ(label.colour, color_name_dwarf_planet);
    EXPECT_EQ(label.size, config.dwarf_planet_name_size);
    EXPECT_NEAR(label.offset / km_pc, 1400.0, 1e-3);
    EXPECT_TRUE(is_major(0));

    // A blank Japanese field: the English name in both languages.
    const minor_planet& astraea = minor_planet_table[1];
    EXPECT_EQ(astraea.dwarf, 0);
    EXPECT_FALSE(is_major(1));
    const minor_planet_label& plain = minor_planet_labels[static_cast<std::size_t>(astraea.label)];
    EXPECT_EQ(plain.japanese, "Astraea");
    EXPECT_EQ(plain.colour, color_name_small_object);
    EXPECT_EQ(plain.size, config.small_object_name_size);
    // The TNO row of number 5 is not named: the map points at the asteroid.
    EXPECT_EQ(minor_planet_table[3].label, -1);

    create_minor_planet_orbits();
    ASSERT_EQ(minor_planet_orbit_lines.size(), 3u);  // Ceres, Astraea, Eris
    const int colours[] = {color_orbit_dwarf_planet, color_orbit_small_object,
                           color_orbit_dwarf_planet};
    const int rows[] = {0, 1, 2};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(minor_planet_orbit_lines[i].ref.index, rows[i]);
        EXPECT_EQ(minor_planet_orbit_lines[i].colour, colours[i]);
        EXPECT_EQ(minor_planet_orbit_lines[i].width, config.orbit_width);
    }
}

TEST_F(minor_planet_catalogue, only_large_bodies_in_the_table_enter_the_object_list) {
    read_both_files();
    const std::size_t before = object_list.size();
    register_large_bodies();
    ASSERT_EQ(object_list.size(), before + 2);  // Eris and Sedna, in the shapes' order
    EXPECT_EQ(object_list[before].kind, object_minor_planet);
    EXPECT_EQ(object_list[before].index, 2);
    EXPECT_EQ(object_list[before + 1].index, 4);
}

}  // namespace

// The start-up loader against the default data set that scripts/build-data made, when
// $CELVAN_DATA_DIR names it (CI sets it): every required step passes and the tables hold the
// known objects.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "core/configuration.h"
#include "app/scene_init.h"
#include "deep_sky/constellations.h"
#include "deep_sky/ngc_catalogue.h"
#include "deep_sky/star_catalogue.h"
#include "deep_sky/star_catalogue_format.h"
#include "solar_system/labels.h"
#include "solar_system/minor_planets.h"
#include "solar_system/orbit_lines.h"
#include "solar_system/scene_objects.h"
#include "solar_system/target_position.h"
#include "foundation/math3d.h"

namespace {

class catalogue_data : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* dir = std::getenv("CELVAN_DATA_DIR");
        if (!dir || !*dir) GTEST_SKIP() << "CELVAN_DATA_DIR is not set";
        if (!std::filesystem::exists(std::string(dir) + "/hip.dat"))
            GTEST_SKIP() << "no default data set in " << dir;
        saved_directory = data_directory(data_dir_data).directory;
        saved_objects = object_list;
        saved_labels = label_list;
        saved_markers = marker_list;
        saved_lines = orbit_line_list;
        set_data_directory(data_dir_data, dir);
        restore = true;
    }
    void TearDown() override {
        if (!restore) return;
        set_data_directory(data_dir_data, saved_directory);
        object_list = saved_objects;
        label_list = saved_labels;
        marker_list = saved_markers;
        orbit_line_list = saved_lines;
        star_table.clear();
        hip_index.clear();
        star_names.clear();
        ngc_map.clear();
        ngc_catalogue_changed();
        constellation_list.clear();
        constellation_figure_list.clear();
        clear_minor_planets();
    }
    std::string saved_directory;
    std::vector<object_ref> saved_objects;
    std::vector<label_record> saved_labels;
    std::vector<marker_object> saved_markers;
    std::vector<orbit_line> saved_lines;
    bool restore = false;
};

TEST_F(catalogue_data, every_required_catalogue_loads_with_its_known_objects) {
    ASSERT_TRUE(load_catalogues());
    EXPECT_TRUE(star_catalogue_loaded);
    EXPECT_GT(star_table.size(), 90000u);

    // The 88 constellations (Serpens comes in two parts, each a record of its own).
    std::set<int> constellations;
    for (const constellation_record& c : constellation_list) {
        const int index = find_constellation(c.abbreviation);
        EXPECT_LT(index, 88) << c.abbreviation;
        constellations.insert(index);
        EXPECT_FALSE(c.name_en.empty()) << c.abbreviation;
        EXPECT_FALSE(c.name_ja.empty()) << c.abbreviation;
        EXPECT_FALSE(c.boundary.empty()) << c.abbreviation;
    }
    EXPECT_EQ(constellations.size(), 88u);
    // The illustrations are optional: a data set built with them holds the traced art.
    const char* dir = std::getenv("CELVAN_DATA_DIR");
    if (std::filesystem::exists(std::string(dir) + "/cnst_illust.dat")) {
        EXPECT_GE(constellation_figure_list.size(), 80u);
        for (const constellation_figure& f : constellation_figure_list)
            EXPECT_FALSE(f.polylines.empty());
    } else {
        EXPECT_TRUE(constellation_figure_list.empty());
    }

    // M31 = NGC 224, named, near RA 0h42.7m, Dec +41 16'.
    ASSERT_EQ(ngc_map.count(224), 1u);
    const ngc_object& m31 = ngc_map.at(224);
    EXPECT_NEAR(m31.ra, 10.68, 0.05);
    EXPECT_NEAR(m31.dec, 41.27, 0.05);
    EXPECT_EQ(m31.label, " NGC224(" + m31.name + ")");
    EXPECT_NE(m31.name.find("Andromeda"), std::string::npos) << m31.name;
    EXPECT_GT(ngc_map.size(), 7000u);

    // Ceres = (1), a named dwarf planet of the asteroid belt; the large bodies are there.
    const int ceres = find_minor_planet(1);
    ASSERT_GE(ceres, 0);
    const minor_planet& body = minor_planet_table[static_cast<std::size_t>(ceres)];
    EXPECT_EQ(body.kind, minor_planet_asteroid);
    EXPECT_EQ(body.dwarf, 1);
    EXPECT_NEAR(body.orbit.a, 2.77, 0.01);
    ASSERT_GE(body.label, 0);
    ASSERT_TRUE(valid_label(body.label));
    EXPECT_EQ(label_list[static_cast<std::size_t>(body.label)].english, "Ceres");
    EXPECT_EQ(find_minor_planet(134340), -1);  // Pluto is a planet here
    for (const large_body_shape& shape : large_body_shapes) {
        const int row = find_minor_planet(shape.number);
        ASSERT_GE(row, 0) << shape.number;
        EXPECT_TRUE(is_trans_neptunian(row)) << shape.number;
    }
    EXPECT_EQ(marker_list.size(), saved_markers.size() + 1);  // the asteroid belt's
    bool minor_planet_orbit = false;
    for (const orbit_line& line : orbit_line_list)
        minor_planet_orbit = minor_planet_orbit || line.ref.kind == object_minor_planet;
    EXPECT_TRUE(minor_planet_orbit);

    // The four star targets aim at their stars: Sirius (row 21) 2.64 pc away.
    for (int id = 20; id <= 23; ++id) {
        SCOPED_TRACE(id);
        const target_record& row = target_table[static_cast<std::size_t>(id)];
        ASSERT_EQ(row.target_kind, target_star);
        ASSERT_TRUE(set_current_target_id(id));
        update_target_position();
        const vec3d star = star_position_by_hip(row.c);
        EXPECT_GT(length_vec3d(star), 1.0);
        EXPECT_EQ(length_vec3d(subtract_vec3d(target_position(), star)), 0.0);
    }
    EXPECT_NEAR(length_vec3d(star_point(1)), 2.64, 0.02);
    set_current_target_id(target_earth);
}

}  // namespace

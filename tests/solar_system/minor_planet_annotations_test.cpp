// The minor planets as the label, orbit and object lists see them: what loading leaves in the
// lists, the display groups of asteroids and trans-Neptunian objects, their fades, and the view
// targets that follow them.
#include <cmath>
#include <string>

#include "annotation_fixture.h"
#include "minor_planet_fixture.h"
#include "solar_system/minor_planets.h"
#include "solar_system/target_position.h"

namespace {

class minor_planet_annotations : public annotation_lists {
  protected:
    void SetUp() override {
        annotation_lists::SetUp();
        clear_minor_planets();
        saved_target = current_target_id();
        saved_target_point = target_position();
    }
    void TearDown() override {
        clear_minor_planets();
        set_current_target_id(saved_target);
        set_target_point(saved_target_point);
        annotation_lists::TearDown();
    }

    // Load order of the catalogues: "mp.dat", "TNO.dat", the names, the orbit lines; then the
    // points as init_scene builds them. Rows: 0 Ceres, 1 Vesta (unnamed), 2 Eris, 3 Sedna.
    void load_small_catalogue() {
        read_element_file(element_bytes({elements(1, 0.2142f), elements(4, 0.2716f)}),
                          minor_planet_asteroid);
        read_element_file(
            element_bytes({elements(136199, 0.00175f, 0.43f), elements(90377, 0.000254f, 0.85f)}),
            minor_planet_trans_neptunian);
        read_names_file(name_line(1, true, true, "Ceres", "ケレス") +
                        name_line(136199, true, false, "Eris", "エリス"));
        create_minor_planet_orbits();
        rebuild_orbit_lines();
        update_minor_planet_positions(test_jd);
    }

    static int listed(int kind, int index) {
        for (std::size_t i = 0; i < object_list.size(); ++i)
            if (object_list[i].kind == kind && object_list[i].index == index)
                return static_cast<int>(i);
        return -1;
    }
    static const orbit_line* orbit_of(int row) {
        for (const orbit_line& line : orbit_line_list)
            if (line.ref.kind == object_minor_planet && line.ref.index == row) return &line;
        return nullptr;
    }

    int saved_target = target_earth;
    vec3d saved_target_point;
};

}  // namespace

TEST_F(minor_planet_annotations, loading_fills_the_label_orbit_and_object_lists) {
    load_small_catalogue();
    // The belt's label names its marker; marker and label are both listed.
    ASSERT_EQ(marker_list.size(), 1u);
    int belt = -1;
    for (std::size_t i = 0; i < label_list.size(); ++i)
        if (label_list[i].english == "Asteroid Belt") belt = static_cast<int>(i);
    ASSERT_GE(belt, 0);
    EXPECT_EQ(label_list[static_cast<std::size_t>(belt)].ref.kind, object_marker);
    EXPECT_GE(listed(object_marker, 0), 0);
    EXPECT_GE(listed(object_label, belt), 0);
    EXPECT_NEAR(label_position(belt).x / au_pc(), 2.5, 1e-6);

    // Ceres' label row names its table row and sits where the body is.
    const int ceres = find_minor_planet(1);
    ASSERT_EQ(ceres, 0);
    const int label = minor_planet_table[0].label;
    ASSERT_TRUE(valid_label(label));
    EXPECT_EQ(label_list[static_cast<std::size_t>(label)].english, "Ceres");
    EXPECT_GE(listed(object_label, label), 0);
    const vec3d p = minor_planet_position(ceres);
    EXPECT_GT(norm(p), 2 * au_pc());
    EXPECT_DOUBLE_EQ(label_position(label).x, p.x);
    EXPECT_DOUBLE_EQ(object_position({object_minor_planet, ceres, 0}).y, p.y);
    EXPECT_EQ(minor_planet_table[1].label, -1);  // Vesta is not named

    // Named bodies have orbit lines with their points; at the epoch the body is at the first.
    EXPECT_EQ(orbit_of(1), nullptr);
    const orbit_line* line = orbit_of(ceres);
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->points.size(), 200u);
    EXPECT_LT(norm(minus(line->points[0], p)) / au_pc(), 1e-9);
    const orbit_line* eris = orbit_of(2);
    ASSERT_NE(eris, nullptr);
    EXPECT_EQ(eris->points.size(), 200u);
    EXPECT_EQ(eris->colour, color_orbit_dwarf_planet);
}

TEST_F(minor_planet_annotations, trans_neptunian_objects_follow_their_own_group) {
    load_small_catalogue();
    const object_ref ceres{object_minor_planet, 0, 0};
    const object_ref eris{object_minor_planet, 2, 0};
    const struct {
        const char* what;
        int asteroids, trans_neptunian;  // flags of groups 2 and 3
        object_ref ref;
        bool shown, named, orbit;
    } rows[] = {
        {"asteroids on", 0x07, 0, ceres, true, true, true},
        {"asteroids on, TNO off", 0x07, 0, eris, false, false, false},
        {"TNO on", 0, 0x07, eris, true, true, true},
        {"TNO on, asteroids off", 0, 0x07, ceres, false, false, false},
        {"TNO names only", 0, 0x03, eris, true, true, false},
        // Eris is not marked major: with the selected-only bit her annotations go, she stays.
        {"TNO selected only", 0, 0x0f, eris, true, false, false},
        {"asteroids selected only, Ceres major", 0x0f, 0, ceres, true, true, true},
    };
    for (const auto& r : rows) {
        set_body_display_flags_value(2, r.asteroids);
        set_body_display_flags_value(3, r.trans_neptunian);
        EXPECT_EQ(object_displayed(r.ref), r.shown) << r.what;
        EXPECT_EQ(label_visible(r.ref), r.named) << r.what;
        EXPECT_EQ(orbit_visible(r.ref), r.orbit) << r.what;
    }
}

TEST_F(minor_planet_annotations, fades_by_view_distance_and_apparent_size) {
    load_small_catalogue();
    const int ceres = 0, eris = 2;
    const double au = au_pc(), km = km_pc();
    set_target_point({});  // the Sun: far from both
    const struct {
        const char* what;
        int row;
        bool target;  // the body is the target
        vec3d camera;
        double L;
        float label, orbit;
    } rows[] = {
        {"asteroid under 3 AU", ceres, false, {}, 3 * au, 0, 0},
        {"asteroid between", ceres, false, {}, 9 * au, 0.5f, 0.5f},
        {"asteroid past 15 AU", ceres, false, {}, 15 * au, 1, 1},
        {"TNO at 60 AU", eris, false, {}, 60 * au, 0, 0},
        {"TNO between", eris, false, {}, 180 * au, 0.5f, 0.5f},
        // The target's own label shows at once; its orbit waits for 1 million km.
        {"target close in", ceres, true, {}, 1e5 * km, 1, 0},
        {"target between", ceres, true, {}, 3e6 * km, 1, 0.5f},
        // From far out the orbit looks small: (2a / distance / 10 degrees)^3.
        {"seen from 1000 AU", ceres, false, {0, 0, 1000 * au}, 1000 * au, 0, 0},
    };
    for (const auto& r : rows) {
        set_target_point(r.target ? minor_planet_position(r.row) : vec3d{});
        const view_state v = view_from(r.camera, r.L);
        float label = r.label, orbit = r.orbit;
        if (r.camera.z > 0) {
            const double f = 2 * minor_planet_table[static_cast<std::size_t>(r.row)].orbit.a * au /
                             norm(minus(minor_planet_position(r.row), r.camera)) / 0.17453292;
            label = orbit = static_cast<float>(f * f * f);
            ASSERT_LT(label, 0.05f);
        }
        EXPECT_NEAR(minor_planet_label_alpha(r.row, v), label, 1e-4) << r.what;
        EXPECT_NEAR(minor_planet_orbit_alpha(r.row, v), orbit, 1e-4) << r.what;
        // The annotations reach them through the object kind.
        EXPECT_NEAR(label_alpha({object_minor_planet, r.row, 0}, v), label, 1e-4) << r.what;
        EXPECT_NEAR(orbit_alpha({object_minor_planet, r.row, 0}, v), orbit, 1e-4) << r.what;
    }
    EXPECT_EQ(minor_planet_label_alpha(99, view_from({}, 20 * au)), 0);
    EXPECT_EQ(minor_planet_orbit_alpha(-1, view_from({}, 20 * au)), 0);
}

TEST_F(minor_planet_annotations, minor_body_targets_follow_the_table) {
    load_small_catalogue();
    const struct { int target, number; } rows[] = {{11, 136199}, {12, 90377}};
    for (const auto& r : rows) {
        ASSERT_TRUE(set_current_target_id(r.target));
        update_target_position();
        const vec3d expected = minor_planet_position(find_minor_planet(r.number));
        EXPECT_GT(norm(expected), 30 * au_pc()) << r.number;
        EXPECT_DOUBLE_EQ(target_position().x, expected.x) << r.number;
        EXPECT_DOUBLE_EQ(target_position().z, expected.z) << r.number;
    }
    // A body missing from the element files sits at the origin.
    clear_minor_planets();
    update_target_position();
    EXPECT_EQ(norm(target_position()), 0);
}

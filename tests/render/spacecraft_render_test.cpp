// The spacecraft drawn by the frame: each of the project's own models lit by the Sun, and
// Voyager II passing Neptune in 1989 on the trajectory the builder makes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <mutex>
#include <numbers>
#include <string>

#include "body_render_fixture.h"
#include "core/display_settings.h"
#include "app/frame_composition.h"
#include "core/view_camera.h"
#include "core/view_targets.h"
#include "foundation/astro.h"
#include "foundation/math3d.h"
#include "foundation/model_3ds.h"
#include "solar_system/planets.h"
#include "solar_system/spacecraft.h"
#include "solar_system/time_hub.h"
#include "tools/lib/model_3ds_writer.h"
#include "tools/lib/trajectory_builder.h"

namespace {

constexpr int first_spacecraft_target = 15;

double km() {
    return static_cast<double>(astro_units().pc_km_inv);
}

double au() {
    return static_cast<double>(astro_units().au_in_pc);
}

bool spacecraft_and_bodies(const char* name, const view_state*) {
    const std::string n = name;
    return n != "draw_spacecraft_trajectories" && n != "draw_spacecraft_models" &&
           n != "draw_solar_system_objects" && n != "clear_depth";
}

// The view distance that puts the camera `d` from a target without radius.
double view_distance_for(double d) {
    return d * 2000.0 / 617.3;
}

vec3d planet_au(int planet, double jd) {
    update_planet_positions(jd);
    return scale_vec3d(planet_position(planet), 1 / au());
}

}  // namespace

class spacecraft_render : public body_render {
  protected:
    void SetUp() override {
        body_render::SetUp();
        if (IsSkipped()) return;
        frame_hook = spacecraft_and_bodies;
        // Names off: the labels' glyphs are not what these pictures test.
        set_body_display_flags_value(0, body_flag_display);
        list_bodies({});
        directory = ::testing::TempDir() + "celvan_craft_" + std::to_string(getpid()) + "/";
        std::filesystem::create_directories(directory);
        ASSERT_TRUE(write_3ds_file(directory + "Pioneer.3ds", pioneer_model()));
        ASSERT_TRUE(write_3ds_file(directory + "Voyager.3ds", voyager_model()));
        ASSERT_TRUE(write_3ds_file(directory + "Cassini.3ds", cassini_model()));
        directory_spec spec;
        set_directory_spec(spec, directory);
        load_spacecraft_from(spec);
    }
    void TearDown() override {
        for (int k = 0; k < spacecraft_count; ++k) {
            set_spacecraft_trajectory(k, {});
            settings.trajectory_shown[static_cast<std::size_t>(k)] = false;
        }
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
        {
            std::lock_guard<std::mutex> hold(scene_lock);
            set_time_immediately(body_test_date);
        }
        body_render::TearDown();
    }
    // Craft k alone at p (parsecs) on the test date, as the target.
    void place(int k, const vec3d& p) {
        set_spacecraft_trajectory(k, {{body_test_date - 1, p.x, p.y, p.z}});
        std::lock_guard<std::mutex> hold(scene_lock);
        set_time_immediately(body_test_date);
    }
    std::string directory;
};

TEST_F(spacecraft_render, each_model_is_drawn_lit_by_the_sun) {
    const struct {
        int craft;
        const char* reference;
    } craft[] = {{0, "spacecraft_pioneer"}, {2, "spacecraft_voyager"}, {4, "spacecraft_cassini"}};
    for (const auto& c : craft) {
        ASSERT_FALSE(spacecraft_model(c.craft).objects.empty()) << c.reference;
        const vec3d p = scale_vec3d({3, 4, 0.5}, au());
        place(c.craft, p);
        // Seen from the side, the dish turned toward the Earth on the right, from the Sun's
        // half of the sky.
        const vec3d to_sun = normalize_vec3d(scale_vec3d(p, -1));
        const vec3d to_earth = normalize_vec3d(subtract_vec3d(planet_position(2), p));
        vec3d side = normalize_vec3d(cross_vec3d(to_earth, {0, 0, 1}));
        if (dot_vec3d(side, to_sun) < 0) side = scale_vec3d(side, -1);
        const vec3d from =
            add_vec3d(add_vec3d(side, add_vec3d(to_sun, scale_vec3d(to_earth, 0.3))), {0, 0, 0.4});
        look_at(first_spacecraft_target + c.craft, from, view_distance_for(450 * km()));
        EXPECT_DOUBLE_EQ(target_position().x, p.x) << "the view follows the craft";
        const image_buffer frame = harness.render();
        EXPECT_EQ(compare_with_reference(c.reference, frame, 3), "");
        // The model covers a good part of the view, and its sunlit faces are bright.
        EXPECT_GT(lit_pixel_count(frame, 40), 2000) << c.reference;
        EXPECT_GT(lit_pixel_count(frame, 160), 1000) << c.reference;
        set_spacecraft_trajectory(c.craft, {});
    }
}

TEST_F(spacecraft_render, no_model_before_the_first_date_and_none_without_a_trajectory) {
    const vec3d p = scale_vec3d({3, 4, 0.5}, au());
    place(2, p);
    look_at(first_spacecraft_target + 2, {1, 1, 1}, view_distance_for(900 * km()));
    EXPECT_GT(lit_pixel_count(harness.render(), 40), 20);
    // A week before its first sample the craft is not there yet.
    {
        std::lock_guard<std::mutex> hold(scene_lock);
        set_time_immediately(body_test_date - 8);
    }
    EXPECT_EQ(lit_pixel_count(harness.render(), 40), 0);
    // Without samples it is not drawn, and cannot be chosen as a target.
    set_spacecraft_trajectory(2, {});
    set_current_target_id(0);
    EXPECT_FALSE(set_current_target_id(first_spacecraft_target + 2));
    EXPECT_EQ(current_target_id(), 0);
    EXPECT_EQ(lit_pixel_count(harness.render(), 40), 0);
}

TEST_F(spacecraft_render, voyager_ii_passes_neptune_in_1989) {
    const mission_spec voyager = published_missions()[3];
    const built_trajectory built = build_trajectory(voyager, planet_au);
    ASSERT_TRUE(built.ok) << built.error;
    trajectory samples;
    for (const trajectory_point& s : built.samples)
        samples.push_back(
            {s.jd, s.position_au.x * au(), s.position_au.y * au(), s.position_au.z * au()});
    set_spacecraft_trajectory(3, samples);
    settings.trajectory_shown[3] = true;
    list_bodies({{object_planet, 7, 0}});
    // Three hours before the closest approach, coming in from the Sun's side.
    const double jd = voyager.encounters.back().jd - 3.0 / 24;
    {
        std::lock_guard<std::mutex> hold(scene_lock);
        set_time_immediately(jd);
    }
    const vec3d craft = spacecraft_position(3), neptune = planet_position(7);
    const double from_neptune_km = length_vec3d(subtract_vec3d(craft, neptune)) / km();
    EXPECT_GT(from_neptune_km, 100000);
    EXPECT_LT(from_neptune_km, 500000);
    // From behind the craft on the Sun's side, a little aside: Neptune lit beyond it.
    const vec3d to_sun = normalize_vec3d(scale_vec3d(craft, -1));
    const vec3d from =
        add_vec3d(to_sun, scale_vec3d(normalize_vec3d(cross_vec3d(to_sun, {0, 0, 1})), 0.3));
    look_at(first_spacecraft_target + 3, from, view_distance_for(6000 * km()));
    const image_buffer frame = harness.render();
    EXPECT_EQ(compare_with_reference("spacecraft_voyager_neptune", frame, 3), "");
    int yellow = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const rgb_pixel c = pixel_at(frame, x, y);
            if (c.r > 120 && c.g > 120 && c.b < 60) ++yellow;
        }
    EXPECT_GT(yellow, 40) << "the trajectory flown so far";
    EXPECT_GT(lit_pixel_count(frame, 60), 2000) << "Neptune's lit side";
}

// The Oort cloud drawn through the scene object list.
#include <gtest/gtest.h>

#include "core/view_camera.h"
#include "render_harness.h"
#include "render_scene.h"
#include "solar_system/oort_cloud.h"
#include "solar_system/scene_objects.h"
#include "solar_system/target_position.h"

namespace {

class oort_cloud_render : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!harness.open()) GTEST_SKIP() << harness.error;
        harness.prepare();
        set_test_view();
        saved_list = object_list;
        object_list.clear();
        build_oort_cloud();
        create_oort_cloud_label();
        oort_cloud_shown = true;
    }
    void TearDown() override {
        object_list = saved_list;
        oort_cloud_shown = true;
    }

    // Pixels that differ from the frame with the cloud hidden, and how many of them lean blue.
    void count_cloud_pixels(int& changed, int& bluish) {
        oort_cloud_shown = false;
        const image_buffer without = harness.render();
        oort_cloud_shown = true;
        const image_buffer with = harness.render();
        changed = bluish = 0;
        for (int y = 0; y < with.height; ++y)
            for (int x = 0; x < with.width; ++x) {
                const rgb_pixel a = pixel_at(with, x, y), b = pixel_at(without, x, y);
                if (a.r == b.r && a.g == b.g && a.b == b.b) continue;
                ++changed;
                if (a.b - b.b >= a.r - b.r) ++bluish;
            }
    }

    render_harness harness;
    std::vector<object_ref> saved_list;
};

}  // namespace

TEST_F(oort_cloud_render, seen_from_inside_the_outer_shell) {
    set_view_distance(0.5);
    int changed = 0, bluish = 0;
    count_cloud_pixels(changed, bluish);
    EXPECT_GT(changed, 200);
    EXPECT_GT(bluish, changed * 9 / 10);  // [Color] Oort is sky blue (white where points pile up)
}

TEST_F(oort_cloud_render, not_drawn_from_beyond_three_hundred_outer_radii) {
    set_view_distance(301 * oort_cloud_radii.outer);
    int changed = 0, bluish = 0;
    count_cloud_pixels(changed, bluish);
    EXPECT_EQ(changed, 0);
}

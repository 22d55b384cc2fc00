// The running program at the deep sky: a display machine, driven over its port by a controller
// made here from the wire format, is sent to the M13 view target close up (the cluster's
// star-by-star model must show) and out to 3 Mpc (the nearby galaxies must show).
#include <gtest/gtest.h>

#include "foundation/math3d.h"
#include "program_harness.h"
#include "scene_capture.h"

namespace {

// A display machine with the data set, connected and taken off into space; the test aims it
// and sends "draw".
class deep_sky_view : public scene_capture_fixture {
  protected:
    bool open(int port_offset) {
        const int port = port_for(port_offset, 45000);
        start_display(port, 40, 40);
        return link.connect_to(port, start_timeout) && link.start_show(2461061.0) &&
               link.send_message(command_payload(17));  // take off
    }
    // Captures until `enough` holds or 30 s pass.
    template <typename F>
    std::optional<picture> capture_until(F enough) {
        const Window view = view_window();
        if (view == 0) return std::nullopt;
        return capture_when(x.display, view, enough, {.still = false});
    }
    void quit() {
        link.send_message(command_payload(2));
        EXPECT_EQ(display_program.wait_exit(exit_timeout), 0) << display_program.output();
    }
    controller_link link;
};

bool data_set_has(const char* name) {
    return std::ifstream(std::string(std::getenv("CELVAN_DATA_DIR")) + "/" + name).good();
}

}  // namespace

TEST_F(deep_sky_view, the_m13_target_shows_the_cluster_star_by_star) {
    if (!data_set_has("globular_cluster.dat") || !data_set_has("GC_model.dat"))
        GTEST_SKIP() << "the data set has no cluster files (scripts/build-data makes them)";
    ASSERT_TRUE(open(0)) << display_program.output();
    ASSERT_TRUE(link.send_message(byte_setting(3, 24)));  // target M13
    // About 60 pc from the cluster (ObjZ 617.3 screen units at 2000 per view distance).
    ASSERT_TRUE(link.send_message(double_setting(0, 60.0 * 2000 / 617.3)));
    ASSERT_TRUE(link.send_message(command_payload(4)));  // draw
    const auto cluster_in_middle = [](const picture& p) {
        const int cx = p.width / 2, cy = p.height / 2;
        return lit_pixels(p, 40) > 400 &&
               mean_brightness(p, cx - 40, cy - 40, cx + 40, cy + 40) >
                   3 * mean_brightness(p, 0, 0, 40, 40) + 1;
    };
    const auto shot = capture_until(cluster_in_middle);
    ASSERT_TRUE(shot.has_value()) << display_program.output();
    keep_shot(*shot, "m13_target");
    // Many single stars around the middle, dark sky at the corners.
    const int cx = shot->width / 2, cy = shot->height / 2;
    EXPECT_GT(lit_pixels(*shot, 40), 400) << "no stars of the cluster model";
    EXPECT_GT(mean_brightness(*shot, cx - 40, cy - 40, cx + 40, cy + 40),
              3 * mean_brightness(*shot, 0, 0, 40, 40) + 1);
    quit();
}

TEST_F(deep_sky_view, three_megaparsecs_out_the_nearby_galaxies_show) {
    if (!data_set_has("NBG.dat")) GTEST_SKIP() << "the data set has no NBG.dat";
    ASSERT_TRUE(open(1)) << display_program.output();
    ASSERT_TRUE(link.send_message(target_point({0, 0, 0})));
    ASSERT_TRUE(link.send_message(double_setting(0, 3.0e6 * 2000 / 617.3)));
    ASSERT_TRUE(link.send_message(command_payload(4)));  // draw
    // Galaxies all over the view, not one lit corner.
    const auto spread = [](const picture& p) {
        int quarters = 0;
        for (int qx = 0; qx < 2; ++qx)
            for (int qy = 0; qy < 2; ++qy) {
                int n = 0;
                for (int y = qy * p.height / 2; y < (qy + 1) * p.height / 2; ++y)
                    for (int x = qx * p.width / 2; x < (qx + 1) * p.width / 2; ++x)
                        n += p.brightness(x, y) > 60;
                quarters += n > 3;
            }
        return quarters >= 3;
    };
    const auto shot = capture_until(spread);
    ASSERT_TRUE(shot.has_value()) << display_program.output();
    keep_shot(*shot, "local_group_from_3_mpc");
    EXPECT_TRUE(spread(*shot)) << "no galaxies across the view";
    quit();
}

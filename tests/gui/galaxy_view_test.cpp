// The running program flown out of the Galaxy: a display machine, driven over its port by a
// controller made here from the wire format, is sent 50 kpc above the north galactic pole and
// must show our galaxy from outside: a bright bulge in the middle, a disc around it, dark sky
// beyond.
#include <gtest/gtest.h>

#include "foundation/celestial_frames.h"
#include "foundation/math3d.h"
#include "program_harness.h"
#include "scene_capture.h"

namespace {

// What the view shows of a galaxy seen face-on at its middle.
struct galaxy_finding {
    double centre = 0;  // mean of the middle
    double disc = 0;    // mean of a ring at about a sixth of the height from the middle
    double sky = 0;     // mean of the corners
    bool all() const { return centre > 120 && disc > 15 && disc < centre && sky < 8; }
};

galaxy_finding find_galaxy(const picture& p) {
    galaxy_finding f;
    const int cx = p.width / 2, cy = p.height / 2, r = p.height / 6, k = 4;
    f.centre = mean_brightness(p, cx - k, cy - k, cx + k, cy + k);
    f.disc = (mean_brightness(p, cx - r - k, cy - k, cx - r + k, cy + k) +
              mean_brightness(p, cx + r - k, cy - k, cx + r + k, cy + k) +
              mean_brightness(p, cx - k, cy - r - k, cx + k, cy - r + k) +
              mean_brightness(p, cx - k, cy + r - k, cx + k, cy + r + k)) /
             4;
    f.sky = (mean_brightness(p, 0, 0, 20, 20) + mean_brightness(p, p.width - 20, 0, p.width, 20) +
             mean_brightness(p, 0, p.height - 20, 20, p.height) +
             mean_brightness(p, p.width - 20, p.height - 20, p.width, p.height)) /
            4;
    return f;
}

using galaxy_view = scene_capture_fixture;

}  // namespace

TEST_F(galaxy_view, fifty_kiloparsecs_above_the_pole_show_our_galaxy) {
    if (!std::ifstream(std::string(std::getenv("CELVAN_DATA_DIR")) + "/ourgalaxy_model.dat"))
        GTEST_SKIP() << "the data set has no ourgalaxy_model.dat (scripts/build-data makes it)";
    const int port = port_for(2, 45000);
    start_display(port, 40, 40);
    controller_link link;
    ASSERT_TRUE(link.connect_to(port, start_timeout)) << display_program.output();
    ASSERT_TRUE(link.start_show(2461061.0));
    ASSERT_TRUE(link.send_message(command_payload(17)));  // take off

    // Look down on the Galactic centre from the north galactic pole, the Sun at the top.
    const frame_rotations& f = celestial_frames();
    const vec3d centre = mat3d_mul_vec3d(f.gal_to_scene, vec3d{8000, 0, 0});
    const vec3d down = mat3d_mul_vec3d(f.gal_to_scene, vec3d{0, 0, -1});
    const vec3d to_sun = mat3d_mul_vec3d(f.gal_to_scene, vec3d{-1, 0, 0});
    ASSERT_TRUE(link.send_message(target_point(centre)));
    ASSERT_TRUE(link.send_message(camera_orientation(quatd_from_basis(to_sun, down))));
    // The camera stands ObjZ (617.3) screen units from the target at a scale of 2000 per view
    // distance: 50 kpc away at a view distance of 50000 x 2000 / 617.3 pc.
    ASSERT_TRUE(link.send_message(double_setting(0, 50000.0 * 2000 / 617.3)));
    // Our galaxy alone: the other galaxies, the clusters and their names would light the corners.
    ASSERT_TRUE(link.send_message(byte_setting(7, 1)));
    ASSERT_TRUE(link.send_message(byte_setting(25, 0)));  // no date
    ASSERT_TRUE(link.send_message(command_payload(4)));   // draw

    const Window view = view_window();
    ASSERT_NE(view, 0u) << display_program.output();
    const std::optional<picture> shot = capture_when(
        x.display, view, [](const picture& p) { return find_galaxy(p).all(); }, {.still = false});
    ASSERT_TRUE(shot.has_value());
    keep_shot(*shot, "our_galaxy_from_the_pole");
    const galaxy_finding g = find_galaxy(*shot);
    EXPECT_GT(g.centre, 120) << "no bright bulge in the middle";
    EXPECT_GT(g.disc, 15) << "no disc around the bulge";
    EXPECT_LT(g.disc, g.centre);
    EXPECT_LT(g.sky, 8) << "the sky beyond the galaxy is not dark";
    link.send_message(command_payload(2));  // quit
    EXPECT_EQ(display_program.wait_exit(exit_timeout), 0) << display_program.output();
}

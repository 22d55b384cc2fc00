// The real program with the default data set and the spacecraft directory: a display machine,
// driven from here as a controller would, targets Voyager I on 1979-03-05 and shows it beside
// Jupiter, with its trajectory while the trajectory display is on.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/units.h"
#include "program_harness.h"
#include "scene_capture.h"

namespace {

payload trajectory_switch(int craft, bool on) {
    return {9, 1, static_cast<std::uint8_t>(craft), static_cast<std::uint8_t>(on)};
}

// What the view shows around its centre, where the target stands.
struct craft_finding {
    int trajectory = 0;        // yellow line pixels
    int trajectory_near = 0;   // of them within 12 pixels of the centre: the line ends there
    int planet = 0;            // bright, not yellow: Jupiter's lit disc
    double planet_offset = 0;  // of its centroid from the centre, in view heights
};

craft_finding look(const picture& p) {
    craft_finding f;
    double sx = 0, sy = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const auto& c = p.at(x, y);
            const bool yellow = c[0] > 150 && c[1] > 150 && c[2] < 80;
            if (yellow) {
                ++f.trajectory;
                if (std::hypot(x - p.width / 2.0, y - p.height / 2.0) < 12) ++f.trajectory_near;
            } else if (std::max({c[0], c[1], c[2]}) >= 90) {
                ++f.planet;
                sx += x;
                sy += y;
            }
        }
    if (f.planet > 0)
        f.planet_offset =
            std::hypot(sx / f.planet - p.width / 2.0, sy / f.planet - p.height / 2.0) / p.height;
    return f;
}

// Captures until two in a row agree and the test holds, or 30 s pass.
template <class Test>
std::optional<picture> settled(Display* display, Window window, Test accept) {
    return capture_when(display, window, accept, {.tolerance = 0});
}

std::string spacecraft_directory() {
    if (const char* d = std::getenv("CELVAN_SPACECRAFT_DIR")) return d;
    if (const char* d = std::getenv("CELVAN_DATA_DIR")) return std::string(d) + "/../spacecraft";
    return "";
}

}  // namespace

using spacecraft_program = scene_capture_fixture;

TEST_F(spacecraft_program, voyager_i_on_1979_03_05_is_beside_jupiter) {
    const std::string craft = spacecraft_directory();
    if (!std::ifstream(craft + "/Voyager_I.pth") || !std::ifstream(craft + "/Voyager.3ds"))
        GTEST_SKIP() << "no spacecraft directory (scripts/build-data, or CELVAN_SPACECRAFT_DIR)";
    const int port = port_for(3, 45000);
    start_display(port, 20, 20, "Language=English\n", "Spacecraft=" + craft + "/\n");
    controller_link link;
    ASSERT_TRUE(link.connect_to(port, start_timeout)) << display_program.output();
    // 1979-03-05 12:05 UT, Voyager I's closest approach: 348,890 km from Jupiter's centre.
    const double jd = 2443938.0035;
    // The camera 1.5 million km from the craft: a view distance of 2000 / 617.3 of that.
    const double view_distance_pc = 1.5e6 * 2000 / 617.3 * parsecs_per_km;
    ASSERT_TRUE(link.send_message(identity_start_orientation()));
    ASSERT_TRUE(link.send_message(command_payload(1)));
    ASSERT_TRUE(link.send_message(double_setting(1, jd)));
    ASSERT_TRUE(link.send_message(command_payload(17)));  // take off
    ASSERT_TRUE(link.send_message(byte_setting(3, 17)));  // target Voyager I
    ASSERT_TRUE(link.send_message(trajectory_switch(2, true)));
    ASSERT_TRUE(link.send_message(double_setting(0, view_distance_pc)));
    ASSERT_TRUE(link.send_message(command_payload(4)));
    ASSERT_TRUE(display_program.wait_for("window shown", start_timeout))
        << display_program.output();
    const Window view = wait_for_main_window(x.display, display_program.pid);
    ASSERT_NE(view, 0u) << display_program.output();
    const std::optional<picture> on = settled(x.display, view, [](const picture& p) {
        const craft_finding f = look(p);
        return f.trajectory_near > 3 && f.planet > 200;
    });
    ASSERT_TRUE(on.has_value());
    keep_shot(*on, "voyager_jupiter");
    const craft_finding with_line = look(*on);
    EXPECT_GT(with_line.trajectory_near, 3) << "the trajectory does not end at the view's centre";
    EXPECT_GT(with_line.planet, 200) << "no Jupiter";
    // 348,890 km seen from 1.5 million km: about 13 degrees off the centre of a 45-degree view.
    EXPECT_LT(with_line.planet_offset, 0.45) << "Jupiter is not beside the craft";

    ASSERT_TRUE(link.send_message(trajectory_switch(2, false)));
    ASSERT_TRUE(link.send_message(command_payload(4)));
    // A few yellowish star pixels stay; the line goes.
    const auto line_gone = [&](const picture& p) {
        const craft_finding f = look(p);
        return f.trajectory_near == 0 && f.trajectory * 10 < with_line.trajectory;
    };
    const std::optional<picture> off = settled(x.display, view, line_gone);
    ASSERT_TRUE(off.has_value());
    keep_shot(*off, "voyager_jupiter_no_line");
    EXPECT_TRUE(line_gone(*off)) << "the trajectory stays after its display was turned off";
    EXPECT_GT(look(*off).planet, 200);
    link.send_message(command_payload(2));
    EXPECT_EQ(display_program.wait_exit(exit_timeout), 0) << display_program.output();
}

// The running program on the Earth's relief: a display machine, driven over its port by a
// controller made here from the wire format, starts landed at the default site and must stand
// on the relief there (its trace gives the height the view anchor used).
#include <gtest/gtest.h>

#include <regex>

#include "program_harness.h"
#include "scene_capture.h"

using relief_program = scene_capture_fixture;

TEST_F(relief_program, lands_on_the_relief_at_the_default_site) {
    if (!std::ifstream(std::string(std::getenv("CELVAN_DATA_DIR")) + "/earth_topo.dat"))
        GTEST_SKIP() << "the data set has no earth_topo.dat (scripts/build-data makes it)";
    const int port = port_for(1, 47000);
    start_display(port, 40, 40, "Language=English\n");
    controller_link link;
    ASSERT_TRUE(link.connect_to(port, start_timeout)) << display_program.output();
    ASSERT_TRUE(link.start_show(2461061.2));
    ASSERT_TRUE(link.send_message(command_payload(4)));  // draw

    // Landed at the default site (139.54 E, 35.67 N, west of Tokyo): the anchor stands on the
    // relief there, tens to hundreds of metres up in a 30 km sample of the Kanto plain's edge.
    ASSERT_TRUE(display_program.wait_for("landing relief: planet 2", start_timeout))
        << display_program.output();
    std::smatch m;
    const std::string log = display_program.output();
    ASSERT_TRUE(std::regex_search(log, m, std::regex(R"(stands (-?[0-9.]+) m above)")));
    const double metres = std::stod(m[1]);
    EXPECT_GT(metres, 1) << "the landing place is at the sphere, not on the relief";
    EXPECT_LT(metres, 2000);

    ASSERT_TRUE(display_program.wait_for("window shown", start_timeout))
        << display_program.output();
    link.send_message(command_payload(2));  // quit
    EXPECT_EQ(display_program.wait_exit(exit_timeout), 0) << display_program.output();
}

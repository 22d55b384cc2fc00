// The almanac tool run as a user runs it, against Meeus's worked examples.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tool_runner.h"

namespace {

std::string read_all(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The first line that starts with the prefix, without it.
std::string line_after(const std::string& text, const std::string& prefix) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
    return {};
}

class ephemeris_tool : public ::testing::Test {
  protected:
    void SetUp() override {
        tool = built_tool_path("celvan_ephemeris");
        if (tool.empty()) GTEST_SKIP() << "celvan_ephemeris is not built";
    }
    int run(const std::vector<std::string>& args) {
        std::vector<std::string> all{tool};
        all.insert(all.end(), args.begin(), args.end());
        const int status = run_program(all, scratch.file("out.txt"));
        output = read_all(scratch.file("out.txt"));
        return status;
    }
    std::string tool, output;
    scratch_directory scratch;
};

TEST_F(ephemeris_tool, sidereal_time_and_venus_from_washington) {
    // Meeus, Astronomical Algorithms, examples 12.b and 13.b: 1987 April 10, 19:21 UT, mean
    // sidereal time 8h 34m 57.0896s; Venus from the US Naval Observatory (geocentric latitude
    // 38.7334, the program stands on a sphere) at altitude 15.1249 and azimuth 68.0337 west of
    // south. Meeus's place is apparent (nutation, aberration, geodetic vertical): 0.15 degree.
    ASSERT_EQ(run({"--place", "38.7334,-77.06556", "1987-04-10T19:21:00"}), 0) << output;
    int h = 0, m = 0;
    double s = 0;
    ASSERT_EQ(std::sscanf(line_after(output, "Greenwich mean sidereal time ").c_str(),
                          "%dh %dm %lfs", &h, &m, &s),
              3)
        << output;
    EXPECT_EQ(h, 8);
    EXPECT_EQ(m, 34);
    EXPECT_NEAR(s, 57.0896, 0.01);

    const std::string from = output.substr(output.find("\nFrom "));
    double altitude = 0, az_north = 0, az_south = 0;
    const std::string venus = line_after(from, "Venus ");
    ASSERT_EQ(std::sscanf(venus.c_str(), "%lf %lf %lf", &altitude, &az_north, &az_south), 3)
        << output;
    EXPECT_NEAR(altitude, 15.1249, 0.15);
    EXPECT_NEAR(az_south, 360.0 - 68.0337, 0.15);  // the program counts east of south
    EXPECT_NEAR(std::remainder(az_north - az_south, 360.0), 180.0, 1e-9);
}

TEST_F(ephemeris_tool, names_the_source_of_each_planet) {
    ASSERT_EQ(run({"1850-06-01T00:00"}), 0) << output;
    EXPECT_NE(line_after(output, "Saturn ").find("approximate elements 1800-2050"),
              std::string::npos)
        << output;
    EXPECT_EQ(output.find("planetary series"), std::string::npos);
    ASSERT_EQ(run({"2150-06-01T00:00"}), 0) << output;
    EXPECT_NE(line_after(output, "Saturn ").find("approximate elements 3000 BC-3000 AD"),
              std::string::npos);
    const char* data = std::getenv("CELVAN_DATA_DIR");
    if (!data) return;
    ASSERT_EQ(run({"2024-06-01T00:00", std::string(data) + "/cf96.dat"}), 0) << output;
    EXPECT_NE(line_after(output, "Saturn ").find("planetary series"), std::string::npos);
    ASSERT_EQ(run({"2150-06-01T00:00", std::string(data) + "/cf96.dat"}), 0) << output;
    EXPECT_EQ(output.find("planetary series"), std::string::npos);
}

TEST_F(ephemeris_tool, rejects_bad_input) {
    const std::vector<std::string> bad[] = {{},
                                            {"2024-13-01T00:00"},
                                            {"--place", "95,0", "2024-01-01T00:00"},
                                            {"--place", "10", "2024-01-01T00:00"},
                                            {"2024-01-01T00:00", "a", "b"}};
    for (const auto& args : bad) EXPECT_EQ(run(args), 2) << output;
}

}  // namespace

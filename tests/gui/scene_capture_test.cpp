// The running program with the default data set, seen from outside: a display machine driven
// by a controller made here from the wire format alone, and a standalone window driven by real
// key events. Each test looks at the pixels of the captured view.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

#include "program_harness.h"
#include "scene_capture.h"

namespace {

// What the sky around Orion's belt shows. The view spans 45 degrees across its shorter side.
struct belt_finding {
    std::size_t stars = 0;
    bool centre = false;    // a bright star at the centre: Alnilam
    bool opposite = false;  // two more on either side of it, 1 to 1.9 degrees away
    bool upright = false;   // the upper one to the right
    bool all() const { return stars >= 20 && centre && opposite && upright; }
};

belt_finding find_belt(const picture& shot) {
    belt_finding f;
    const std::vector<blob> stars = bright_blobs(shot, 60);
    f.stars = stars.size();
    const double cx = shot.width / 2.0, cy = shot.height / 2.0;
    const double pixels_per_degree = std::min(shot.width, shot.height) / 45.0;
    const blob* centre = nullptr;
    for (const blob& b : stars)
        // Within a degree and a bit: the catalogue is of J2000 and the date 26 years later.
        if (std::hypot(b.x - cx, b.y - cy) < 1.2 * pixels_per_degree && b.peak > 120) centre = &b;
    if (!centre) return f;
    f.centre = true;
    std::vector<const blob*> neighbours;
    for (const blob& b : stars) {
        const double d = std::hypot(b.x - centre->x, b.y - centre->y) / pixels_per_degree;
        if (d > 1.0 && d < 1.9 && b.peak > 120) neighbours.push_back(&b);
    }
    // Facing south, west is to the right: Mintaka (north-west of Alnilam) stands up and to the
    // right, Alnitak down and to the left. A sky mirrored east-west fails here.
    for (const blob* a : neighbours)
        for (const blob* b : neighbours) {
            const double ax = a->x - centre->x, ay = a->y - centre->y;
            const double bx = b->x - centre->x, by = b->y - centre->y;
            const double cosine = (ax * bx + ay * by) / (std::hypot(ax, ay) * std::hypot(bx, by));
            if (cosine < -0.95) {
                f.opposite = true;
                if (ay < 0 && ax > 0) f.upright = true;
            }
        }
    return f;
}

// Saturn and its rings are the bright pixels of the middle of the view: the Milky Way behind
// stays below 100 of 255, orbit lines and labels are thin. Their spread is long and narrow (a
// globe alone, flattened by 0.1, would give about 1.1; the rings reach 2.3 radii).
struct planet_finding {
    double pixels = 0;
    double offset = 0;      // of their centroid from the view's centre, pixels
    double elongation = 0;  // ratio of the spread's two axes
    bool all(const picture& p) const {
        return pixels > 1500 && offset < p.height / 6.0 && elongation > 1.4;
    }
};

planet_finding find_ringed_planet(const picture& shot) {
    planet_finding f;
    const int x0 = shot.width / 6, x1 = 5 * shot.width / 6;
    const int y0 = shot.height / 6, y1 = 5 * shot.height / 6;
    double n = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (shot.brightness(x, y) >= 100) {
                n += 1;
                sx += x;
                sy += y;
                sxx += double(x) * x;
                syy += double(y) * y;
                sxy += double(x) * y;
            }
    f.pixels = n;
    if (n < 2) return f;
    const double mx = sx / n, my = sy / n;
    f.offset = std::hypot(mx - shot.width / 2.0, my - shot.height / 2.0);
    const double cxx = sxx / n - mx * mx, cyy = syy / n - my * my, cxy = sxy / n - mx * my;
    const double mean = (cxx + cyy) / 2,
                 spread = std::sqrt((cxx - cyy) * (cxx - cyy) / 4 + cxy * cxy);
    f.elongation = mean - spread > 0 ? std::sqrt((mean + spread) / (mean - spread)) : 0;
    return f;
}

// Alnilam, the middle star of Orion's belt (J2000): RA 5h36m12.8s, Dec -1d12m07s.
constexpr double alnilam_ra_deg = 84.0533, alnilam_dec_deg = -1.2019;
// The default landing place.
constexpr double site_longitude_deg = 139.54, site_latitude_deg = 35.67;

// A Julian date near 2026-01-20 at which Alnilam crosses the meridian of the landing place
// (GMST from Meeus, Astronomical Algorithms, eq. 12.4, degrees).
double alnilam_transit_julian_date() {
    const double wanted_gmst = alnilam_ra_deg - site_longitude_deg;
    double jd = 2461061.0;  // 2026-01-20 12:00 UT
    for (int i = 0; i < 3; ++i) {
        const double gmst = 280.46061837 + 360.98564736629 * (jd - 2451545.0);
        double d = std::fmod(wanted_gmst - gmst, 360.0);
        if (d < -180) d += 360;
        if (d > 180) d -= 360;
        jd += d / 360.98564736629;
    }
    return jd;
}

class scene_capture_test : public scene_capture_fixture {};

// A shown top-level window of the process with this title (a question box, say).
bool has_window_named(Display* display, pid_t pid, const std::string& title) {
    return !process_windows(display, pid, [&](Window w) {
                return window_shown(display, w) && window_title(display, w) == title;
            }).empty();
}
bool wait_for_window_named(Display* display, pid_t pid, const std::string& title) {
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < end) {
        if (has_window_named(display, pid, title)) return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}
bool wait_for_window_gone(Display* display, pid_t pid, const std::string& title) {
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < end) {
        if (!has_window_named(display, pid, title)) return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

}  // namespace

TEST_F(scene_capture_test, surface_view_shows_the_stars_and_orions_belt_where_they_should_be) {
    const int port = port_for(0);
    start_display(port, 20, 20);
    controller_link link;
    ASSERT_TRUE(link.connect_to(port, start_timeout)) << display_program.output();
    ASSERT_TRUE(link.start_show(alnilam_transit_julian_date()));
    // Alnilam on the meridian stands due south at 90 - latitude + declination.
    const float altitude = static_cast<float>(90.0 - site_latitude_deg + alnilam_dec_deg);
    ASSERT_TRUE(link.send_message(surface_angles(0.0f, altitude)));
    // Stars without names: the labels would cover the belt.
    ASSERT_TRUE(link.send_message(byte_setting(5, 1)));
    ASSERT_TRUE(link.send_message(command_message(4)));
    const Window view = view_window();
    ASSERT_NE(view, 0u) << display_program.output();
    const std::optional<picture> shot =
        settled_capture(x.display, view, [](const picture& p) { return find_belt(p).all(); });
    ASSERT_TRUE(shot.has_value());
    keep_shot(*shot, "orion");
    const belt_finding belt = find_belt(*shot);
    EXPECT_GE(belt.stars, 20u) << "too few stars in the sky";
    EXPECT_TRUE(belt.centre) << "no bright star at the centre";
    EXPECT_TRUE(belt.opposite) << "no belt stars on either side of Alnilam";
    EXPECT_TRUE(belt.upright) << "the belt slants the wrong way";
    link.send_message(command_message(2));
    EXPECT_EQ(display_program.wait_exit(exit_timeout), 0) << display_program.output();
}

TEST_F(scene_capture_test, space_view_of_saturn_shows_the_planet_and_its_rings) {
    const int port = port_for(1);
    start_display(port, 520, 20);
    controller_link link;
    ASSERT_TRUE(link.connect_to(port, start_timeout)) << display_program.output();
    // 2017-09-01: the rings open about 27 degrees toward the Earth.
    ASSERT_TRUE(link.start_show(2457997.5));
    ASSERT_TRUE(link.send_message(command_message(17)));  // take off
    ASSERT_TRUE(link.send_message(byte_setting(3, 7)));   // target Saturn
    ASSERT_TRUE(link.send_message(command_message(4)));
    const Window view = view_window();
    ASSERT_NE(view, 0u) << display_program.output();
    const std::optional<picture> shot = settled_capture(
        x.display, view, [](const picture& p) { return find_ringed_planet(p).all(p); });
    ASSERT_TRUE(shot.has_value());
    keep_shot(*shot, "saturn");
    const planet_finding saturn = find_ringed_planet(*shot);
    EXPECT_GT(saturn.pixels, 1500) << "no planet in the middle of the view";
    EXPECT_LT(saturn.offset, shot->height / 6.0);
    EXPECT_GT(saturn.elongation, 1.4) << "no rings around the globe";
    link.send_message(command_message(2));
    EXPECT_EQ(display_program.wait_exit(exit_timeout), 0) << display_program.output();
}

TEST_F(scene_capture_test, holding_an_arrow_key_turns_the_view) {
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
    {
        std::ofstream ini(directory.path + "/celvan.ini");
        ini << "[System]\nMultipleLaunch=1\nLanguage=English\n[Window]\nWinX=20\nWinY=420\nWinW="
               "480\nWinH=360\n"
            << data_directory_setting();
    }
    start(display_program, directory.path, "standalone.log");
    ASSERT_TRUE(display_program.wait_for("first frame drawn", start_timeout))
        << display_program.output();
    const Window main_window = wait_for_main_window(x.display, display_program.pid);
    ASSERT_NE(main_window, 0u);
    const Window view = view_window();
    const std::optional<picture> before = settled_capture(x.display, view);
    ASSERT_TRUE(before.has_value());
    // Real key events (XTest) to the focused window, held for a second.
    // The 3-D view is a native child window of the frame: it takes the keys.
    const std::string id = std::to_string(view);
    ASSERT_EQ(
        std::system(
            ("xdotool windowfocus --sync " + id + " keydown Left sleep 1 keyup Left").c_str()),
        0);
    const std::optional<picture> after = settled_capture(
        x.display, view, [&](const picture& p) { return differing_pixels(*before, p) > 50; });
    ASSERT_TRUE(after.has_value());
    keep_shot(*before, "before_turn");
    keep_shot(*after, "after_turn");
    EXPECT_GT(differing_pixels(*before, *after), 50) << "the view did not turn";
    // Esc asks before quitting; Return takes the default answer, No, and the program goes on.
    ASSERT_EQ(std::system(("xdotool windowfocus --sync " + id + " key Escape").c_str()), 0);
    EXPECT_TRUE(wait_for_window_named(x.display, display_program.pid, "Exit"))
        << "no question before quitting";
    ASSERT_EQ(std::system("xdotool key Return"), 0);
    EXPECT_TRUE(wait_for_window_gone(x.display, display_program.pid, "Exit"));
    EXPECT_EQ(display_program.wait_exit(2s), -1) << "No ended the program";
    EXPECT_TRUE(close_program(display_program, x.display)) << display_program.output();
}

// The running program with the default data set, seen from outside: a display machine driven
// by a controller made here from the wire format alone, and a standalone window driven by real
// key events. Each test looks at the pixels of the captured view.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

#include "foundation/math3d.h"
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

class scene_capture_test : public scene_capture_fixture {
  protected:
    // A display machine when Alnilam crosses the meridian, looking due south at it with the
    // stars' names off (they would cover the belt); the caller sends "draw".
    ::testing::AssertionResult look_at_alnilam(int port, int x0, int y0) {
        start_display(port, x0, y0);
        if (!link.connect_to(port, start_timeout))
            return ::testing::AssertionFailure() << display_program.output();
        // Alnilam on the meridian stands due south at 90 - latitude + declination.
        const float altitude = static_cast<float>(90.0 - site_latitude_deg + alnilam_dec_deg);
        if (!link.start_show(alnilam_transit_julian_date()) ||
            !link.send_message(surface_angles(0.0f, altitude)) ||
            !link.send_message(byte_setting(5, 1)))
            return ::testing::AssertionFailure() << "the link broke";
        return ::testing::AssertionSuccess();
    }
    controller_link link;
};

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
    ASSERT_TRUE(look_at_alnilam(port_for(0), 20, 20));
    ASSERT_TRUE(link.send_message(command_payload(4)));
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
    link.send_message(command_payload(2));
    EXPECT_EQ(display_program.wait_exit(exit_timeout), 0) << display_program.output();
}

TEST_F(scene_capture_test, space_view_of_saturn_shows_the_planet_and_its_rings) {
    const int port = port_for(1);
    start_display(port, 520, 20);
    ASSERT_TRUE(link.connect_to(port, start_timeout)) << display_program.output();
    // 2017-09-01: the rings open about 27 degrees toward the Earth.
    ASSERT_TRUE(link.start_show(2457997.5));
    ASSERT_TRUE(link.send_message(command_payload(17)));  // take off
    ASSERT_TRUE(link.send_message(byte_setting(3, 7)));   // target Saturn
    ASSERT_TRUE(link.send_message(command_payload(4)));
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
    link.send_message(command_payload(2));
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

namespace {

// The scene direction (ecliptic J2000) of a place on the Earth at a Julian date in UT: GMST of
// Meeus eq. 12.4, then the equator turned onto the ecliptic (precession since 2000 is 0.3
// degrees, some 40 km on the ground).
vec3d earth_place_direction(double jd, double lat_deg, double lon_deg) {
    const double r = 3.14159265358979323846 / 180;
    const double gmst = 280.46061837 + 360.98564736629 * (jd - 2451545.0);
    const double ra = (gmst + lon_deg) * r, dec = lat_deg * r, eps = 23.4392911 * r;
    const double x = std::cos(dec) * std::cos(ra), y = std::cos(dec) * std::sin(ra),
                 z = std::sin(dec);
    return {x, y * std::cos(eps) + z * std::sin(eps), -y * std::sin(eps) + z * std::cos(eps)};
}

}  // namespace

// 2024-04-08 18:17:16 UT, the greatest eclipse at 25.29 N, 104.14 W (NASA/Espenak): the Earth seen
// from straight above that place shows the Moon's shadow as a dark spot in the middle of its
// disc; with the shading switched off the same ground is lit.
TEST_F(scene_capture_test, the_earth_on_2024_04_08_shows_the_moons_shadow_over_mexico) {
    const int port = port_for(2);
    start_display(port, 520, 420);
    ASSERT_TRUE(link.connect_to(port, start_timeout)) << display_program.output();
    const double jd = 2460408.5 + (18 + 17 / 60.0 + 16 / 3600.0) / 24;
    ASSERT_TRUE(link.start_show(jd));
    ASSERT_TRUE(link.send_message(command_payload(17)));  // take off
    ASSERT_TRUE(link.send_message(byte_setting(3, 4)));   // target the Earth
    ASSERT_TRUE(link.send_message(byte_setting(23, 0)));  // no landing-point marks over it
    const vec3d place = earth_place_direction(jd, 25.29, -104.14);
    const vec3d forward{-place.x, -place.y, -place.z};
    vec3d up{-place.z * place.x, -place.z * place.y, 1 - place.z * place.z};
    const double up_length = std::sqrt(up.x * up.x + up.y * up.y + up.z * up.z);
    up = {up.x / up_length, up.y / up_length, up.z / up_length};
    ASSERT_TRUE(link.send_message(camera_orientation(quatd_from_basis(up, forward))));
    // Four Earth radii above the ground (the camera stands 617.3 / 2000 of the view distance
    // back from the surface point it looks at).
    const double radius_pc = 6378.14 / 3.0856775814913673e13;
    ASSERT_TRUE(link.send_message(double_setting(0, 4 * radius_pc * 2000 / 617.3)));
    ASSERT_TRUE(link.send_message(command_payload(4)));
    const Window view = view_window();
    ASSERT_NE(view, 0u) << display_program.output();

    // The lit disc: the largest bright region (stars, the label and the orbit line are small).
    const auto disc_of = [](const picture& p, double& cx, double& cy, double& r) {
        const std::vector<blob> blobs = bright_blobs(p, 30);
        const blob* disc = nullptr;
        for (const blob& b : blobs)
            if (!disc || b.pixels > disc->pixels) disc = &b;
        cx = cy = r = 0;
        if (!disc) return;
        cx = (disc->min_x + disc->max_x) / 2.0;
        cy = (disc->min_y + disc->max_y) / 2.0;
        r = (disc->max_x - disc->min_x + disc->max_y - disc->min_y) / 4.0;
    };
    const auto centre_is_dark = [&](const picture& p) {
        double cx = 0, cy = 0, r = 0;
        disc_of(p, cx, cy, r);
        return r > 40 && p.brightness(static_cast<int>(cx), static_cast<int>(cy)) < 20;
    };
    const std::optional<picture> shaded = settled_capture(x.display, view, centre_is_dark);
    ASSERT_TRUE(shaded.has_value());
    keep_shot(*shaded, "eclipse_2024");
    ASSERT_TRUE(link.send_message(byte_setting(4, 0)));  // shading off
    ASSERT_TRUE(link.send_message(command_payload(4)));
    const std::optional<picture> plain = settled_capture(
        x.display, view, [&](const picture& p) { return differing_pixels(*shaded, p) > 50; });
    ASSERT_TRUE(plain.has_value());
    keep_shot(*plain, "eclipse_2024_unshaded");

    double cx = 0, cy = 0, r = 0;
    disc_of(*plain, cx, cy, r);
    ASSERT_GT(r, 40) << "no Earth in the view";
    EXPECT_LT(std::hypot(cx - plain->width / 2.0, cy - plain->height / 2.0), r / 8);
    // The darkening, shaded against unshaded: strongest in the middle, where the place is,
    // and gone towards the limb (the penumbra is some 3500 km across, half a radius).
    double weight = 0, wx = 0, wy = 0;
    for (int y = 0; y < plain->height; ++y)
        for (int x = 0; x < plain->width; ++x) {
            const int d = plain->brightness(x, y) - shaded->brightness(x, y);
            if (d <= 8) continue;
            weight += d;
            wx += d * x;
            wy += d * y;
        }
    ASSERT_GT(weight, 0) << "no shadow on the Earth";
    EXPECT_LT(std::hypot(wx / weight - cx, wy / weight - cy), r / 10)
        << "the shadow is not over the place of greatest eclipse";
    const int mx = static_cast<int>(cx), my = static_cast<int>(cy);
    EXPECT_GT(plain->brightness(mx, my), 40) << "the ground under the shadow is not lit";
    EXPECT_LT(shaded->brightness(mx, my), plain->brightness(mx, my) / 4);
    for (const auto& [dx, dy] : {std::pair{0.8, 0.0}, {-0.8, 0.0}, {0.0, 0.8}, {0.0, -0.8}}) {
        const int px = static_cast<int>(cx + dx * r), py = static_cast<int>(cy + dy * r);
        EXPECT_NEAR(shaded->brightness(px, py), plain->brightness(px, py), 8) << dx << " " << dy;
    }
    link.send_message(command_payload(2));
    EXPECT_EQ(display_program.wait_exit(exit_timeout), 0) << display_program.output();
}

// ---- Constellations over the same sky ----

namespace {

// Where a J2000 star lands in the view that the Orion test sets up (Alnilam at the centre, due
// south, 45 degrees across the shorter side); false when it lies behind the viewer.
bool orion_view_pixel(double ra_deg, double dec_deg, int width, int height, double& x, double& y) {
    constexpr double d = 3.14159265358979323846 / 180.0;
    const double jd = alnilam_transit_julian_date();
    const double gmst = 280.46061837 + 360.98564736629 * (jd - 2451545.0);
    const double phi = site_latitude_deg * d;
    // South, east and zenith components of a star at hour angle h and declination dec.
    const auto local = [&](double ra, double dec) {
        const double h = (gmst + site_longitude_deg - ra) * d, de = dec * d;
        return std::array<double, 3>{
            std::sin(phi) * std::cos(de) * std::cos(h) - std::cos(phi) * std::sin(de),
            -std::cos(de) * std::sin(h),
            std::cos(phi) * std::cos(de) * std::cos(h) + std::sin(phi) * std::sin(de)};
    };
    const auto f = local(alnilam_ra_deg, alnilam_dec_deg);
    const auto s = local(ra_deg, dec_deg);
    // Facing south the screen's right is the west; up is the zenith made square to the view.
    std::array<double, 3> up{-f[2] * f[0], -f[2] * f[1], 1 - f[2] * f[2]};
    const double n = std::sqrt(up[0] * up[0] + up[1] * up[1] + up[2] * up[2]);
    for (double& c : up) c /= n;
    const std::array<double, 3> right{f[1] * up[2] - f[2] * up[1], f[2] * up[0] - f[0] * up[2],
                                      f[0] * up[1] - f[1] * up[0]};
    const auto dot = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
        return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    };
    const double ahead = dot(s, f);
    if (ahead <= 0) return false;
    const double focal = std::min(width, height) / 2.0 / std::tan(22.5 * d);
    x = width / 2.0 + focal * dot(s, right) / ahead;
    y = height / 2.0 - focal * dot(s, up) / ahead;
    return true;
}

int peak_around(const picture& p, double cx, double cy, int radius) {
    int peak = 0;
    for (int y = static_cast<int>(cy) - radius; y <= static_cast<int>(cy) + radius; ++y)
        for (int x = static_cast<int>(cx) - radius; x <= static_cast<int>(cx) + radius; ++x)
            if (x >= 0 && y >= 0 && x < p.width && y < p.height)
                peak = std::max(peak, p.brightness(x, y));
    return peak;
}

// The illustrations' ink: blue well above red.
int illustration_pixels(const picture& p) {
    int n = 0;
    for (const auto& c : p.pixels)
        if (c[2] > 90 && c[2] > 2 * c[0] + 30) ++n;
    return n;
}

}  // namespace

TEST_F(scene_capture_test, constellation_lines_run_through_their_stars_and_illustrations_show) {
    ASSERT_TRUE(look_at_alnilam(port_for(3), 20, 420));
    ASSERT_TRUE(link.send_message(byte_setting(6, 0)));
    ASSERT_TRUE(link.send_message(command_payload(4)));
    const Window view = view_window();
    ASSERT_NE(view, 0u) << display_program.output();

    // Betelgeuse, Bellatrix, Rigel and Saiph (J2000), corners of Orion's figure: found as the
    // bright stars near where they should stand (the date's Earth rotation may move them a few
    // pixels), then looked at with the stars off and the lines on.
    const struct {
        const char* name;
        double ra, dec;
    } ends[] = {{"Betelgeuse", 88.7929, 7.4071},
                {"Bellatrix", 81.2828, 6.3497},
                {"Rigel", 78.6342, -8.2016},
                {"Saiph", 86.9391, -9.6697}};
    std::vector<blob> found(std::size(ends));
    const auto stars_found = [&](const picture& p) {
        const std::vector<blob> blobs = bright_blobs(p, 150);
        for (std::size_t i = 0; i < std::size(ends); ++i) {
            double px = 0, py = 0;
            if (!orion_view_pixel(ends[i].ra, ends[i].dec, p.width, p.height, px, py)) return false;
            double best = 16;
            found[i] = blob{};
            for (const blob& b : blobs)
                if (std::hypot(b.x - px, b.y - py) < best) {
                    best = std::hypot(b.x - px, b.y - py);
                    found[i] = b;
                }
            if (found[i].pixels == 0) return false;
        }
        return true;
    };
    const std::optional<picture> stars = settled_capture(x.display, view, stars_found);
    ASSERT_TRUE(stars.has_value());
    keep_shot(*stars, "orion_stars");
    ASSERT_TRUE(stars_found(*stars)) << "Orion's corner stars not in view";

    // No stars: what is lit where the stars stood is the lines' ends.
    ASSERT_TRUE(link.send_message(byte_setting(5, 0)));
    ASSERT_TRUE(link.send_message(command_payload(4)));
    const auto dark_at_stars = [&](const picture& p) {
        for (const blob& b : found)
            if (peak_around(p, b.x, b.y, 2) >= 60) return false;
        return true;
    };
    const std::optional<picture> bare = settled_capture(x.display, view, dark_at_stars);
    ASSERT_TRUE(bare.has_value());
    ASSERT_TRUE(dark_at_stars(*bare)) << "the stars did not go";

    ASSERT_TRUE(link.send_message(byte_setting(6, 2)));
    ASSERT_TRUE(link.send_message(command_payload(4)));
    const auto lines_shown = [&](const picture& p) {
        for (const blob& b : found)
            if (peak_around(p, b.x, b.y, 2) < 80) return false;
        return true;
    };
    const std::optional<picture> lines = settled_capture(x.display, view, lines_shown);
    ASSERT_TRUE(lines.has_value());
    keep_shot(*lines, "orion_lines");
    for (std::size_t i = 0; i < std::size(ends); ++i) {
        SCOPED_TRACE(ends[i].name);
        EXPECT_GE(peak_around(*lines, found[i].x, found[i].y, 2), 80) << "no line end at the star";
    }

    // The illustrations are optional in a data set.
    const std::string illustrations =
        std::string(std::getenv("CELVAN_DATA_DIR")) + "/cnst_illust.dat";
    if (access(illustrations.c_str(), R_OK) != 0) {
        link.send_message(command_payload(2));
        EXPECT_EQ(display_program.wait_exit(exit_timeout), 0) << display_program.output();
        GTEST_SKIP() << "no cnst_illust.dat in the data set: illustrations not looked at";
    }
    ASSERT_TRUE(link.send_message(byte_setting(6, 2 | 4)));
    ASSERT_TRUE(link.send_message(command_payload(4)));
    const int before = illustration_pixels(*lines);
    const std::optional<picture> art = settled_capture(
        x.display, view, [&](const picture& p) { return illustration_pixels(p) > before + 500; });
    ASSERT_TRUE(art.has_value());
    keep_shot(*art, "orion_illustrations");
    EXPECT_GT(illustration_pixels(*art), before + 500) << "no illustration drawn";
    link.send_message(command_payload(2));
    EXPECT_EQ(display_program.wait_exit(exit_timeout), 0) << display_program.output();
}

// The sky of the running program: its colours by day and by night, the Earth's air seen from
// space, and the bright planets, the Moon and the horizon of a winter evening in Tokyo.
#include <gtest/gtest.h>

#include <cmath>

#include "program_harness.h"
#include "scene_capture.h"

namespace {

constexpr double to_radians = 3.14159265358979323846 / 180;
// The default landing place, Mitaka in Tokyo.
constexpr double site_longitude = 139.54, site_latitude = 35.67;
// 2025-01-15 at 12:00 and 20:00 Japan time (UT + 9 h).
constexpr double noon_jd = 2460690.625, evening_jd = 2460690.9583333335;

struct horizontal {
    double azimuth;   // from the south through the east, as the view's angles count
    double altitude;  // degrees
};

// Altitude and azimuth of a star-like object at right ascension ra and declination dec
// (degrees, of date) seen from the landing place (GMST from Meeus, eq. 12.4).
horizontal place_in_sky(double ra, double dec, double jd) {
    const double gmst = 280.46061837 + 360.98564736629 * (jd - 2451545.0);
    const double hour = (gmst + site_longitude - ra) * to_radians;
    const double phi = site_latitude * to_radians, d = dec * to_radians;
    const double alt = std::asin(std::sin(phi) * std::sin(d) + std::cos(phi) * std::cos(d) * std::cos(hour));
    // Azimuth from the south, positive to the west; the view counts it to the east.
    const double west = std::atan2(std::sin(hour), std::cos(hour) * std::sin(phi) - std::tan(d) * std::cos(phi));
    return {-west / to_radians, alt / to_radians};
}

struct colour_mean {
    double r = 0, g = 0, b = 0;
};
colour_mean mean_colour(const picture& p, int y0, int y1) {
    colour_mean m;
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < p.width; ++x) {
            const auto& c = p.at(x, y);
            m.r += c[0];
            m.g += c[1];
            m.b += c[2];
            ++n;
        }
    if (n > 0) m = {m.r / n, m.g / n, m.b / n};
    return m;
}

class sky_capture_test : public scene_capture_fixture {
  protected:
    // A display machine standing at the landing place on that date, looking at (azimuth,
    // altitude) with the field of view given.
    bool look(controller_link& link, int port, double jd, horizontal at, float field = 45) {
        start_display(port, 20, 20);
        // No names of stars, planets or the Moon: their letters would count as bright spots.
        return link.connect_to(port, start_timeout) && link.start_show(jd) &&
               link.send_message(byte_setting(5, 1)) && link.send_message(body_flags(0, 1)) &&
               link.send_message(body_flags(1, 1)) &&
               link.send_message(float_setting(1, field)) &&
               link.send_message(surface_angles(static_cast<float>(at.azimuth),
                                                static_cast<float>(at.altitude))) &&
               link.send_message(command_payload(4));
    }
    void finish(controller_link& link) {
        link.send_message(command_payload(2));
        EXPECT_EQ(display_program.wait_exit(exit_timeout), 0) << display_program.output();
    }
};

}  // namespace

TEST_F(sky_capture_test, sky_is_blue_at_noon_and_dark_at_eight_in_the_evening) {
    for (const double jd : {noon_jd, evening_jd}) {
        controller_link link;
        // North, away from the winter Sun, 30 degrees up.
        ASSERT_TRUE(look(link, port_for(jd == noon_jd ? 2 : 3), jd, {180, 30})) << display_program.output();
        const Window view = view_window();
        ASSERT_NE(view, 0u) << display_program.output();
        const bool noon = jd == noon_jd;
        const std::optional<picture> shot = settled_capture(x.display, view, [&](const picture& p) {
            const colour_mean m = mean_colour(p, 0, p.height / 2);
            return noon ? m.b > 60 : m.b < 30;
        });
        ASSERT_TRUE(shot.has_value());
        keep_shot(*shot, noon ? "sky_noon" : "sky_evening");
        const colour_mean sky = mean_colour(*shot, 0, shot->height / 3);
        if (noon) {
            EXPECT_GT(sky.b, 100) << "no daylight";
            EXPECT_GT(sky.b, sky.g + 20);
            EXPECT_GT(sky.g, sky.r);
        } else {
            EXPECT_LT(std::max({sky.r, sky.g, sky.b}), 20) << "the evening sky is not dark";
        }
        finish(link);
        display_program = program{};
    }
}

namespace {

// Right ascension and declination of date (degrees) on 2025-01-15 at 11:00 UT, from the
// ecliptic places of the almanac: Jupiter retrograde in Taurus, Mars a day before opposition
// in Gemini, the Moon two days after full, some 18 degrees east of Mars.
constexpr double jupiter_ra = 70.0, jupiter_dec = 21.6;
constexpr double mars_ra = 118.8, mars_dec = 24.9;
constexpr double moon_ra = 137.4, moon_dec = 21.0;

// The blobs within `degrees` of the view's centre (8 pixels a degree at a 45-degree field
// across 360 pixels).
std::vector<blob> blobs_near_centre(const picture& p, int threshold, double degrees) {
    std::vector<blob> out;
    const double per_degree = std::min(p.width, p.height) / 45.0;
    for (const blob& b : bright_blobs(p, threshold))
        if (std::hypot(b.x - p.width / 2.0, b.y - p.height / 2.0) < degrees * per_degree)
            out.push_back(b);
    return out;
}

}  // namespace

TEST_F(sky_capture_test, jupiter_and_mars_are_bright_points_and_the_moon_a_bright_disc) {
    struct body {
        const char* name;
        double ra, dec;
        int port;
    };
    for (const body& b : {body{"Jupiter", jupiter_ra, jupiter_dec, 2}, body{"Mars", mars_ra, mars_dec, 3},
                          body{"the Moon", moon_ra, moon_dec, 2}}) {
        const horizontal at = place_in_sky(b.ra, b.dec, evening_jd);
        ASSERT_GT(at.altitude, 10) << b.name << " is not up";
        controller_link link;
        ASSERT_TRUE(look(link, port_for(b.port), evening_jd, at)) << display_program.output();
        const Window view = view_window();
        ASSERT_NE(view, 0u) << display_program.output();
        const bool moon = std::string(b.name) == "the Moon";
        const auto found = [&](const picture& p) {
            for (const blob& s : blobs_near_centre(p, 200, moon ? 4 : 2.5))
                if (moon ? s.pixels >= 6 && s.peak >= 250 : s.peak >= 220) return true;
            return false;
        };
        const std::optional<picture> shot = settled_capture(x.display, view, found);
        ASSERT_TRUE(shot.has_value());
        keep_shot(*shot, std::string("evening_") + (moon ? "moon" : b.name));
        EXPECT_TRUE(found(*shot)) << b.name << " is not where it should be, or too faint";
        if (!moon) {
            // A point, drawn as the stars are: its sprite, not a disc of the planet's size.
            for (const blob& s : blobs_near_centre(*shot, 200, 2.5)) {
                if (s.peak >= 220) {
                    EXPECT_LE(s.max_x - s.min_x, 40) << b.name;
                }
            }
        } else {
            // Near white, the brightest of the night sky.
            int white = 0;
            for (int y = 0; y < shot->height; ++y)
                for (int x0 = 0; x0 < shot->width; ++x0) {
                    const auto& c = shot->at(x0, y);
                    if (std::min({c[0], c[1], c[2]}) >= 230) ++white;
                }
            EXPECT_GE(white, 5) << "the Moon is not near white";
        }
        finish(link);
        display_program = program{};
    }
}

TEST_F(sky_capture_test, nothing_shows_below_the_horizon_at_a_150_degree_field) {
    controller_link link;
    // Looking level at the southern horizon: the horizon is the picture's middle row.
    ASSERT_TRUE(look(link, port_for(2), evening_jd, {0, 0}, 150)) << display_program.output();
    const Window view = view_window();
    ASSERT_NE(view, 0u) << display_program.output();
    // Below the compass labels (3 degrees down, within a few rows of the middle) the ground is
    // black: no star, label or line from below the horizon. The bottom rows hold the date
    // overlay, drawn over the view.
    struct counts {
        int below = 0, above = 0;
    };
    const auto count = [](const picture& p) {
        counts c;
        for (int y = 0; y < p.height; ++y)
            for (int x0 = 0; x0 < p.width; ++x0) {
                if (p.brightness(x0, y) < 48) continue;
                if (y > p.height / 2 + 24 && y < p.height * 85 / 100) ++c.below;
                if (y < p.height / 2 - 4) ++c.above;
            }
        return c;
    };
    // The sky drawn at the wide field (a slow start may show frames from before it came).
    const std::optional<picture> shot =
        settled_capture(x.display, view, [&](const picture& p) { return count(p).above > 20; });
    ASSERT_TRUE(shot.has_value());
    keep_shot(*shot, "wide_horizon");
    const int lit = count(*shot).below, lit_above = count(*shot).above;
    EXPECT_EQ(lit, 0) << "something drawn below the horizon";
    EXPECT_GT(lit_above, 20) << "no stars above it either";
    finish(link);
}

TEST_F(sky_capture_test, space_view_of_the_earth_shows_its_air) {
#ifdef __SANITIZE_ADDRESS__
    // The sanitized program draws this view too slowly for the air-on capture to be the settled
    // frame; the picture is checked by the plain build.
    GTEST_SKIP() << "picture comparison left to the build without sanitizers";
#endif
    const int port = port_for(3);
    start_display(port, 20, 20);
    controller_link link;
    ASSERT_TRUE(link.connect_to(port, start_timeout)) << display_program.output();
    ASSERT_TRUE(link.start_show(noon_jd));
    ASSERT_TRUE(link.send_message(command_payload(17)));  // take off
    ASSERT_TRUE(link.send_message(byte_setting(3, 4)));   // target the Earth
    ASSERT_TRUE(link.send_message(body_flags(0, 1)));     // no names, no clouds
    ASSERT_TRUE(link.send_message(command_payload(4)));
    const Window view = view_window();
    ASSERT_NE(view, 0u) << display_program.output();
    const std::optional<picture> with_air = settled_capture(x.display, view);
    ASSERT_TRUE(with_air.has_value());
    ASSERT_TRUE(link.send_message(byte_setting(9, 0)));  // atmosphere off
    ASSERT_TRUE(link.send_message(command_payload(4)));
    const std::optional<picture> bare = settled_capture(
        x.display, view, [&](const picture& p) { return differing_pixels(*with_air, p) > 0; });
    ASSERT_TRUE(bare.has_value());
    keep_shot(*with_air, "earth_air");
    keep_shot(*bare, "earth_bare");
    // The shell adds light round the lit side; where it lies over black space (off the lit
    // ground, whose terminator it reddens), the added light is sky blue.
    long added_r = 0, added_b = 0;
    int brighter = 0;
    for (std::size_t i = 0; i < bare->pixels.size(); ++i) {
        const auto& b = bare->pixels[i];
        const int dr = with_air->pixels[i][0] - b[0], db = with_air->pixels[i][2] - b[2];
        if (std::max(dr, db) > 8) ++brighter;
        if (std::max({b[0], b[1], b[2]}) < 24 && std::max(dr, db) > 8) {
            added_r += dr;
            added_b += db;
        }
    }
    EXPECT_GT(brighter, 200) << "no shell round the Earth";
    EXPECT_GT(added_b, 0);
    EXPECT_GT(added_b, added_r) << "the shell over space is not blue";
    link.send_message(command_payload(2));
    EXPECT_EQ(display_program.wait_exit(exit_timeout), 0) << display_program.output();
}

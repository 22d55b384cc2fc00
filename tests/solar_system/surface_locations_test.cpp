/*
 * Checks the tables of named places on Earth and Mars, and the rules for how strongly labels and
 * the landing text are shown. The tables are checked first as raw rows and then as the global
 * lists built from them, since building also merges in the landing place from the global config.
 * The opacity and text functions need no lists and are checked on plain numbers.
 */
#include "solar_system/surface_locations.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/configuration.h"

TEST(surface_locations, tables_and_built_lists) {
    ASSERT_EQ(earth_location_rows().size(), 16u);
    ASSERT_EQ(mars_location_rows().size(), 29u);
    config.landing_longitude = 140.25f;
    config.landing_latitude = 36.5f;
    // The lists are shared globals. Emptying them first means the sizes checked below can come
    // only from these two builds.
    earth_locations.clear();
    mars_locations.clear();
    build_surface_locations(planet_earth, 16);
    build_surface_locations(planet_mars, 29);
    ASSERT_EQ(earth_locations.size(), 16u);
    ASSERT_EQ(mars_locations.size(), 29u);
    // The default landing site's row stands at the configured landing place.
    EXPECT_EQ(earth_locations[12].english, "ZEOR");
    EXPECT_FLOAT_EQ(earth_locations[12].longitude, 140.25f);
    EXPECT_FLOAT_EQ(earth_locations[12].latitude, 36.5f);
    EXPECT_EQ(earth_locations[12].type, 1);
    // Summits and waters have smaller labels.
    EXPECT_EQ(earth_locations[2].english, "Mt. Everest");
    EXPECT_FLOAT_EQ(earth_locations[2].label_size, 0.8f);
    EXPECT_FLOAT_EQ(earth_locations[11].label_size, 1.0f);
    EXPECT_EQ(earth_locations[10].align, 'l');
    EXPECT_EQ(earth_locations[13].align, 'L');
    EXPECT_EQ(earth_locations[11].japanese, "日本");
    // The landers are small sites; the rest of Mars are regions.
    for (std::size_t i = 0; i < mars_locations.size(); ++i) {
        const surface_location& s = mars_locations[i];
        EXPECT_EQ(s.type, i >= 24 ? 1 : 0) << s.english;
        EXPECT_FLOAT_EQ(s.size, i >= 24 ? 0.03f : 0.1f) << s.english;
        EXPECT_EQ(s.align, 'R');
    }
    EXPECT_EQ(mars_locations[28].english, "Viking2");
    // The config outlives the test, so the default landing place is put back for whatever runs
    // next.
    config.landing_longitude = default_landing_longitude;
    config.landing_latitude = default_landing_latitude;
}

TEST(surface_locations, label_fades_with_angular_size_and_nearness) {
    const double deg = M_PI / 180;
    struct row {
        const char* what;
        double size, r2, d2, low, high;
    };
    // Angular size of a place = size R / d.
    auto d2_for = [&](double size, double degrees) {
        // Inverts the angular size for R = 1: a size of 0.1 seen at 2 degrees (0.0349 rad) gives d
        // = 2.865, so d2 = 8.21.
        const double d = size / (degrees * deg);
        return d * d;
    };
    // Equal bounds pin an exact value, while the fading row only has to fall inside a band. At d =
    // 0.001 R the nearness factor would be 0.000001 / 0.0001 = 0.01, yet the label must be fully
    // gone.
    const row rows[] = {
        {"1.4 degrees: hidden", 0.1, 1, d2_for(0.1, 1.4), 0, 0},
        {"2 degrees: fading in", 0.1, 1, d2_for(0.1, 2.0), 0.2, 0.9},
        {"3 degrees: full", 0.1, 1, d2_for(0.1, 3.0), 1, 1},
        // Near the surface the factor (d/R)^2 / 0.0001 would pass 1; it is held at 1.
        {"d = 0.05 R: full, not 25", 0.1, 1, 0.0025, 1, 1},
        {"d = 0.005 R: a quarter", 0.1, 1, 0.000025, 0.25, 0.25},
        {"d = 0.001 R: gone", 0.1, 1, 0.000001, 0, 0},
        {"no distance", 0.1, 1, 0, 0, 0},
    };
    for (const row& r : rows) {
        const float a = location_opacity(r.size, r.r2, r.d2);
        EXPECT_GE(a, r.low - 1e-4) << r.what;
        EXPECT_LE(a, r.high + 1e-4) << r.what;
        EXPECT_LE(a, 1.0f) << r.what;
    }
}

TEST(surface_locations, landing_info_opacity_and_texts) {
    const double t20 = std::tan(20 * M_PI / 180);
    EXPECT_EQ(landing_info_opacity(1, 0.5), 0);                       // inside
    EXPECT_EQ(landing_info_opacity(t20 * t20 * 0.99, 1), 0);          // below 20 degrees
    // The fade runs on the squared ratio: 1.5 times the squared tangent of 20 degrees lies halfway
    // between the start at 1 and full strength at 2.
    EXPECT_NEAR(landing_info_opacity(t20 * t20 * 1.5, 1), 0.5, 1e-5);  // fading in
    EXPECT_EQ(landing_info_opacity(0.9, 1), 1);

    // The sign turns into a letter and the number is rounded to one decimal. Zero counts as east
    // and north.
    EXPECT_EQ(landing_coordinates_text(139.54, 35.67), "139.5E, 35.7N");
    EXPECT_EQ(landing_coordinates_text(-70.01, -32.39), "70.0W, 32.4S");
    EXPECT_EQ(landing_coordinates_text(0, 0), "0.0E, 0.0N");
    EXPECT_EQ(landing_height_text(-415), "-415.0m");
    EXPECT_EQ(landing_height_text(5), " 5.0m");
}

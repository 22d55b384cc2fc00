// The layouts of the size-comparison charts: planets to Saturn's radius in one centred row, the
// large trans-Neptunian objects to Pluto's in two rows of four, the star colours blue to red.
#include "presentation/size_chart_layout.h"

#include <gtest/gtest.h>

#include <string>

#include "../solar_system/minor_planet_fixture.h"

namespace {

class size_chart_layout : public ::testing::Test {
  protected:
    void SetUp() override { clear_minor_planets(); }
    void TearDown() override { clear_minor_planets(); }
};

}  // namespace

TEST_F(size_chart_layout, planets_to_the_scale_of_saturn_in_one_centred_row) {
    const planet_chart_layout l = make_planet_chart_layout();
    EXPECT_NEAR(2 * l.radius[4], 2.372, 1e-3);  // Jupiter, 71492 km
    EXPECT_NEAR(l.radius[5], 1.0, 1e-12);       // Saturn is the reference
    EXPECT_NEAR(l.width[5], 4.54, 1e-9);        // its rings count: 2 x 2.27
    EXPECT_NEAR(l.width[0], 1.1, 1e-12);        // Mercury keeps the least room of the inner four
    EXPECT_NEAR(l.width[8], 1.5, 1e-12);        // Pluto that of the outer ones
    EXPECT_NEAR(l.centre[0] - l.width[0] / 2, -l.total_width / 2, 1e-12);
    EXPECT_NEAR(l.centre[8] + l.width[8] / 2, l.total_width / 2, 1e-12);
    for (int i = 1; i < chart_planet_count; ++i)
        EXPECT_NEAR(l.centre[i] - l.centre[i - 1], (l.width[i] + l.width[i - 1]) / 2, 1e-12) << i;
}

TEST_F(size_chart_layout, trans_neptunian_radii_relative_to_pluto_in_rows_of_four) {
    // Every chart body but 2005 FY9 in the catalogue.
    std::vector<minor_planet_elements> bodies;
    for (const tno_chart_entry& e : tno_chart_entries)
        if (e.number != 136472 && e.number != 134340) bodies.push_back(elements(e.number, 0.004f));
    read_element_file(element_bytes(bodies), minor_planet_trans_neptunian);
    struct {
        int place;
        double a, b, c;
    } cases[] = {
        {0, 1200, 1200, 1200},  // Eris
        {1, 1153, 1153, 1153},  // Pluto, from the planets, never from the catalogue
        {2, 1000, 600, 500},    // 2003 EL61, the only ellipsoid
        {4, 750, 750, 750},     // 2005 FY9, not loaded: the shape table's radius
        {7, 300, 300, 300},     // Varuna
        {8, 0, 0, 0},           // no such place
    };
    for (const auto& c : cases) {
        double a = -1, b = -1, z = -1;
        tno_chart_radii(c.place, a, b, z);
        EXPECT_EQ(a, c.a) << c.place;
        EXPECT_EQ(b, c.b) << c.place;
        EXPECT_EQ(z, c.c) << c.place;
    }
    const double g = tno_chart_gap();
    EXPECT_NEAR(g, 1 - 750.0 / 1153, 1e-12);
    for (int place = 0; place < tno_chart_places; ++place) {
        const vec3d p = tno_chart_place_centre(place, g);
        EXPECT_NEAR(p.x, -3 + 2 * (place % 4), 1e-12) << place;
        EXPECT_NEAR(p.y, place < 4 ? 1 : 1 - 2 - g, 1e-12) << place;
    }
}

TEST_F(size_chart_layout, an_empty_catalogue_still_gives_every_body_its_size) {
    // The lookup of a number that is not loaded gives -1; nothing is indexed with it.
    ASSERT_EQ(find_minor_planet(136472), -1);
    double a = 0, b = 0, c = 0;
    tno_chart_radii(5, a, b, c);
    EXPECT_EQ(a, 500.0);  // Orcus
    EXPECT_NEAR(tno_chart_gap(), 1 - 750.0 / 1153, 1e-12);
}

TEST(size_chart_colours, five_stars_from_blue_to_red) {
    double last_blue_over_red = 1e9;
    int last_temperature = 1 << 30;
    for (const star_chart_entry& s : star_chart_entries) {
        const vec3f c = star_chart_colour(s.temperature_k);
        EXPECT_NEAR(std::max({c.x, c.y, c.z}), 1.0f, 1e-6) << s.temperature_k;
        const double ratio = c.z / c.x;
        EXPECT_LT(ratio, last_blue_over_red) << s.temperature_k;
        EXPECT_LT(s.temperature_k, last_temperature);
        last_blue_over_red = ratio;
        last_temperature = s.temperature_k;
    }
    EXPECT_GT(star_chart_colour(45000).z, star_chart_colour(45000).x);  // ζ Orionis is blue
    EXPECT_GT(star_chart_colour(3800).x, star_chart_colour(3800).z);    // Betelgeuse is red
    EXPECT_EQ(std::string(chart_title(1).english), "Large Trans-Neptunian Objects");
    EXPECT_EQ(std::string(chart_title(3).english), "");
}

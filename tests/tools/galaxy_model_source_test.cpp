#include "tools/lib/galaxy_model_source.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

float brightness_pixel(const galaxy_model_source& s, int column, int row) {
    return s.brightness[static_cast<std::size_t>(row) * galaxy_map_size + column];
}

// Model-frame point of a map's pixel centre, and the map value the builder put there.
float map_at_point(const std::vector<float>& map, float x, float y) {
    const galaxy_map_position p = galaxy_map_position_of(x, y);
    return map[static_cast<std::size_t>(p.row) * galaxy_map_size +
               static_cast<std::size_t>(p.column)];
}

const galaxy_model_source& small_source() {
    static const galaxy_model_source s = make_galaxy_model_source({3000, 2000, 3000, 2000});
    return s;
}

}  // namespace

TEST(galaxy_model_source, the_sun_lies_on_the_orion_spur_and_the_bar_on_the_centre) {
    const galaxy_model_source& s = small_source();
    ASSERT_EQ(s.brightness.size(), galaxy_map_pixels);
    // The Sun's pixel (118, 227.5) and the centre's (256.5, 295.5).
    EXPECT_GT(brightness_pixel(s, 118, 227), 0.3f) << "the Sun is not on the spur";
    EXPECT_GT(brightness_pixel(s, 256, 295), 0.6f) << "no bar at the centre";
    // The bar reaches 3 kpc towards positive longitudes on the near side, but is narrow across.
    const double a = 155 * 3.14159265 / 180;
    EXPECT_GT(map_at_point(s.brightness, 3000 * std::cos(a), 3000 * std::sin(a)), 0.4f);
    EXPECT_LT(map_at_point(s.brightness, 2000 * std::cos(a + 1.5708), 2000 * std::sin(a + 1.5708)),
              0.15f);
}

TEST(galaxy_model_source, the_arms_cross_the_sun_centre_line_in_their_order) {
    struct row {
        float radius;
        galaxy_arm arm;
        float brightest;
    } rows[] = {
        {10000, galaxy_arm::perseus, 0.9f},
        {7000, galaxy_arm::sagittarius_carina, 0.75f},
        {4900, galaxy_arm::scutum_centaurus, 0.9f},
        {3430, galaxy_arm::norma, 0.7f},
        {14290, galaxy_arm::norma, 0.4f},  // its outer part beyond Perseus, fading out
    };
    for (const row& r : rows) {
        const galaxy_arm_offset a = nearest_galaxy_arm(-r.radius, 0);
        EXPECT_EQ(a.arm, r.arm) << r.radius;
        EXPECT_LT(std::fabs(a.across_pc), 60) << r.radius;
        EXPECT_GT(galaxy_arm_brightness(-r.radius, 0), r.brightest) << r.radius;
    }
    // Between the arms the disc is dark; the spur lies between Perseus and Sagittarius.
    for (float radius : {12000.0f, 5850.0f})
        EXPECT_LT(galaxy_arm_brightness(-radius, 0), 0.2f) << radius;
    // On the far side of the centre, half a turn on, Perseus has wound in to 4.9 kpc.
    const float far_perseus =
        10000 * std::exp(static_cast<float>(-3.14159265 * std::tan(12.8 * 3.14159265 / 180)));
    EXPECT_EQ(nearest_galaxy_arm(far_perseus, 1).arm, galaxy_arm::perseus);
    EXPECT_GT(galaxy_arm_brightness(far_perseus, 1), 0.9f);
    EXPECT_LT(galaxy_arm_brightness(8000, 0), 0.3f);
}

TEST(galaxy_model_source, dust_follows_the_inner_edges_of_the_arms) {
    for (float radius : {10000.0f, 7000.0f, 4900.0f}) {
        const float inner = galaxy_dust_lanes(-(radius - 250), 0);
        const float outer = galaxy_dust_lanes(-(radius + 250), 0);
        EXPECT_GT(inner, 0.6f) << radius;
        EXPECT_LT(outer, 0.05f) << radius;
    }
}

TEST(galaxy_model_source, model_stars_follow_their_populations) {
    const galaxy_model_source& s = small_source();
    ASSERT_EQ(s.points[0].size(), 3000u);
    ASSERT_EQ(s.points[1].size(), 2000u);
    ASSERT_EQ(s.points[2].size(), 3000u);
    ASSERT_EQ(s.points[3].size(), 2000u);
    auto in_arms = [](const std::vector<vec3f>& list) {
        int n = 0;
        for (const vec3f& p : list) {
            const vec3f m = scene_to_galaxy_model({p.x, p.y, p.z});
            if (galaxy_arm_brightness(m.x, m.y) > 0.5f) ++n;
        }
        return static_cast<double>(n) / list.size();
    };
    // OB associations keep to the arms, young stars lean to them, old disc stars do not care.
    EXPECT_GT(in_arms(s.points[1]), 0.75);
    EXPECT_GT(in_arms(s.points[0]), 1.3 * in_arms(s.points[2]));
    auto mean_height = [](const std::vector<vec3f>& list) {
        double sum = 0;
        for (const vec3f& p : list) sum += std::fabs(scene_to_galaxy_model({p.x, p.y, p.z}).z);
        return sum / list.size();
    };
    EXPECT_NEAR(mean_height(s.points[0]), 350, 40);
    EXPECT_NEAR(mean_height(s.points[2]), 900, 90);
    EXPECT_LT(mean_height(s.points[1]), 150);
    // The bulge's stars lie within 9 kpc of the centre, drawn out along the bar.
    double along = 0, across = 0;
    const double axis = 3.14159265 - 25 * 3.14159265 / 180;
    for (const vec3f& p : s.points[3]) {
        const vec3f m = scene_to_galaxy_model({p.x, p.y, p.z});
        EXPECT_LT(std::hypot(m.x, m.y), 9001);
        along += std::fabs(m.x * std::cos(axis) + m.y * std::sin(axis));
        across += std::fabs(-m.x * std::sin(axis) + m.y * std::cos(axis));
    }
    EXPECT_GT(along, 1.6 * across);
}

TEST(galaxy_model_source, the_file_holds_two_maps_and_four_counted_lists) {
    const galaxy_model_source& s = small_source();
    const std::vector<unsigned char> bytes = encode_galaxy_model(s);
    ASSERT_EQ(bytes.size(), 2 * (8 + 4 * galaxy_map_pixels) + 4 * 4 + 12 * 10000);
    EXPECT_EQ(bytes[0], 0x00);  // 512 little-endian
    EXPECT_EQ(bytes[1], 0x02);
    const std::size_t lists = 2 * (8 + 4 * galaxy_map_pixels);
    EXPECT_EQ(bytes[lists] | (bytes[lists + 1] << 8), 3000);
    // The same counts and seed give the same file.
    EXPECT_EQ(encode_galaxy_model(make_galaxy_model_source({3000, 2000, 3000, 2000})), bytes);
}

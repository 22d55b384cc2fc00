// The Milky Way background from small made-up panoramas, seen towards the Galactic centre.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>

#include "core/display_settings.h"
#include "core/view_targets.h"
#include "deep_sky/milky_way.h"
#include "foundation/image_files.h"
#include "grid_render_view.h"

namespace {

constexpr double catalogue_obliquity = 23.43870583;

// A 64 x 32 panorama laid out as the background's files are: l = 180 at the left edge, l
// growing to the right, the north Galactic pole at the top. Longitudes 0..180 are red,
// 180..360 green; the northern half adds blue.
bool write_panorama(const std::string& path, int red, int green) {
    image_buffer image;
    if (!alloc_image(image, 64, 32, 3)) return false;
    for (int y = 0; y < 32; ++y)  // rows bottom-up: south first
        for (int x = 0; x < 64; ++x) {
            std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * 64 + x) * 3];
            const bool positive_longitude = x >= 32;
            p[0] = static_cast<std::uint8_t>(positive_longitude ? red : 0);
            p[1] = static_cast<std::uint8_t>(positive_longitude ? 0 : green);
            p[2] = static_cast<std::uint8_t>(y >= 16 ? 200 : 0);
        }
    return save_jpeg(image, path);
}

class milky_way_render : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!harness.open()) GTEST_SKIP() << harness.error;
        harness.prepare();
        char name[] = "/tmp/celvan_milky_way_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        directory = std::string(name) + "/";
        view.begin();
        main_textures.set_directory(directory);
        // The Galactic centre straight ahead, the north Galactic pole up.
        aim_camera(ecliptic_direction(266.41684, -(29 + 28.069 / 3600), catalogue_obliquity),
                   ecliptic_direction(192.85, 27 + 8 / 60.0, catalogue_obliquity));
    }
    void TearDown() override {
        view.end();
        if (!directory.empty()) std::filesystem::remove_all(directory);
    }

    // The picture with the camera near the Sun or `distance_pc` from it.
    image_buffer render_from(double distance_pc = 0) {
        set_target_point({distance_pc, 0, 0});
        return harness.render();
    }

    render_harness harness;
    sky_layer_view view;
    std::string directory;
};

bool all_black(const image_buffer& image) {
    for (std::uint8_t v : image.pixels)
        if (v != 0) return false;
    return true;
}

}  // namespace

TEST_F(milky_way_render, panorama_seen_from_inside_with_the_pole_up) {
    ASSERT_TRUE(write_panorama(directory + "milkyway.jpg", 200, 200));
    settings.milky_way_mode = 1;
    clear_milky_way_texture();
    const image_buffer picture = render_from();
    EXPECT_NE(milky_way_texture(), 0u);
    // Seen from inside, positive longitudes lie left of the centre and the north above it.
    struct row {
        const char* where;
        int x, y;
        rgb_pixel expected;
    } rows[] = {
        {"upper left", 80, 180, {200, 0, 200}},
        {"upper right", 240, 180, {0, 200, 200}},
        {"lower left", 80, 60, {200, 0, 0}},
        {"lower right", 240, 60, {0, 200, 0}},
    };
    for (const row& r : rows) {
        const rgb_pixel p = pixel_at(picture, r.x, r.y);
        EXPECT_NEAR(p.r, r.expected.r, 12) << r.where;
        EXPECT_NEAR(p.g, r.expected.g, 12) << r.where;
        EXPECT_NEAR(p.b, r.expected.b, 12) << r.where;
    }
    const std::string why = compare_with_reference("milky_way_background", picture, 2);
    EXPECT_TRUE(why.empty()) << why;
}

TEST_F(milky_way_render, fades_out_between_two_and_three_kiloparsecs) {
    ASSERT_TRUE(write_panorama(directory + "milkyway.jpg", 200, 200));
    settings.milky_way_mode = 1;
    clear_milky_way_texture();
    const rgb_pixel near_sun = pixel_at(render_from(), 80, 60);
    const rgb_pixel at_two = pixel_at(render_from(2000), 80, 60);
    const rgb_pixel halfway = pixel_at(render_from(2500), 80, 60);
    ASSERT_GT(near_sun.r, 150);
    EXPECT_EQ(at_two.r, near_sun.r);
    EXPECT_NEAR(halfway.r, near_sun.r / 2, 2);
    EXPECT_TRUE(all_black(render_from(3000)));
}

TEST_F(milky_way_render, mode_zero_and_a_missing_file_draw_nothing) {
    ASSERT_TRUE(write_panorama(directory + "milkyway.jpg", 200, 200));
    settings.milky_way_mode = 0;
    clear_milky_way_texture();
    EXPECT_TRUE(all_black(render_from()));

    // "milkyway2.jpg" is not there: the layer is left out, not drawn white.
    settings.milky_way_mode = 2;
    clear_milky_way_texture();
    EXPECT_TRUE(all_black(render_from()));
    EXPECT_EQ(milky_way_texture(), 0u);

    // A mode from outside the table is left out the same way.
    settings.milky_way_mode = 9;
    clear_milky_way_texture();
    EXPECT_TRUE(all_black(render_from()));
}

TEST_F(milky_way_render, a_mode_change_loads_the_new_picture_and_releases_the_old) {
    ASSERT_TRUE(write_panorama(directory + "milkyway.jpg", 200, 200));
    ASSERT_TRUE(write_panorama(directory + "milkyway_IR.jpg", 100, 100));
    settings.milky_way_mode = 1;
    clear_milky_way_texture();
    EXPECT_NEAR(pixel_at(render_from(), 80, 60).r, 200, 12);
    const unsigned visible = milky_way_texture();
    ASSERT_NE(visible, 0u);

    // The mode setter only clears the flag; the next frame changes the texture.
    settings.milky_way_mode = 3;
    EXPECT_NEAR(pixel_at(render_from(), 80, 60).r, 200, 12);
    clear_milky_way_texture();
    EXPECT_NEAR(pixel_at(render_from(), 80, 60).r, 100, 12);
    EXPECT_NE(milky_way_texture(), 0u);
    EXPECT_EQ(find_texture("milkyway.jpg"), 0u);
    EXPECT_EQ(find_texture("milkyway_IR.jpg"), milky_way_texture());
}

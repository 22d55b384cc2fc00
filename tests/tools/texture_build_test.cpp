/*
 * Builds the program's pictures from a throwaway directory tree shaped like the installed packages
 * and inspects the files that come out. Each test puts small source pictures in place, or none,
 * calls build_textures and reads the results back from disk. Covered are the full set, loading
 * through OpenGL, missing packages, the derived ocean mask and the orientation of the Milky Way.
 * Brightness is compared with limits, not exact values, since scaling and JPEG both alter pixels.
 */
#include "tools/lib/texture_recipes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "foundation/celestial_frames.h"
#include "foundation/gl_texture.h"
#include "foundation/image_files.h"
#include "platform/gl_offscreen.h"
#include "tools/lib/texture_making.h"

namespace {

namespace fs = std::filesystem;

// Gives every channel the same value, alpha included, so a four-channel picture filled with 255 is
// opaque white.
image_buffer filled(int w, int h, int channels, std::uint8_t value) {
    image_buffer image;
    alloc_image(image, w, h, channels);
    for (auto& v : image.pixels) v = value;
    return image;
}

// A tree shaped like the installed packages, with tiny pictures.
struct package_tree : ::testing::Test {
    // SetUp makes these afresh for each test, and the sources start out absent: a test sees only
    // the pictures it puts there itself.
    fs::path root;
    texture_sources sources;
    build_options options;

    // The extension picks the encoder, and anything but .png is written as JPEG. A failed ASSERT
    // here leaves only this helper; the calling test runs on with the failure recorded.
    void put(const fs::path& rel, const image_buffer& image) {
        const fs::path p = root / rel;
        fs::create_directories(p.parent_path());
        const bool ok = p.extension() == ".png" ? save_png(image, p.string())
                                                 : save_jpeg(image, p.string());
        ASSERT_TRUE(ok) << p;
    }
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's trees.
        // Clearing the path first removes what an interrupted run with the same id may have left.
        root = fs::temp_directory_path() / ("celvan_textures_test_" + std::to_string(getpid()));
        fs::remove_all(root);
        sources.stellarium = (root / "stellarium").string();
        sources.marble = (root / "marble").string();
        sources.xplanet = (root / "xplanet").string();
        sources.three_globe = (root / "three-globe").string();
        options.texture_dir = (root / "out/textures").string();
        options.data_dir = (root / "out/data").string();
        // Shrinks the output to keep the tests quick; tests that need finer detail lower it to 16
        // before building.
        options.size_divisor = 32;
    }
    void TearDown() override { fs::remove_all(root); }

    void install_all() {
        for (const char* b : {"sun", "mercury", "venus", "mars", "jupiter", "saturn", "uranus",
                              "neptune", "pluto", "moon", "phobos", "deimos", "io", "europa",
                              "ganymede", "callisto", "mimas", "titan", "charon"})
            put(fs::path("stellarium/textures") / (std::string(b) + ".png"), filled(64, 32, 3, 120));
        put("stellarium/textures/saturn_rings_radial.png", filled(64, 2, 4, 200));
        put("stellarium/textures/milkyway.png", filled(128, 64, 3, 40));
        put("marble/data/maps/earth/bluemarble/bluemarble.jpg", filled(270, 135, 3, 80));
        put("three-globe/example/img/earth-night.jpg", filled(128, 64, 3, 60));
        put("three-globe/example/img/earth-water.png", filled(100, 50, 3, 255));
        put("three-globe/example/clouds/clouds.png", filled(128, 64, 4, 255));
    }
};

TEST_F(package_tree, builds_every_picture_the_program_loads) {
    install_all();
    const std::vector<texture_result> results = build_textures(sources, options);
    for (const texture_result& r : results) EXPECT_TRUE(r.written) << r.name;
    for (const std::string& name : texture_file_names())
        EXPECT_TRUE(fs::is_regular_file(fs::path(options.texture_dir) / name)) << name;
    image_buffer splash;
    ASSERT_TRUE(load_image_file((fs::path(options.data_dir) / splash_file_name).string(), splash));
    // The splash picture is expected at 512 x 384 even with a size divisor of 32.
    EXPECT_EQ(splash.width, 512);
    EXPECT_EQ(splash.height, 384);
    // The caption and status strips are dark.
    EXPECT_LT(pixel_top_down(splash, 300, 15).c[0], 60);
    EXPECT_LT(pixel_top_down(splash, 40, 368).c[0], 60);

    image_buffer rings, classes, earth;
    ASSERT_TRUE(load_image_file(options.texture_dir + "/saturn_rings.png", rings));
    EXPECT_EQ(rings.channels, 4);
    ASSERT_TRUE(load_image_file(options.texture_dir + "/galaxy_class.png", classes));
    EXPECT_EQ(classes.width, 8 * classes.height);
    ASSERT_TRUE(load_image_file(options.texture_dir + "/earth.jpg", earth));
    EXPECT_EQ(earth.width, 2 * earth.height);
    // Fallback: the Earth came from the second source, the only one present.
    for (const texture_result& r : results) {
        if (r.name == "earth.jpg") {
            EXPECT_NE(r.source.find("bluemarble"), std::string::npos);
        }
    }

    // Every texture loads with a non-zero id; the failures are listed.
    gl_offscreen_context context;
    std::string error;
    // The file checks above have already run by now, so a machine without OpenGL skips only the
    // loading part.
    if (!open_gl_offscreen(context, 16, 16, error)) GTEST_SKIP() << "no GL: " << error;
    texture_manager textures;
    textures.set_directory(options.texture_dir);
    std::string failed;
    for (const std::string& name : texture_file_names())
        if (textures.load_texture(name, 1) == 0) failed += " " + name;
    EXPECT_EQ(failed, "") << "textures that did not load:" << failed;
    // Textures belong to the context, so they are deleted while it is still open.
    textures.delete_all();
    close_gl_offscreen(context);
}

TEST_F(package_tree, missing_sources_are_skipped_and_made_pictures_still_come) {
    // Nothing was installed, so every source path points to a directory that does not exist.
    const std::vector<texture_result> results = build_textures(sources, options);
    std::set<std::string> written;
    for (const texture_result& r : results)
        if (r.written) written.insert(r.name);
    const std::set<std::string> made = {"uranus_rings.png", "saturn_rings.png", "milkyway2.jpg",
                                        "milkyway_IR.jpg", "galaxy_class.png", splash_file_name};
    // Comparing whole sets catches both a made picture that is missing and one wrongly reported as
    // written without its source.
    EXPECT_EQ(written, made);
    EXPECT_FALSE(fs::exists(fs::path(options.texture_dir) / "earth.jpg"));
}

// Without a packaged ocean mask the glint layer is told from the Earth map's colours.
TEST_F(package_tree, ocean_mask_falls_back_to_the_earth_colours) {
    // The left half is dark blue, with blue well above red and green; the right half is brown,
    // with blue the lowest. No water picture is installed, so the mask can only come from these
    // colours.
    image_buffer earth;
    alloc_image(earth, 256, 128, 3);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 256; ++x)
            set_pixel_top_down(earth, x, y,
                               x < 128 ? pixel_value{{10, 25, 70, 0}} : pixel_value{{95, 85, 50, 0}});
    put("marble/data/maps/earth/bluemarble/bluemarble.jpg", earth);
    options.size_divisor = 16;
    build_textures(sources, options);
    image_buffer mask;
    ASSERT_TRUE(load_image_file(options.texture_dir + "/earth_specular.jpg", mask));
    // Samples the middle of each half, far from the border at half width, where scaling and JPEG
    // blur the edge.
    EXPECT_GT(pixel_top_down(mask, mask.width / 4, mask.height / 2).c[0], 230);  // sea
    EXPECT_LT(pixel_top_down(mask, 3 * mask.width / 4, mask.height / 2).c[0], 25);  // land
}

// The real panorama's layout (equatorial, RA 90 degrees at the left edge, growing leftwards)
// lands the Galactic centre in the middle of the built background.
TEST_F(package_tree, milky_way_background_centres_the_galactic_centre) {
    // One pixel per degree, so declination -29 falls on row 90 + 29 = 119.
    image_buffer source = filled(360, 180, 3, 0);
    // RA 266.4, Dec -29.0: column (90 - 266.4) mod 360 = 183.6, row 119.
    for (int y = 117; y <= 121; ++y)
        for (int x = 181; x <= 186; ++x) set_pixel_top_down(source, x, y, {{255, 255, 255, 0}});
    put("stellarium/textures/milkyway.png", source);
    options.size_divisor = 16;  // 128 x 64
    build_textures(sources, options);
    image_buffer out;
    ASSERT_TRUE(load_image_file(options.texture_dir + "/milkyway.jpg", out));
    ASSERT_EQ(out.width, 128);
    // With even dimensions the centre lies between pixels, so two diagonal neighbours are added:
    // 150 of a possible 510 allows for a spot that is blurred or slightly off.
    EXPECT_GT(pixel_top_down(out, 64, 32).c[0] + pixel_top_down(out, 63, 31).c[0], 150);
    // The left edge must stay dark; a background shifted by half a turn would put the spot there.
    EXPECT_LT(pixel_top_down(out, 0, 32).c[0], 30);
}

}  // namespace

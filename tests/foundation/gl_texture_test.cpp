/*
 * Checks texture loading, mipmap building, sphere drawing and pixel read-back against a live
 * OpenGL context, and the size and detail arithmetic without one. The tests that need GL share a
 * fixture that opens a 64 x 64 off-screen context, points the global main_textures at a temporary
 * directory, and skips when no context can be had. They write PNG files there, load them by bare
 * name, then read back either texture levels or drawn pixels. Because main_textures outlives each
 * test, file reads are counted as differences, and textures are deleted before their context
 * closes.
 */
#include "foundation/gl_texture.h"

#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "foundation/image_files.h"
#include "platform/gl_offscreen.h"

namespace {

namespace fs = std::filesystem;

TEST(gl_texture, reduced_sides) {
    // Each row is side, reduction, expected side. Reductions 0 and 1 leave the side alone. The
    // others fit dividing, adding 4 and rounding up to a multiple of 4: 1000 / 3 = 333, then 337,
    // then 340; likewise 7 / 4 = 1, then 5, then 8.
    const int cases[][3] = {{16, 2, 12}, {2048, 2, 1028}, {1000, 3, 340}, {7, 4, 8},
                            {2048, 1, 2048}, {2048, 0, 2048}};
    for (const auto& c : cases)
        EXPECT_EQ(reduced_texture_side(c[0], c[1]), c[2]) << c[0] << " / " << c[1];
}

// Column-major model-view of a sphere scaled by (sx, sy, sz) at distance d along -z.
std::array<double, 16> placed(double d, double sx, double sy, double sz) {
    // The last four values are the translation column, which puts the centre at (0, 0, -d) in eye
    // space.
    return {sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, 0, 0, -d, 1};
}

TEST(gl_texture, sphere_level_of_detail) {
    // A step of 0 is the answer for an eye on or inside the surface. Otherwise the angular radius
    // h = asin(radius / distance) decides: at distance 100 h is about 0.01, (pi/16) / h is about
    // 19.6, and 19 falls in the band with step 15. At distance 1.2 h is about 0.99, the quotient
    // truncates to 0, and the step is 3.
    struct {
        const char* what;
        std::array<double, 16> m;
        int step;
    } cases[] = {
        {"eye on the surface", placed(1, 1, 1, 1), 0},
        {"eye inside", placed(0.5, 1, 1, 1), 0},
        {"distance 100, radius 1", placed(100, 1, 1, 1), 15},
        {"close: 45 degrees or more", placed(1.2, 1, 1, 1), 3},
        {"far away", placed(1e6, 1, 1, 1), 60},
        // A thin first axis must not make a large body coarse, nor hide it.
        {"flattened first axis", placed(100, 0.01, 1, 1), 15},
        {"long third axis", placed(2, 1, 1, 3), 3},
    };
    for (const auto& c : cases) EXPECT_EQ(sphere_step(c.m.data()), c.step) << c.what;
    // Steps by o = trunc((pi/16) / h), with h set so that o lands mid-band.
    const int bands[][2] = {{90, 60}, {50, 45}, {31, 30}, {21, 20}, {16, 15},
                            {11, 10}, {6, 5},   {5, 4},   {4, 3},   {2, 3}};
    for (const auto& b : bands) {
        // The added half keeps rounding from tipping o into a neighbour: for o = 15, h is about
        // 0.01267 and the quotient comes out near 15.5.
        const double h = 0.19634955 / (b[0] + 0.5);
        // Inverts h = asin(1 / d) for a sphere of radius 1, giving the distance at which it shows
        // that angular radius.
        const double d = 1.0 / std::sin(h);
        EXPECT_EQ(sphere_step(placed(d, 1, 1, 1).data()), b[1]) << "o = " << b[0];
    }
    const double nan = std::nan("");
    // Comparisons with NaN are false, so an unusable matrix could fall into whichever band is left
    // over; it has to give 0, as for an eye inside.
    EXPECT_EQ(sphere_step(placed(nan, 1, 1, 1).data()), 0);
}

// Gives each test its own GL context and resets the shared texture manager to a known directory
// and reduction. Tests may therefore change main_textures, but they can't assume that its counters
// start at zero.
struct gl_fixture : ::testing::Test {
    gl_offscreen_context context;
    fs::path dir;
    void SetUp() override {
        std::string error;
        // A skip here keeps the test body from running, so the bodies may take a current context
        // for granted. TearDown still runs.
        if (!open_gl_offscreen(context, 64, 64, error)) GTEST_SKIP() << "no GL: " << error;
        // The process id keeps test programs that run at the same time out of each other's files.
        dir = fs::temp_directory_path() / ("celvan_gl_test_" + std::to_string(getpid()));
        fs::create_directories(dir);
        main_textures.set_directory(dir.string());
        main_textures.set_reduction(1);
    }
    void TearDown() override {
        // Texture names belong to the context, so they have to be deleted while it is still open.
        // The check on state covers a SetUp that got no context.
        if (context.state) main_textures.delete_all();
        close_gl_offscreen(context);
    }
};

// 64 x 32: red rises along s, green along t, blue stripes every 8 texels.
image_buffer sphere_texture() {
    // The ramps end at 63 * 4 = 252 and 31 * 8 = 248, so neither wraps within a byte, and both
    // sides are powers of two.
    image_buffer image;
    alloc_image(image, 64, 32, 3);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            std::uint8_t* p = &image.pixels[static_cast<std::size_t>((y * 64 + x) * 3)];
            p[0] = static_cast<std::uint8_t>(x * 4);
            p[1] = static_cast<std::uint8_t>(y * 8);
            // Texels 0 to 7 of a row get no blue, 8 to 15 get full blue, and so on; the last
            // stripe, 56 to 63, is blue.
            p[2] = (x / 8) % 2 ? 255 : 0;
        }
    return image;
}

// Clears the frame and places the sphere three units in front of the eye. The turn by -90 degrees
// about x takes the z axis to up, so the pole points upwards and the -y side faces the eye.
// GL_MODELVIEW stays the current matrix mode, which lets callers add rotations or push the matrix.
void set_up_view() {
    glViewport(0, 0, 64, 64);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(40.0, 1.0, 0.5, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(0, 0, -3);
    glRotated(-90, 1, 0, 0);
}

// A bare name lands in the working directory, so the absolute path is printed to make the file
// easy to find. Nothing is printed if saving fails.
void write_png_next_to_build(const image_buffer& image, const std::string& name) {
    if (save_png(image, name)) std::cerr << "wrote " << fs::absolute(name) << "\n";
}

// Takes the whole path from a PNG on disk through a load with reduction 2 to drawn pixels, and
// compares these with a stored picture byte by byte.
TEST_F(gl_fixture, reduced_texture_on_a_sphere_matches_the_reference) {
    ASSERT_TRUE(save_png(sphere_texture(), (dir / "bands.png").string()));
    const GLuint texture = load_texture("bands.png", 2);
    ASSERT_NE(texture, 0u);
    set_up_view();
    // This comes after the tilt in set_up_view, so it turns the sphere about its own pole.
    glRotated(30, 0, 0, 1);
    glEnable(GL_TEXTURE_2D);
    // GL_MODULATE multiplies each texel by the current colour, so the white set next leaves the
    // texels as they are.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glColor3f(1, 1, 1);
    draw_sphere(false);
    glFinish();
    image_buffer actual;  // fresh: no channels yet, read as RGB
    ASSERT_TRUE(read_pixels_to_image(actual, 0, 0, 64, 64));
    ASSERT_EQ(actual.channels, 3);

    image_buffer reference;
    const std::string reference_path = std::string(CELVAN_TEST_DATA_DIR) + "/textured_sphere.png";
    if (!load_png(reference_path, reference)) {
        // The rendered picture is saved before failing, so there is something to look at when no
        // reference can be loaded.
        write_png_next_to_build(actual, "textured_sphere_actual.png");
        FAIL() << "no reference image at " << reference_path;
    }
    // The loop below indexes both buffers with one counter, so their sizes must agree first.
    ASSERT_EQ(reference.size, actual.size);
    image_buffer difference = actual;
    int worst = 0;
    for (std::size_t i = 0; i < actual.pixels.size(); ++i) {
        const int d = std::abs(actual.pixels[i] - reference.pixels[i]);
        worst = std::max(worst, d);
        // Small errors are magnified to be visible: a difference of 1 is stored as 64, 3 as 192,
        // and 4 or more as 255.
        difference.pixels[i] = static_cast<std::uint8_t>(std::min(255, d * 64));
    }
    if (worst > 1) {
        write_png_next_to_build(actual, "textured_sphere_actual.png");
        write_png_next_to_build(difference, "textured_sphere_difference.png");
    }
    EXPECT_LE(worst, 1);
}

// The centre pixel of a sphere drawn with the given flags, lit from the eye or textured with
// a left-red / right-blue texture.
std::array<std::uint8_t, 3> centre_of(bool mirrored, bool inward, bool lit) {
    set_up_view();
    if (lit) {
        glDisable(GL_TEXTURE_2D);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        // The last component, 0, makes this a directional light, shining from the eye's side along
        // the z axis.
        const GLfloat eye_light[] = {0, 0, 1, 0};
        // GL transforms a light position by the model-view matrix current at the call. Loading the
        // identity ties the light to the eye, and popping brings back the sphere's placement
        // before it is drawn.
        glPushMatrix();
        glLoadIdentity();
        glLightfv(GL_LIGHT0, GL_POSITION, eye_light);
        glPopMatrix();
    } else {
        glEnable(GL_TEXTURE_2D);
        glColor3f(1, 1, 1);
    }
    draw_sphere_mesh(10, mirrored, inward);
    // Lighting would otherwise carry over into a later textured call, which doesn't turn it off
    // itself.
    glDisable(GL_LIGHTING);
    image_buffer image;
    read_pixels_to_image(image, 32, 32, 1, 1);
    return {image.pixels[0], image.pixels[1], image.pixels[2]};
}

TEST_F(gl_fixture, mirrored_and_inward_flags) {
    // Seen from the eye after the pole is turned up, the centre is at longitude 270 degrees
    // (s = 0.75): blue, and red when mirrored.
    image_buffer halves;
    alloc_image(halves, 2, 1, 3);
    halves.pixels = {255, 0, 0, 0, 0, 255};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    ASSERT_TRUE(upload_repeat_texture(texture, halves));
    // Nearest sampling of level 0 keeps the colours pure. A 1 x 1 mipmap level would average red
    // and blue to about 127 each and miss both limits below.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    // Mirroring moves the centre from s = 0.75 in the blue texel to s = 0.25 in the red one.
    const auto plain = centre_of(false, false, false);
    const auto mirrored = centre_of(true, false, false);
    EXPECT_GT(plain[2], 200);
    EXPECT_LT(plain[0], 50);
    EXPECT_GT(mirrored[0], 200);
    EXPECT_LT(mirrored[2], 50);
    glDeleteTextures(1, &texture);

    // With outward normals the centre faces the light and gets its full diffuse part. Inward
    // normals face away there and leave little more than ambient light, hence the wide gap asked
    // for.
    const auto outward = centre_of(false, false, true);
    const auto inward = centre_of(false, true, true);
    EXPECT_GT(outward[0], inward[0] + 100) << int(outward[0]) << " vs " << int(inward[0]);
}

TEST_F(gl_fixture, texture_manager_loads_once_and_remembers_failures) {
    const std::string file = (dir / "once.png").string();
    ASSERT_TRUE(save_png(sphere_texture(), file));
    // Earlier tests in the same process may have read files already, so only the growth of the
    // count is compared.
    const int before = main_textures.files_read();
    const GLuint first = load_texture("once.png", 1);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(find_texture("once.png"), first);
    // With the file gone, the next load can succeed only from what the manager holds.
    fs::remove(file);
    EXPECT_EQ(load_texture("once.png", 1), first);
    EXPECT_EQ(main_textures.files_read(), before + 1);
    EXPECT_EQ(find_texture("ONCE.png"), 0u);  // names are exact

    // Deleting it makes the next load read the file again (which is now gone).
    delete_texture(first);
    EXPECT_EQ(find_texture("once.png"), 0u);
    EXPECT_FALSE(glIsTexture(first));
    EXPECT_EQ(load_texture("once.png", 1), 0u);
    // The attempt on the missing file counts as a read too, which is what lets the later checks
    // show that no further attempt was made.
    EXPECT_EQ(main_textures.files_read(), before + 2);

    // The failure is remembered: no second read, even once the file is there.
    ASSERT_TRUE(save_png(sphere_texture(), file));
    EXPECT_EQ(load_texture("once.png", 1), 0u);
    EXPECT_EQ(main_textures.files_read(), before + 2);
    main_textures.forget_failures();
    EXPECT_NE(load_texture("once.png", 1), 0u);

    delete_texture(0);
    delete_texture(987654);  // not ours: nothing happens
    EXPECT_NE(find_texture("once.png"), 0u);
}

// Level 0 of a texture as RGB bytes.
std::vector<std::uint8_t> texture_pixels(GLuint texture, int width, int height) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width * height * 3));
    glBindTexture(GL_TEXTURE_2D, texture);
    // The vector has no room for row padding. GL's default alignment of 4 would pad each row whose
    // width * 3 isn't a multiple of 4.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, out.data());
    return out;
}

TEST_F(gl_fixture, prefetched_textures_upload_what_the_file_holds) {
    ASSERT_TRUE(save_png(sphere_texture(), (dir / "ahead.png").string()));
    ASSERT_TRUE(save_png(sphere_texture(), (dir / "direct.png").string()));
    const int before = main_textures.files_read();
    // The list holds a repeated name and a missing file on purpose: the first must not cost a
    // second read, and the second must not fail until it is loaded.
    main_textures.prefetch({"ahead.png", "absent.png", "ahead.png"});
    const GLuint ahead = load_texture("ahead.png", 1), direct = load_texture("direct.png", 1);
    ASSERT_NE(ahead, 0u);
    EXPECT_EQ(texture_pixels(ahead, 64, 32), texture_pixels(direct, 64, 32));
    // A missing file fails as an unread one does, and the failure is remembered.
    EXPECT_EQ(load_texture("absent.png", 1), 0u);
    EXPECT_EQ(load_texture("absent.png", 1), 0u);
    // One read each for ahead.png, absent.png and direct.png. Neither the repeated name nor the
    // second load of the missing file adds to that.
    EXPECT_EQ(main_textures.files_read(), before + 3);
    // Prefetching what is loaded or failed does nothing.
    main_textures.prefetch({"ahead.png", "absent.png"});
    EXPECT_EQ(load_texture("ahead.png", 1), ahead);
    EXPECT_EQ(load_texture("absent.png", 1), 0u);
}

// Every level of the bound texture, as the GL holds it, in the image's own format.
std::vector<std::vector<std::uint8_t>> texture_levels(GLuint texture, int channels) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<std::vector<std::uint8_t>> levels;
    // GL reports width 0 for a level that isn't defined, which ends the loop: an 8 x 4 texture
    // gives 8 x 4, 4 x 2, 2 x 1, 1 x 1 and then stops. Since w and h start at 0, a level number
    // that GL refuses ends it too.
    for (int level = 0;; ++level) {
        GLint w = 0, h = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
        if (w == 0 || h == 0) break;
        std::vector<std::uint8_t> texels(static_cast<std::size_t>(w) * h * channels);
        glGetTexImage(GL_TEXTURE_2D, level, pixel_format_for_channels(channels), GL_UNSIGNED_BYTE,
                      texels.data());
        levels.push_back(std::move(texels));
    }
    return levels;
}

TEST_F(gl_fixture, levels_halved_ahead_are_the_textures_glu_makes) {
    // Noise, so that every rounding case of the means occurs; wide, tall and thin sides, so that
    // the levels where one side has reached 1 are compared too.
    const int cases[][3] = {{8, 4, 3},  {4, 16, 4}, {64, 64, 3}, {256, 2, 4},
                            {1, 32, 1}, {16, 1, 2}, {1, 1, 3}};
    std::uint32_t seed = 12345;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c[0]) + "x" + std::to_string(c[1]) + "x" +
                     std::to_string(c[2]));
        image_buffer image;
        ASSERT_TRUE(alloc_image(image, c[0], c[1], c[2]));
        for (std::uint8_t& v : image.pixels) {
            // Unsigned arithmetic wraps modulo 2^32 by definition, so the noise is the same on
            // each run. The top byte is used because the low bits of such a generator repeat after
            // short periods.
            seed = seed * 1664525u + 1013904223u;
            v = static_cast<std::uint8_t>(seed >> 24);
        }
        GLuint textures[2];
        glGenTextures(2, textures);
        glBindTexture(GL_TEXTURE_2D, textures[0]);
        // Image rows are packed tightly. In the 1 x 32 single-channel case a row is one byte, and
        // the default alignment of 4 would make GL read three more per row.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        ASSERT_EQ(
            gluBuild2DMipmaps(GL_TEXTURE_2D, c[2], c[0], c[1], pixel_format_for_channels(c[2]),
                              GL_UNSIGNED_BYTE, image.pixels.data()),
            0);
        const std::vector<image_buffer> levels = halved_mipmap_levels(image);
        glBindTexture(GL_TEXTURE_2D, textures[1]);
        // A 1 x 1 image has nothing left to halve, so its list is empty, and an upload without
        // levels is refused.
        if (c[0] == 1 && c[1] == 1) {
            EXPECT_TRUE(levels.empty());
            EXPECT_FALSE(upload_texture_levels(image, levels));
        } else {
            ASSERT_TRUE(upload_texture_levels(image, levels));
            const auto glu = texture_levels(textures[0], c[2]);
            const auto ours = texture_levels(textures[1], c[2]);
            // The list leaves out the full-size image: 8 x 4 has three halved levels, while the GL
            // holds four.
            ASSERT_EQ(ours.size(), levels.size() + 1);
            ASSERT_EQ(ours.size(), glu.size());
            for (std::size_t l = 0; l < glu.size(); ++l)
                EXPECT_EQ(ours[l], glu[l]) << "level " << l;
        }
        glDeleteTextures(2, textures);
    }
    // Sides that are not powers of two get no levels: GLU scales those first.
    image_buffer odd;
    ASSERT_TRUE(alloc_image(odd, 12, 8, 3));
    EXPECT_TRUE(halved_mipmap_levels(odd).empty());
}

TEST_F(gl_fixture, a_new_texture_directory_drops_the_images_read_ahead) {
    const fs::path other = dir / "other";
    fs::create_directories(other);
    ASSERT_TRUE(save_png(sphere_texture(), (dir / "same_name.png").string()));
    image_buffer plain;
    alloc_image(plain, 64, 32, 3);
    // Both files have the same name and size, so only the texels tell them apart. The striped
    // image starts with 0, 0, 0 and ends with 252, 248, 255, never 77.
    std::fill(plain.pixels.begin(), plain.pixels.end(), std::uint8_t{77});
    ASSERT_TRUE(save_png(plain, (other / "same_name.png").string()));
    main_textures.prefetch({"same_name.png"});
    // Changing the directory after the prefetch is the point: an image kept under its bare name
    // would now be the wrong one.
    main_textures.set_directory(other.string());
    const GLuint texture = load_texture("same_name.png", 1);
    ASSERT_NE(texture, 0u);
    const std::vector<std::uint8_t> pixels = texture_pixels(texture, 64, 32);
    EXPECT_EQ(pixels.front(), 77);
    EXPECT_EQ(pixels.back(), 77);
    main_textures.set_directory(dir.string());
}

TEST_F(gl_fixture, read_back_of_odd_widths_with_any_pack_alignment) {
    glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // A row of 5 RGB pixels is 15 bytes, which alignment 8 would stretch to 16. The reader must
    // therefore set its own alignment, or later rows shift and the last one overruns the 45 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 8);  // as another context might have left it
    image_buffer rgb;
    ASSERT_TRUE(read_pixels_to_image(rgb, 0, 0, 5, 3));
    ASSERT_EQ(rgb.size, 5 * 3 * 3);
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(rgb.pixels[static_cast<std::size_t>(i * 3)], 255);
        // 0.5 * 255 is 127.5, which a driver may round either way.
        EXPECT_NEAR(rgb.pixels[static_cast<std::size_t>(i * 3 + 1)], 128, 1);
        EXPECT_EQ(rgb.pixels[static_cast<std::size_t>(i * 3 + 2)], 0);
    }
    image_buffer rgba;
    // A channel count set beforehand selects the format: 4 reads RGBA, while the fresh buffer
    // above was read as RGB.
    rgba.channels = 4;
    ASSERT_TRUE(read_pixels_to_image(rgba, 0, 0, 3, 3));
    EXPECT_EQ(rgba.size, 3 * 3 * 4);
    EXPECT_EQ(rgba.pixels[3], 255);
    // A zero width is refused, and the 36 bytes of the previous read must not stay behind.
    EXPECT_FALSE(read_pixels_to_image(rgba, 0, 0, 0, 3));
    EXPECT_TRUE(rgba.pixels.empty());
}

}  // namespace

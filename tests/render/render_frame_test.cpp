// Whole frames of a test scene against stored reference pictures.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "core/configuration.h"
#include "app/frame_composition.h"
#include "core/screen_geometry.h"
#include "render_harness.h"
#include "render_scene.h"

namespace {

class render_frame_test : public ::testing::Test {
  protected:
    void SetUp() override {
        // Opens at the default 320 x 240, which puts the middle of the picture at the pixel (160,
        // 120) that the tests read.
        if (!harness.open()) GTEST_SKIP() << harness.error;
        harness.prepare();
        set_test_view();
        // Installs the hook that draws the coloured squares and the blue sky; stop_hook in
        // TearDown takes it out, so later tests in the same program are not drawn with it.
        use_test_scene();
    }
    void TearDown() override {
        stop_hook();
        settings.stereo_mode = 0;
    }
    render_harness harness;
};

struct box {
    // Inside out until a pixel is found: x1 stays -1 when nothing is white.
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
};

// The bounds of the pixels that are (near) white.
box white_bounds(const image_buffer& image) {
    box b;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const rgb_pixel p = pixel_at(image, x, y);
            // All three channels must be high, so the red, green and yellow squares and the blue
            // sky are left out and only the white square counts.
            if (p.r > 240 && p.g > 240 && p.b > 240) {
                b.x0 = std::min(b.x0, x);
                b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x);
                b.y1 = std::max(b.y1, y);
            }
        }
    return b;
}

}  // namespace

TEST_F(render_frame_test, mono_frame_matches_its_reference) {
    const image_buffer frame = harness.render();
    EXPECT_EQ(compare_with_reference("mono", frame), "");
    const rgb_pixel centre = pixel_at(frame, 160, 120);
    EXPECT_EQ(centre.r, 255);
    EXPECT_EQ(centre.b, 255);
    const rgb_pixel corner = pixel_at(frame, 2, 2);
    EXPECT_EQ(corner.r, 0);
    // The sky is drawn with blue 0.25, and 0.25 x 255 = 63.75 is stored as 64.
    EXPECT_EQ(corner.b, 64);  // the far layer's sky
}

TEST_F(render_frame_test, colour_anaglyph_splits_red_from_green_and_blue) {
    settings.stereo_mode = 2;
    const image_buffer frame = harness.render();
    EXPECT_EQ(compare_with_reference("colour_anaglyph", frame), "");
    // White shows in both eyes; the sky (blue only) only in the right one.
    const rgb_pixel centre = pixel_at(frame, 160, 120);
    EXPECT_EQ(centre.r, 255);
    EXPECT_EQ(centre.g, 255);
    EXPECT_EQ(centre.b, 255);
    const rgb_pixel corner = pixel_at(frame, 2, 2);
    EXPECT_EQ(corner.r, 0);
    EXPECT_EQ(corner.b, 64);
    // The eyes see the near squares apart: the pair is wider than one square.
    const box white = white_bounds(frame);
    // The comma sets mono mode before the same scene is drawn again. In the anaglyph a pixel is
    // white only where both eyes' white squares overlap, so that area must be narrower than the
    // mono square: with a square 60 pixels wide and the eyes 10 pixels apart, 50 stay white.
    const image_buffer mono = (settings.stereo_mode = 0, harness.render());
    const box single = white_bounds(mono);
    EXPECT_LT(white.x1 - white.x0, single.x1 - single.x0);
}

TEST_F(render_frame_test, grey_anaglyph_puts_left_luminance_in_red_and_right_in_green_blue) {
    settings.stereo_mode = 1;
    const image_buffer frame = harness.render();
    EXPECT_EQ(compare_with_reference("grey_anaglyph", frame), "");
    const rgb_pixel centre = pixel_at(frame, 160, 120);
    EXPECT_EQ(centre.r, 255);
    EXPECT_EQ(centre.g, 255);
    EXPECT_EQ(centre.b, 255);
    // The sky's luminance is (114 x 64) / 1000 in every channel.
    const rgb_pixel corner = pixel_at(frame, 2, 2);
    // 114 x 64 = 7296, and the whole-number division by 1000 drops the rest, leaving 7.
    EXPECT_EQ(corner.r, 7);
    EXPECT_EQ(corner.g, 7);
    EXPECT_EQ(corner.b, 7);
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const rgb_pixel p = pixel_at(frame, x, y);
            // Green and blue both carry the right eye's luminance, so they agree at every pixel.
            // ASSERT stops at the first difference instead of reporting up to 76800.
            ASSERT_EQ(p.g, p.b) << x << "," << y;
        }
}

TEST_F(render_frame_test, grey_anaglyph_with_margins_reads_and_writes_the_viewport) {
    // A display machine's viewport inside margins, off centre.
    glViewport(40, 8, 260, 224);
    // The viewport set above replaces the full one from prepare and stays for this render; its
    // centre is 40 + 260 / 2 = 170 across and 8 + 224 / 2 = 120 up.
    settings.stereo_mode = 1;
    const image_buffer frame = harness.render();
    EXPECT_EQ(compare_with_reference("grey_anaglyph_margins", frame), "");
    const box white = white_bounds(frame);
    // With no white pixel the box is still inside out and the centre checks below would mean
    // nothing.
    ASSERT_GE(white.x1, 0);
    // The picture sits about the viewport's centre (170, 120), where it was drawn.
    EXPECT_NEAR((white.x0 + white.x1) / 2.0, 170, 1.0);
    EXPECT_NEAR((white.y0 + white.y1) / 2.0, 120, 1.0);
    // Nothing of the scene lands in the margins.
    for (int y = 0; y < frame.height; ++y) {
        // Column 20 lies in the left margin, which covers columns 0 to 39.
        const rgb_pixel left = pixel_at(frame, 20, y);
        EXPECT_EQ(left.r + left.g + left.b, 0) << y;
    }
}

TEST_F(render_frame_test, stereo_frames_leave_the_eye_setup_as_it_was) {
    // Starts from an eye that is set up on purpose, so that the values to be kept are known before
    // the stereo passes move the eyes.
    set_eye('R', 6.4f);
    const eye_setup before = save_eye_setup();
    for (int mode : {1, 2}) {
        settings.stereo_mode = mode;
        harness.render();
        const eye_setup after = save_eye_setup();
        EXPECT_DOUBLE_EQ(after.translation.x, before.translation.x) << mode;
        EXPECT_FLOAT_EQ(after.separation, before.separation) << mode;
        EXPECT_FLOAT_EQ(after.offset, before.offset) << mode;
    }
    // Colour writes are whole again for whatever draws next.
    GLboolean mask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    // Only red, green and blue are checked; the alpha mask is left open.
    EXPECT_TRUE(mask[0] && mask[1] && mask[2]);
}

// Needs no GL context, so it runs even where the frame tests are skipped. The weights are 299, 587
// and 114 in 1000, cut to whole numbers: pure green gives 149.685, so 149. The three single
// colours add up to 254, while white is summed before the division and gives 255.
TEST(luminance, weights_of_the_grey_anaglyph) {
    struct row {
        std::uint8_t rgb[3];
        int want;
    };
    const row rows[] = {{{255, 255, 255}, 255},
                        {{255, 0, 0}, 76},
                        {{0, 255, 0}, 149},
                        {{0, 0, 255}, 29},
                        {{0, 0, 0}, 0}};
    for (const row& r : rows) EXPECT_EQ(luminance(r.rgb), r.want);
}

TEST_F(render_frame_test, right_eye_only_keeps_other_eyes_black) {
    settings.right_eye_only = true;
    struct row {
        char eye;
        bool drawn;
    };
    for (const row r : {row{'C', false}, row{'L', false}, row{'R', true}}) {
        // The last row leaves 'R' in config; set_test_view replaces the whole config before the
        // next test of this fixture.
        config.eye_clr = r.eye;
        const image_buffer frame = harness.render();
        const rgb_pixel centre = pixel_at(frame, 160, 120);
        EXPECT_EQ(centre.r == 255, r.drawn) << r.eye;
    }
    settings.right_eye_only = false;
}

TEST_F(render_frame_test, global_fade_darkens_the_frame) {
    settings.global_fade = 0.5f;
    const image_buffer frame = harness.render();
    settings.global_fade = 1.0f;
    const rgb_pixel centre = pixel_at(frame, 160, 120);
    // White at half fade is 0.5 x 255 = 127.5; the margin of 2 allows for rounding.
    EXPECT_NEAR(centre.r, 128, 2);
}

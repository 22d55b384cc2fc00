// The caption overlay drawn alone: the selected presentation program's caption in grey at the
// bottom of the view.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "app/frame_composition.h"
#include "core/configuration.h"
#include "core/display_settings.h"
#include "foundation/outline_font.h"
#include "render_harness.h"
#include "render_scene.h"

namespace {

// Renders whole frames with a hook that answers false for draw_subtitle alone, which leaves the
// caption as the only thing drawn, then measures the lit pixels. The hook and the settings are
// global, so TearDown resets them for the tests that follow.
bool only_caption(const char* name, const view_state*) {
    return std::string(name) != "draw_subtitle";
}

class caption_overlay_render : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!harness.open(240, 160)) GTEST_SKIP() << harness.error;
        harness.prepare();
        set_test_view();
        settings.date_shown = false;
        settings.subtitles_shown = true;
        frame_hook = only_caption;
    }
    void TearDown() override {
        stop_hook();
        settings.subtitles_shown = false;
        settings.date_shown = true;
        settings.presentation_program = 0;
        config = configuration();
    }
    render_harness harness;
};

TEST_F(caption_overlay_render, the_programs_caption_stands_grey_at_the_bottom) {
    config.ui_language = 2;
    image_buffer shots[2];
    for (int i = 0; i < 2; ++i) {
        settings.presentation_program = i == 0 ? 3 : 6;
        shots[i] = harness.render();
        int lit = 0, x_sum = 0, highest = -1;
        for (int y = 0; y < shots[i].height; ++y)
            for (int x = 0; x < shots[i].width; ++x) {
                const rgb_pixel p = pixel_at(shots[i], x, y);
                // Leaves out the background and the faintest edge pixels, which would blur the
                // measured extent.
                if (p.r < 40) continue;
                ++lit;
                x_sum += x;
                highest = std::max(highest, y);
                // The limit is 0.7 * 255 + 2 = 180.5, so a red value of 180 passes and 181 fails.
                EXPECT_LE(p.r, 0.7 * 255 + 2) << "brighter than the caption's grey";
            }
        // Must be fatal: the next check divides by lit.
        ASSERT_GT(lit, 20) << "no caption for program " << settings.presentation_program;
        // The view is 240 wide, so the mean x has to fall between 100 and 140.
        EXPECT_NEAR(double(x_sum) / lit, 120, 20) << "not centred";
        EXPECT_LT(highest, 160 / 3) << "not at the bottom (y counts from the bottom)";
    }
    EXPECT_NE(shots[0].pixels, shots[1].pixels) << "the caption does not follow the program";
}

}  // namespace

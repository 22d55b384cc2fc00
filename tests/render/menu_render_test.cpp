// The in-scene menu drawn by the frame: the top menu's cursor band where the menu hangs, nothing
// while it is hidden or has not yet faded in, and the GL state left without error.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "core/configuration.h"
#include "app/control_commands.h"
#include "app/control_tick.h"
#include "core/display_settings.h"
#include "app/replicated_settings.h"
#include "presentation/menu_tree.h"
#include "render_harness.h"
#include "render_scene.h"

namespace {

class menu_render_test : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!harness.open()) GTEST_SKIP() << harness.error;
        harness.prepare();
        set_test_view();
        use_test_scene();
        build_menu_tree();
        open_main_menu();
        settings.menu_fade.store(1);
    }
    void TearDown() override {
        stop_hook();
        close_menu();
        config.menu = menu_style();
        settings.menu_fade.store(0);
    }
    render_harness harness;
};

struct band {
    int pixels = 0, x0 = 1 << 30, y_top = -1;  // y counted from the bottom
};

// The bright blue of the cursor band ([Menu] HlColor1 and HlColor2).
band find_band(const image_buffer& image) {
    band b;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const rgb_pixel p = pixel_at(image, x, y);
            if (p.b > 140 && p.b > p.r + 60 && p.b > p.g + 30) {
                ++b.pixels;
                b.x0 = std::min(b.x0, x);
                b.y_top = std::max(b.y_top, y);
            }
        }
    return b;
}

TEST_F(menu_render_test, the_open_menu_is_drawn_at_the_upper_left) {
    const image_buffer frame = harness.render();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const band b = find_band(frame);
    EXPECT_GT(b.pixels, 200);
    EXPECT_LT(b.x0, frame.width / 3);
    EXPECT_GT(b.y_top, frame.height / 2);
}

TEST_F(menu_render_test, a_deeper_menu_hangs_to_the_right_of_the_one_below) {
    const band main = find_band(harness.render());
    for (int row : {1, 0, 4}) {  // Display Settings, Planets, Atmosphere
        set_menu_cursor(row);
        run_menu_item();
    }
    settings.menu_fade.store(1);
    ASSERT_EQ(menu_stack_depth(), 4);
    const band deep = find_band(harness.render());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_GT(deep.pixels, 200);
    EXPECT_GT(deep.x0, main.x0 + 10);
}

TEST_F(menu_render_test, nothing_is_drawn_while_hidden_or_before_the_fade) {
    config.menu.visible = false;
    EXPECT_EQ(find_band(harness.render()).pixels, 0);
    config.menu.visible = true;
    settings.menu_fade.store(0);
    EXPECT_EQ(find_band(harness.render()).pixels, 0);
    // Closed: nothing either.
    settings.menu_fade.store(1);
    close_menu();
    EXPECT_EQ(find_band(harness.render()).pixels, 0);
}

}  // namespace

/*
 * Exercises the time and zoom buttons drawn over the window: their layout, hover, press, release
 * and colour. The four buttons are globals whose rectangles and states outlive a test. A test that
 * checks states therefore lays them out for a 100x100 window and then calls reset_states. Hover
 * and press compare a point with those rectangles and change the state, which in turn decides
 * whether a pair is shown.
 */
#include "app/screen_buttons.h"

#include <gtest/gtest.h>

namespace {

void reset_states() {
    // The casts to the base pointer give the braced list a single element type, which the
    // range-for needs to deduce it.
    for (clv_screen_button* b : {static_cast<clv_screen_button*>(&time_minus_button),
                                 static_cast<clv_screen_button*>(&time_plus_button),
                                 static_cast<clv_screen_button*>(&zoom_minus_button),
                                 static_cast<clv_screen_button*>(&zoom_plus_button)})
        b->state = button_idle;
}

}  // namespace

TEST(screen_buttons, layout_of_a_100_pixel_window) {
    layout_screen_buttons(100, 100);
    struct row {
        const clv_screen_button* button;
        int left, top, right, bottom;
    };
    // Buttons are 24 pixels square and sit against the right edge: 100 - 24 = 76 and 76 - 24 = 52.
    // The time pair lies side by side at the top, the zoom pair is stacked at the bottom.
    const row rows[] = {
        {&time_minus_button, 52, 0, 76, 24},
        {&time_plus_button, 76, 0, 100, 24},
        {&zoom_minus_button, 76, 52, 100, 76},
        {&zoom_plus_button, 76, 76, 100, 100},
    };
    for (const row& r : rows) {
        EXPECT_EQ(r.button->left, r.left);
        EXPECT_EQ(r.button->top, r.top);
        EXPECT_EQ(r.button->right, r.right);
        EXPECT_EQ(r.button->bottom, r.bottom);
    }
}

TEST(screen_buttons, zero_size_keeps_the_layout) {
    layout_screen_buttons(100, 100);
    // A zero in either dimension is ignored, so the edges below still belong to the 100 pixel
    // window and not to 300.
    layout_screen_buttons(0, 300);
    layout_screen_buttons(300, 0);
    EXPECT_EQ(zoom_plus_button.right, 100);
    EXPECT_EQ(time_minus_button.left, 52);
}

TEST(screen_buttons, hover_reports_changes_only) {
    layout_screen_buttons(100, 100);
    reset_states();
    EXPECT_TRUE(hover_screen_button(60, 10, time_minus_button));
    EXPECT_EQ(time_minus_button.state, button_hover);
    EXPECT_FALSE(hover_screen_button(61, 11, time_minus_button));
    // Edges are inclusive.
    EXPECT_FALSE(hover_screen_button(76, 24, time_minus_button));
    // x = 77 is one pixel past the right edge at 76, so the button goes idle, and that change is
    // reported.
    EXPECT_TRUE(hover_screen_button(77, 10, time_minus_button));
    EXPECT_EQ(time_minus_button.state, button_idle);
    EXPECT_TRUE(screen_button_pair_shown(time_minus_button, time_plus_button) == false);
    hover_screen_button(90, 90, zoom_plus_button);
    // One hovered button is enough to show both of its pair.
    EXPECT_TRUE(screen_button_pair_shown(zoom_minus_button, zoom_plus_button));
}

TEST(screen_buttons, press_and_release_a_pair) {
    layout_screen_buttons(100, 100);
    reset_states();
    EXPECT_TRUE(press_screen_button_pair(90, 10, time_minus_button, time_plus_button));
    EXPECT_EQ(time_plus_button.state, button_pressed);
    EXPECT_EQ(time_minus_button.state, button_idle);
    // The point (90, 10) lies above the zoom pair, whose top is at 52, so the same press fails
    // there.
    EXPECT_FALSE(press_screen_button_pair(90, 10, zoom_minus_button, zoom_plus_button));
    release_screen_button_pair(time_minus_button, time_plus_button);
    EXPECT_EQ(time_plus_button.state, button_idle);
}

TEST(screen_buttons, stale_hover_is_not_a_press) {
    layout_screen_buttons(100, 100);
    reset_states();
    // The pointer left the window over the zoom pair without a move outside it.
    zoom_minus_button.state = button_hover;
    // A press tests the point again instead of relying on the stored hover, and a miss also clears
    // that hover.
    EXPECT_FALSE(press_screen_button_pair(10, 10, zoom_minus_button, zoom_plus_button));
    EXPECT_EQ(zoom_minus_button.state, button_idle);
}

TEST(screen_buttons, green_level_by_state) {
    clv_screen_button_plus b;
    b.state = button_idle;
    EXPECT_FLOAT_EQ(b.green(), 0.5f);
    b.state = button_hover;
    EXPECT_FLOAT_EQ(b.green(), 0.7f);
    b.state = button_pressed;
    EXPECT_FLOAT_EQ(b.green(), 1.0f);
}

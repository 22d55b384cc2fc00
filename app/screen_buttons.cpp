/*
 * Lays out, tests and draws two pairs of square buttons, each driven by a single state value.
 * Layout sets the rectangles, hover and press write the states from the pointer position, release
 * clears them, and drawing reads both. Until a layout with non-zero sizes has run, each rectangle
 * is the single point 0,0.
 */
#include "app/screen_buttons.h"

#include <GL/gl.h>

#include "app/overlay_2d.h"

clv_screen_button_minus time_minus_button;
clv_screen_button_plus time_plus_button;
clv_screen_button_minus zoom_minus_button;
clv_screen_button_plus zoom_plus_button;

namespace {

void place(clv_screen_button& button, int left, int top) {
    button.left = left;
    button.top = top;
    button.right = left + button.size;
    button.bottom = top + button.size;
}

// Draws with the current colour, so the caller sets it first. Half sizes are measured from the
// centre: with size 24 the minus bar is 14.4 wide and 2.4 high.
void draw_bar(const clv_screen_button& button, float half_width, float half_height) {
    const float cx = (button.left + button.right) * 0.5f;
    const float cy = (button.top + button.bottom) * 0.5f;
    glBegin(GL_QUADS);
    glVertex2f(cx - half_width, cy - half_height);
    glVertex2f(cx + half_width, cy - half_height);
    glVertex2f(cx + half_width, cy + half_height);
    glVertex2f(cx - half_width, cy + half_height);
    glEnd();
}

}  // namespace

float clv_screen_button::green() const {
    // Idle has a level too, because a pair is drawn whole: the button beside a hovered one shows
    // at 0.5.
    return state == button_pressed ? 1.0f : state == button_hover ? 0.7f : 0.5f;
}

void clv_screen_button_minus::draw() const {
    glColor3f(0, green(), 0);
    draw_bar(*this, 0.3f * size, 0.05f * size);
}

void clv_screen_button_plus::draw() const {
    glColor3f(0, green(), 0);
    draw_bar(*this, 0.3f * size, 0.05f * size);
    draw_bar(*this, 0.05f * size, 0.3f * size);
}

void layout_screen_buttons(int a, int b) {
    if (a == 0 || b == 0) return;
    // One size serves all four buttons. A client area of 800 x 600 with size 24 puts the time pair
    // at left 752 and 776, top 0, and the zoom pair at left 776, top 552 and 576.
    const int s = time_minus_button.size;
    place(time_minus_button, a - 2 * s, 0);
    place(time_plus_button, a - s, 0);
    place(zoom_minus_button, a - s, b - 2 * s);
    place(zoom_plus_button, a - s, b - s);
}

bool hover_screen_button(int x, int y, clv_screen_button& button) {
    // Hover replaces a pressed state as well, and this counts as a change.
    const int state = button.contains(x, y) ? button_hover : button_idle;
    const bool changed = state != button.state;
    button.state = state;
    return changed;
}

bool press_screen_button_pair(int x, int y, clv_screen_button& minus, clv_screen_button& plus) {
    minus.state = minus.contains(x, y) ? button_pressed : button_idle;
    plus.state = plus.contains(x, y) ? button_pressed : button_idle;
    return minus.state == button_pressed || plus.state == button_pressed;
}

void release_screen_button_pair(clv_screen_button& minus, clv_screen_button& plus) {
    minus.state = button_idle;
    plus.state = button_idle;
}

bool screen_button_pair_shown(const clv_screen_button& minus, const clv_screen_button& plus) {
    return minus.state != button_idle || plus.state != button_idle;
}

void draw_screen_buttons() {
    begin_overlay_2d();
    if (screen_button_pair_shown(time_minus_button, time_plus_button)) {
        time_minus_button.draw();
        time_plus_button.draw();
    }
    if (screen_button_pair_shown(zoom_minus_button, zoom_plus_button)) {
        zoom_minus_button.draw();
        zoom_plus_button.draw();
    }
    end_overlay_2d();
}

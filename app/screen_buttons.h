#pragma once
// The four on-screen buttons of the standalone window: time minus/plus at the top right, zoom
// minus/plus at the bottom right. A pair is drawn only while one of its buttons is hovered or
// pressed; the control tick steps the date or the zoom while a button is pressed.

enum screen_button_state : int { button_idle = 0, button_pressed = 1, button_hover = 2 };

class clv_screen_button {
  public:
    int state = button_idle;
    int size = 24;
    int left = 0, top = 0, right = 0, bottom = 0;  // client pixels, inclusive

    virtual ~clv_screen_button() = default;
    virtual void draw() const = 0;

    bool contains(int x, int y) const { return left <= x && x <= right && top <= y && y <= bottom; }
    // Green level of the button's bars for its state.
    float green() const;
};

class clv_screen_button_minus : public clv_screen_button {
  public:
    void draw() const override;
};

class clv_screen_button_plus : public clv_screen_button {
  public:
    void draw() const override;
};

extern clv_screen_button_minus time_minus_button;
extern clv_screen_button_plus time_plus_button;
extern clv_screen_button_minus zoom_minus_button;
extern clv_screen_button_plus zoom_plus_button;

// Ignored when either size is 0 (a minimised window keeps its layout).
void layout_screen_buttons(int client_width, int client_height);
// Hover test: state 2 inside, else 0; true when the state changed.
bool hover_screen_button(int x, int y, clv_screen_button& button);
// Each button of the pair gets state 1 when the point is inside, else 0; true when the point
// pressed one of them. (A hover left over from a pointer that slipped out of the window must
// not count as a press, so the result is the new state, not whether a state changed.)
bool press_screen_button_pair(int x, int y, clv_screen_button& minus, clv_screen_button& plus);
void release_screen_button_pair(clv_screen_button& minus, clv_screen_button& plus);
// A pair is drawn while either of its buttons is hovered or pressed.
bool screen_button_pair_shown(const clv_screen_button& minus, const clv_screen_button& plus);
// Needs a current GL context; draws in client pixels through the 2-D overlay.
void draw_screen_buttons();

#pragma once
// Steering the in-scene menu in the control tick: select, back, the cursor and the ring.
#include "app/input_bindings.h"

// The buttons and axis the menu reads (indices of the input tables).
enum menu_control : int {
    menu_button_select = 1,  // CIR, key X
    menu_button_back = 2,    // CRS, key Z
    menu_button_up = 12,     // key U
    menu_button_down = 14,   // key D
    menu_axis_vertical = 1,  // arrow keys Up / Down
    menu_axis_turn = 3,      // keys O / P
};

// The tick's handler while the menu is open: true when it ran an item, went back, moved the
// cursor or turned the ring; sets moving when the cursor moved or the ring turned.
bool menu_tick(const input_tables& controls, bool& moving);

// The next cursor row one step up (-1) or down (+1) in a menu of `rows` rows, wrapping at both
// ends; -1 for an empty menu.
int stepped_menu_cursor(int cursor, int rows, int step);

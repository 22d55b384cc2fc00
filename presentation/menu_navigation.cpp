/*
 * Turns the input of one control tick into changes of the stack of open menus. menu_tick looks at
 * the top menu and does at most one kind of thing, in the order select, back, cursor, ring. The
 * functions above it open the Main Menu, open a child menu, flip a check item or report the row
 * under the cursor, and each refuses quietly when the stack or the row does not allow it.
 */
#include "presentation/menu_navigation.h"

#include "app/control_commands.h"
#include "app/control_tick.h"
#include "core/display_settings.h"
#include "app/replicated_settings.h"
#include "presentation/menu_tree.h"

namespace {

bool newly_pressed(const input_tables& c, int index) {
    const input_button& b = c.buttons[static_cast<std::size_t>(index)];
    // Needs the change as well as the press, so a button held down acts once and not on every
    // tick.
    return b.pressed && b.changed;
}

void start_menu_fade() {
    set_menu_fade(0);
    control.menu_fade_speed = 1.0f / control.menu_fading_duration;
}

}  // namespace

void open_main_menu() {
    if (is_controller()) outgoing.command(7);
    settings.interaction_mode.store(mode_menu);
    clear_menu_stack();
    menu& main = in_scene_menu(menu_main);
    push_menu(&main);
    // build_main_menu leaves the cursor on the last row, so opening has to put it back on the
    // first.
    main.cursor = 0;
    start_menu_fade();
}

bool set_top_menu_cursor(int row) {
    menu* top = top_menu();
    if (!top || row < 0 || row >= top->size()) return false;
    top->cursor = row;
    return true;
}

bool item_under_cursor(menu_item_ref& item) {
    const menu* top = top_menu();
    if (!top) return false;
    const menu_item_base* under = top->item(top->cursor);
    if (!under) return false;
    // Cleared first, so that a row that is no command does not keep the command and argument of an
    // earlier call.
    item = {};
    item.kind = under->kind();
    if (item.kind == item_command) {
        const auto* c = static_cast<const menu_item_command*>(under);
        item.command = c->command;
        item.argument = c->argument;
    }
    return true;
}

void push_child_menu_under_cursor() {
    const menu* top = top_menu();
    if (!top) return;
    const menu_item_base* under = top->item(top->cursor);
    if (!under || under->kind() != item_child) return;
    menu* submenu = static_cast<const menu_item_child*>(under)->submenu;
    if (!submenu) return;
    push_menu(submenu);
    submenu->on_open();
}

void run_check_item_under_cursor() {
    const menu* top = top_menu();
    if (!top) return;
    menu_item_check* c = top->check_item(top->cursor);
    if (!c) return;
    c->checked = !c->checked;
    // Copied first: a program change rebuilds the Main Menu and its items with it.
    const int id = c->setting_id, value = c->value;
    const bool on = c->checked;
    apply_menu_check(id, on, value);
}

int stepped_menu_cursor(int cursor, int rows, int step) {
    if (rows <= 0) return -1;
    int next = cursor + step;
    if (next < 0) next = rows - 1;
    // Also catches a cursor left past the end: with 5 rows, cursor 8 stepped up gives 7 and so
    // lands on row 4, while stepped down it lands on row 0.
    if (next >= rows) next = step < 0 ? rows - 1 : 0;
    return next;
}

bool menu_tick(const input_tables& controls, bool& moving) {
    const menu* top = top_menu();
    // The tick enters this mode only with the Main Menu open; a stack emptied under it leaves.
    if (!top) {
        close_menu();
        return true;
    }
    if (newly_pressed(controls, menu_button_select)) {
        run_menu_item();
        return true;
    }
    if (newly_pressed(controls, menu_button_back)) {
        close_menu_level();
        return true;
    }
    const input_axis& vertical = controls.axes[menu_axis_vertical];
    const bool up =
        (vertical.value < 0 && vertical.changed) || newly_pressed(controls, menu_button_up);
    const bool down =
        (vertical.value > 0 && vertical.changed) || newly_pressed(controls, menu_button_down);
    bool moved = false;
    int cursor = top->cursor;
    // An empty menu has no row to move to.
    if (top->size() > 0) {
        if (up) {
            // The new row is kept in the local cursor, so up and down in the same tick cancel out:
            // row 1 of 3 goes to 0 and back to 1.
            cursor = stepped_menu_cursor(cursor, top->size(), -1);
            set_menu_cursor(cursor);
            moving = moved = true;
        }
        if (down) {
            cursor = stepped_menu_cursor(cursor, top->size(), +1);
            set_menu_cursor(cursor);
            moving = moved = true;
        }
    }
    const input_axis& turn = controls.axes[menu_axis_turn];
    // The + 1 keeps the divisor above zero for a maximum of 0. Unlike the cursor, the ring needs
    // no change of the axis and turns on each tick while it is held: value 500 with maximum 999
    // adds 0.25.
    const float t = static_cast<float>(turn.value) / static_cast<float>(turn.maximum + 1);
    if (t != 0) {
        set_menu_ring_angle(settings.menu_ring_angle.load() + 0.5f * t);
        moving = true;
        return true;
    }
    return moved;
}

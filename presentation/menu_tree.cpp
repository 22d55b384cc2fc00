#include "presentation/menu_tree.h"

// Not built yet: each call does nothing.
void build_menu_tree() {}
void build_main_menu() {}
void open_main_menu() {}
int menu_stack_depth() {
    return 0;
}
bool set_top_menu_cursor(int row) {
    (void)row;
    return false;
}
void pop_menu() {}
void clear_menu_stack() {}
bool item_under_cursor(menu_item_ref& item) {
    (void)item;
    return false;
}
void push_child_menu_under_cursor() {}
void run_check_item_under_cursor() {}

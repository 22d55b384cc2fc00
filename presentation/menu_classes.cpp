/*
 * Fills menus with items, keeps the marks of radio lists consistent and holds the stack of open
 * menus. Menus own their items, and a row is an index into them; a lookup outside the list gives
 * null, which the marking code relies on to pass over rows. The stack only borrows its menus, so a
 * menu must live as long as it is open.
 */
#include "presentation/menu_classes.h"

#include "app/control_tick.h"
#include "core/display_settings.h"
#include "foundation/text_encoding.h"

namespace {

std::vector<menu*> open_menus;

}  // namespace

std::string menu_text(std::string_view text) {
    // Cut before the character that would pass the limit.
    std::size_t end = 0;
    while (end < text.size()) {
        // With 3-byte characters 85 fit exactly; after one leading ASCII byte only 84 do, which
        // gives 253 bytes.
        const std::size_t next = end + utf8_char_length(text, end);
        if (next > menu_text_bytes) break;
        end = next;
    }
    return std::string(text.substr(0, end));
}

menu_item_base* menu::item(int row) const {
    if (row < 0 || row >= size()) return nullptr;
    return items[static_cast<std::size_t>(row)].get();
}

menu_item_check* menu::check_item(int row) const {
    menu_item_base* i = item(row);
    // The kind is tested first because the static_cast itself checks nothing.
    return i && i->kind() == item_check ? static_cast<menu_item_check*>(i) : nullptr;
}

void menu::set_titles(std::string_view ja, std::string_view en) {
    title_ja = menu_text(ja);
    title_en = menu_text(en);
}

void menu::add_submenu(std::string_view ja, std::string_view en, menu* submenu) {
    items.push_back(std::make_unique<menu_item_child>(ja, en, submenu));
}

void menu::add_command(std::string_view ja, std::string_view en, int command, int argument) {
    items.push_back(std::make_unique<menu_item_command>(ja, en, command, argument));
}

void menu::add_check(std::string_view ja, std::string_view en, bool checked, int setting_id,
                     int value) {
    items.push_back(std::make_unique<menu_item_check>(ja, en, checked, setting_id, value));
}

void menu::uncheck_all() {
    for (int row = 0; row < size(); ++row)
        if (menu_item_check* c = check_item(row)) c->checked = false;
}

void menu_option::select(int n) {
    // Remembered as given; on_open later puts the cursor on this row.
    selected = n;
    for (int row = 0; row < size(); ++row)
        if (menu_item_check* c = check_item(row)) c->checked = row == n;
}

// If two rows share a value, the upper one wins.
int menu_option::row_of_value(int v) const {
    for (int row = 0; row < size(); ++row)
        if (const menu_item_check* c = check_item(row); c && c->value == v) return row;
    return -1;
}

void menu_option::select_value(int v) {
    const int row = row_of_value(v);
    if (row < 0)
        uncheck_all();
    else
        select(row);
}

void set_menu_item_check(menu& m, int index, bool checked) {
    if (menu_item_check* c = m.check_item(index)) c->checked = checked;
}

int menu_stack_depth() {
    return static_cast<int>(open_menus.size());
}

menu* top_menu() {
    return open_menus.empty() ? nullptr : open_menus.back();
}

menu* menu_at_level(int level) {
    if (level < 0 || level >= menu_stack_depth()) return nullptr;
    return open_menus[static_cast<std::size_t>(level)];
}

void push_menu(menu* m) {
    // A null menu is not stacked, so top_menu returns null only for an empty stack.
    if (m) open_menus.push_back(m);
}

void pop_menu() {
    if (!open_menus.empty()) open_menus.pop_back();
}

void clear_menu_stack() {
    open_menus.clear();
}

void close_menu() {
    // Emptying the stack alone would leave the interaction mode in force, so both change together
    // here.
    settings.interaction_mode.store(mode_navigate);
    clear_menu_stack();
}

#pragma once
// The in-scene menu's building blocks: three kinds of item, the plain menu and the option menu
// (a radio list), and the stack of the menus open at the moment.
//
// Locking: the menus and the stack are changed by the control tick, the window procedure and a
// display machine's receive loop, and drawn by the frame; all of them hold scene_lock.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Menu titles and item texts keep at most this many bytes, never half a character.
constexpr std::size_t menu_text_bytes = 255;
std::string menu_text(std::string_view text);

enum menu_item_kind : int { item_child = 1, item_command = 2, item_check = 3 };

class menu;

class menu_item_base {
  public:
    menu_item_base(std::string_view ja, std::string_view en)
        : text_ja(menu_text(ja)), text_en(menu_text(en)) {}
    virtual ~menu_item_base() = default;
    virtual int kind() const = 0;
    std::string text_ja, text_en;
};

class menu_item_child : public menu_item_base {
  public:
    menu_item_child(std::string_view ja, std::string_view en, menu* opens)
        : menu_item_base(ja, en), submenu(opens) {}
    int kind() const override { return item_child; }
    menu* submenu;  // one of the global menus; not owned
};

class menu_item_command : public menu_item_base {
  public:
    menu_item_command(std::string_view ja, std::string_view en, int id, int arg)
        : menu_item_base(ja, en), command(id), argument(arg) {}
    int kind() const override { return item_command; }
    int command;   // in-scene command 0..20
    int argument;  // media entry, chart, preset or "go to" row; 0 where none
};

class menu_item_check : public menu_item_base {
  public:
    menu_item_check(std::string_view ja, std::string_view en, bool is_checked, int id, int v)
        : menu_item_base(ja, en), checked(is_checked), setting_id(id), value(v) {}
    int kind() const override { return item_check; }
    bool checked;
    int setting_id;  // check id 0..72
    int value;       // an option entry's value, a spacecraft index; 0 elsewhere
};

class menu {
  public:
    virtual ~menu() = default;
    // Run when the menu is opened from a child item: the cursor goes to the first row.
    virtual void on_open() { cursor = 0; }

    int size() const { return static_cast<int>(items.size()); }
    // The item of a row; nullptr outside the list.
    menu_item_base* item(int row) const;
    menu_item_check* check_item(int row) const;

    void set_titles(std::string_view ja, std::string_view en);
    void add_submenu(std::string_view ja, std::string_view en, menu* submenu);
    void add_command(std::string_view ja, std::string_view en, int command, int argument);
    void add_check(std::string_view ja, std::string_view en, bool checked, int setting_id,
                   int value);
    // Drops every item (the menu is then refilled).
    void clear() { items.clear(); }
    // Clears every check mark; an option menu's selection stays.
    void uncheck_all();

    std::string title_ja, title_en;
    int cursor = 0;
    std::vector<std::unique_ptr<menu_item_base>> items;  // top row first
};

// A radio list of check items with one setting id and different values.
class menu_option : public menu {
  public:
    void on_open() override { cursor = selected; }
    // selected = n; row n checked and every other row cleared (all cleared for an n outside).
    void select(int n);
    // The row whose value is v; -1 when none has it.
    int row_of_value(int v) const;
    // Selects the row of value v; a value without a row clears every mark and keeps the
    // selection.
    void select_value(int v);
    int selected = 0;
};

// Gives the check item of a row its mark; other items and rows outside the list are left alone.
void set_menu_item_check(menu& m, int index, bool checked);

// The menus open now: the Main Menu at the bottom, the menu with the cursor on top. Empty while
// the in-scene menu is closed.
int menu_stack_depth();
menu* top_menu();  // nullptr with an empty stack
menu* menu_at_level(int level);
void push_menu(menu* m);
// Removes the top menu; nothing with an empty stack.
void pop_menu();
void clear_menu_stack();
// Leaves the in-scene menu: free navigation, nothing open.
void close_menu();

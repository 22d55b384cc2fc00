#pragma once
// A machine with the in-scene menu tree built, as start-up builds it, and helpers that steer the
// menu the way the tick does.
#include <string>
#include <vector>

#include "presentation/menu_tree.h"
#include "recording_link.h"

class menu_fixture : public machine_fixture {
  protected:
    void SetUp() override {
        machine_fixture::SetUp();
        menu_lists = default_menu_list_sources();
        clear_menu_stack();
        build_menu_tree();
    }
    void TearDown() override {
        clear_menu_stack();
        menu_lists = default_menu_list_sources();
        settings.presentation_program.store(0);
        build_menu_tree();
        machine_fixture::TearDown();
    }

    // Rebuilds the tree (and the Main Menu) for a program without the program's reset.
    static void build_for_program(int program) {
        settings.presentation_program.store(program);
        build_menu_tree();
    }

    static std::vector<std::string> english_rows(const menu& m) {
        std::vector<std::string> rows;
        for (const auto& item : m.items) rows.push_back(item->text_en);
        return rows;
    }

    // The row with this English text; -1 when there is none.
    static int row_named(const menu& m, const std::string& english) {
        for (int row = 0; row < m.size(); ++row)
            if (m.item(row)->text_en == english) return row;
        return -1;
    }

    // Opens the Main Menu and walks down the rows named, selecting each: the menus open as the
    // tick opens them.
    static void open_path(std::initializer_list<const char*> rows) {
        open_main_menu();
        for (const char* name : rows) {
            const int row = row_named(*top_menu(), name);
            ASSERT_GE(row, 0) << name;
            set_menu_cursor(row);
            run_menu_item();
        }
    }
};

#pragma once
// The markup language of captions, credit rolls, notices and surface labels: UTF-8 text with
// backslash commands (\Size[2], \Color[1,0,0], \Kintou, ...), the shortcuts '&', '_' and '^',
// groups {...}, ruby readings {base|reading}, '%' comments and blank lines as line breaks.
// A source is parsed once into a text_object and drawn any number of times (markup_layout.h).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class markup_token_kind : std::uint8_t {
    command = 1,
    run = 2,
    group_open = 3,
    group_close = 4,
    line_break = 5,
    ruby_separator = 6,
};

struct markup_token {
    markup_token_kind kind = markup_token_kind::run;
    std::int32_t index = 0;  // into the commands or the runs; unused by the other kinds
};

struct markup_command {
    std::int32_t command = -1;  // row of markup_commands, -1 for none
    std::vector<std::int32_t> integers;
    std::vector<float> numbers;
};

// Command types; a command's meaning is its type, its identity its row in the table.
enum markup_command_type : std::int32_t {
    markup_left = 1,
    markup_center = 2,
    markup_right = 3,
    markup_kintou = 4,
    markup_color = 5,
    markup_size = 6,
    markup_rsize = 7,
    markup_table = 8,
    markup_delimiter = 9,
    markup_hspace = 10,
    markup_vspace = 11,
    markup_subscript = 12,
    markup_superscript = 13,
    markup_cdot = 14,
    markup_copyright = 15,
};

struct markup_command_info {
    std::int32_t type = 0;
    std::int32_t argument_kind = 0;  // 0 none, 1 integers, 2 numbers
    const char* name = "";
};

extern const std::array<markup_command_info, 15> markup_commands;

// Type of the command in a row; 0 for a row outside the table.
std::int32_t markup_command_type_of(std::int32_t row);

struct layout_extent {
    float width = 0.0f;
    float height = 0.0f;  // above the baseline
    float depth = 0.0f;   // below the baseline, <= 0
};

struct layout_state {
    float left = 0.0f;   // where a line break returns the pen
    float right = 0.0f;  // the largest pen x reached in this box
    layout_extent box;
    layout_extent line;
    float size = 1.0f;
    std::array<float, 4> colour{1.0f, 1.0f, 1.0f, 1.0f};
    float spacing = 0.0f;        // between the items of a spread line
    std::uint8_t alignment = 0;  // 0 left, 1 centre, 2 right, 3 spread
    std::vector<float> tabs;     // right edges of the table columns
    std::int32_t tab_index = 0;
    std::int32_t line_items = 0;  // items drawn on this line, so spacing falls between them
    float baseline_y = 0.0f;      // where this box's first line stands
};

struct text_object {
    std::int32_t group_depth = 0;
    std::vector<markup_token> tokens;
    std::vector<markup_command> commands;
    std::vector<std::string> runs;
    std::size_t parse_end = 0;  // byte offset at which parsing stopped

    std::vector<layout_state> saved_states;
    layout_state state;
    float pen_x = 0.0f;
    float pen_y = 0.0f;
    float pending_drop = 0.0f;  // set at line breaks and readings; a group closes on baseline_y
    float measuring_size = 1.0f;
};

// Groups deeper than this fail the parse rather than exhaust the stack.
constexpr std::int32_t max_markup_group_depth = 64;

text_object make_text_object(std::string_view source);
text_object init_empty_text_object();
void clear_text_object(text_object& object);
// Parses from source[cursor] (up to the end or a NUL), appending to the object and advancing
// the cursor; false on a malformed text, with everything before the fault kept.
bool parse_markup(text_object& object, std::string_view source, std::size_t& cursor);
void reset_markup_command(markup_command& command);

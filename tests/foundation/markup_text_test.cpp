/*
 * Checks how markup text becomes tokens. Most cases go through a table: the text is parsed, the
 * tokens are flattened by describe into one readable line, and that line, the success flag and the
 * final cursor are checked. Separate tests cover what a line cannot show: where the cursor stops
 * on an error, independence from the locale, the nesting limit, reuse of an object and the rows
 * that commands select. Malformed text is expected to return false and still keep the tokens
 * before the fault.
 */
#include "foundation/markup_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <ostream>
#include <string>

namespace {

// Tokens as one line: runs quoted, commands by name with their numbers, { } | and BR.
std::string describe(const text_object& object) {
    std::string out;
    for (const auto& token : object.tokens) {
        if (!out.empty()) out += ' ';
        switch (token.kind) {
            case markup_token_kind::run:
                // A token holds only an index into runs or commands; at() throws on a bad one,
                // which fails the test instead of reading stray memory.
                out += "'" + object.runs.at(static_cast<std::size_t>(token.index)) + "'";
                break;
            case markup_token_kind::command: {
                const auto& c = object.commands.at(static_cast<std::size_t>(token.index));
                // The name comes from the command table and not from the source, so \color prints
                // as Color and & as Delimiter.
                out += markup_commands.at(static_cast<std::size_t>(c.command)).name;
                if (!c.numbers.empty()) {
                    out += '[';
                    for (std::size_t i = 0; i < c.numbers.size(); ++i) {
                        char number[32];
                        // The g format drops trailing zeros, so 2.5e1 prints as 25. It follows the
                        // process locale, so the expected texts need a decimal point to be in
                        // force.
                        std::snprintf(number, sizeof number, "%s%g", i ? "," : "",
                                      static_cast<double>(c.numbers[i]));
                        out += number;
                    }
                    out += ']';
                }
                break;
            }
            case markup_token_kind::group_open:
                out += '{';
                break;
            case markup_token_kind::group_close:
                out += '}';
                break;
            case markup_token_kind::line_break:
                out += "BR";
                break;
            case markup_token_kind::ruby_separator:
                out += '|';
                break;
        }
    }
    return out;
}

// The tokens are compared for failing texts too, so a case with ok false also fixes what must
// survive the error.
struct parse_case {
    const char* source;
    const char* tokens;
    bool ok;
};

void PrintTo(const parse_case& c, std::ostream* out) {
    *out << c.source;
}

class markup_parse : public testing::TestWithParam<parse_case> {};

TEST_P(markup_parse, gives_tokens) {
    const parse_case& c = GetParam();
    text_object object;
    std::size_t cursor = 0;
    const std::string source = c.source;
    EXPECT_EQ(parse_markup(object, source, cursor), c.ok) << source;
    EXPECT_EQ(describe(object), c.tokens) << source;
    // Holds on failure as well: the cursor may stop early but never beyond the text.
    EXPECT_LE(cursor, source.size());
}

// A blank after a bare command such as Cdot is swallowed, but one after an argument list stays, as
// it does after Size without a list. Empty list entries are dropped, not read as 0, so [,1] gives
// one number. A single line feed joins lines without a space, two or more make one break, and a
// comment takes its line feed with it. In a ruby group the bar itself adds Kintou and Rsize[0.5]
// before the reading. A command with a bad list leaves no token.
INSTANTIATE_TEST_SUITE_P(
    cases, markup_parse,
    testing::Values(
        // Commands, their arguments and the blank after them.
        parse_case{"A\\Size[2] B", "'A' Size[2] ' B'", true},
        parse_case{"A\\Cdot B", "'A' Cdot 'B'", true},
        parse_case{"\\color[1,0,0]red", "Color[1,0,0] 'red'", true},
        parse_case{"\\LEFT\\center\\Right\\kintou x", "Left Center Right Kintou 'x'", true},
        parse_case{"\\Rsize[0.5]\\Hspace[1.5]\\Vspace[-2]", "Rsize[0.5] Hspace[1.5] Vspace[-2]",
                   true},
        parse_case{"\\Table[3, 4 ,5]", "Table[3,4,5]", true},
        parse_case{"\\Color[,1]", "Color[1]", true}, parse_case{"\\Size[+2.5e1]", "Size[25]", true},
        parse_case{"\\Size x", "Size ' x'", true},  // no list: the blank stays
        parse_case{"\\c 2026 \\C", "Copyright '2026 ' Copyright", true},
        parse_case{"x_2", "'x' Subscript '2'", true},
        parse_case{"m^2 a&b", "'m' Superscript '2 a' Delimiter 'b'", true},
        parse_case{"a& b", "'a' Delimiter 'b'", true},
        // Groups and ruby readings.
        parse_case{"{漢字|かんじ}", "{ '漢字' | Kintou Rsize[0.5] 'かんじ' }", true},
        parse_case{"a{b{c}d}e", "'a' { 'b' { 'c' } 'd' } 'e'", true}, parse_case{"{}", "{ }", true},
        // Line feeds, line breaks and comments.
        parse_case{"line one\nline two", "'line oneline two'", true},
        parse_case{"line one\n\nline two", "'line one' BR 'line two'", true},
        parse_case{"a\n\n\n\nb", "'a' BR 'b'", true}, parse_case{"a\\\\b", "'a' BR 'b'", true},
        parse_case{"50% off\nmore", "'50more'", true}, parse_case{"% only a comment", "", true},
        parse_case{"星座\\Size[2]星", "'星座' Size[2] '星'", true},
        // Malformed texts keep what came before the fault.
        parse_case{"ok \\Nosuch text", "'ok '", false}, parse_case{"x}y", "'x'", false},
        parse_case{"{abc", "{ 'abc'", false}, parse_case{"a\\Size[2", "'a'", false},
        parse_case{"a\\Size[two]b", "'a'", false}, parse_case{"a\\Size[1e99]", "'a'", false},
        parse_case{"a\\", "'a'", false},    // the backslash must not step past the end
        parse_case{"a\\星", "'a'", false},  // a multi-byte name is one unknown name
        parse_case{"a\\&", "'a'", false}));

TEST(markup_parse, backslash_before_the_end_stops_on_it) {
    // The view ends at the backslash although more bytes follow in memory.
    const std::string buffer = "ab\\Size[2]";
    // Three bytes cover a, b and the backslash. A parser that ignored the view's length would find
    // Size[2] behind them and succeed.
    const std::string_view source(buffer.data(), 3);
    text_object object;
    std::size_t cursor = 0;
    EXPECT_FALSE(parse_markup(object, source, cursor));
    // The cursor rests on the backslash at offset 2, so it marks where the fault begins.
    EXPECT_EQ(cursor, 2u);
    EXPECT_EQ(object.commands.size(), 0u);
}

TEST(markup_parse, numbers_ignore_the_process_locale) {
    // A locale with a decimal comma must not change how "0.5" reads.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the string it returned.
    const std::string saved = previous ? previous : "C";
    const bool switched =
        std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
    const text_object object = make_text_object("\\Rsize[0.5]");
    // Restored before the assertions: a failing ASSERT leaves the function at once, and later
    // tests would inherit the comma.
    std::setlocale(LC_NUMERIC, saved.c_str());
    ASSERT_EQ(object.commands.size(), 1u);
    ASSERT_EQ(object.commands[0].numbers.size(), 1u);
    EXPECT_FLOAT_EQ(object.commands[0].numbers[0], 0.5f);
    // Without such a locale the test can still pass, but it then says nothing about commas, so the
    // log records it.
    if (!switched) GTEST_LOG_(INFO) << "no decimal-comma locale installed; ran in C";
}

TEST(markup_parse, deep_nesting_fails_instead_of_overflowing) {
    const std::string source = std::string(100000, '{') + "x" + std::string(100000, '}');
    const text_object object = make_text_object(source);
    EXPECT_LT(object.parse_end, source.size());
    // One token per accepted brace keeps the list near the depth limit, which shows that parsing
    // stopped there and did not read the remaining braces.
    EXPECT_LE(object.tokens.size(), static_cast<std::size_t>(max_markup_group_depth) + 1);
}

TEST(markup_parse, make_and_clear_reuse_an_object) {
    text_object object = make_text_object("a\\Size[2]b{c}");
    // One byte for a, eight for the command, one for b and three for the group make 13, the whole
    // text.
    EXPECT_EQ(object.parse_end, 13u);
    EXPECT_EQ(object.group_depth, 0);
    clear_text_object(object);
    EXPECT_TRUE(object.tokens.empty() && object.commands.empty() && object.runs.empty());
    std::size_t cursor = 0;
    EXPECT_TRUE(parse_markup(object, "x", cursor));
    EXPECT_EQ(describe(object), "'x'");
    // Parsing x adds no command, so this is normally a fresh one, filled by hand to give the reset
    // something to undo.
    markup_command command = object.commands.empty() ? markup_command{} : object.commands[0];
    command.command = 4;
    command.numbers = {1.0f};
    reset_markup_command(command);
    // Rows count from 0, so -1 stands for no command.
    EXPECT_EQ(command.command, -1);
    EXPECT_TRUE(command.numbers.empty());
}

TEST(markup_parse, every_name_selects_the_first_row_of_its_type) {
    const text_object object = make_text_object("\\Table[1]&_^\\Cdot\\c");
    ASSERT_EQ(object.commands.size(), 6u);
    // These are positions in the command table, in source order, so inserting or moving a row
    // there means updating them.
    const int rows[] = {7, 8, 13, 14, 11, 12};
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(object.commands[i].command, rows[i]);
}

}  // namespace

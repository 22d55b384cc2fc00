/*
 * Turns a UTF-8 source into a flat list of tokens, where command and run tokens point by index
 * into two further lists of the same text_object. parse_markup takes line breaks, readings, group
 * closes and the end itself and hands the rest to parse_item, which calls parse_markup again for a
 * nested group. The whole recursion shares one cursor and the object's group_depth, and a false
 * result passes straight up through it.
 */
#include "foundation/markup_text.h"

#include "foundation/text_encoding.h"

#include <charconv>
#include <cmath>

// A parsed command stores its row here, not its type, and the two do not run in step: Cdot stands
// in row 11 but has type 14.
const std::array<markup_command_info, 15> markup_commands{{
    {markup_left, 0, "Left"},
    {markup_center, 0, "Center"},
    {markup_right, 0, "Right"},
    {markup_kintou, 0, "Kintou"},
    {markup_color, 2, "Color"},
    {markup_size, 2, "Size"},
    {markup_rsize, 2, "Rsize"},
    {markup_table, 2, "Table"},
    {markup_delimiter, 0, "Delimiter"},
    {markup_hspace, 2, "Hspace"},
    {markup_vspace, 2, "Vspace"},
    {markup_cdot, 0, "Cdot"},
    {markup_copyright, 0, "Copyright"},
    {markup_subscript, 0, "Subscript"},
    {markup_superscript, 0, "Superscript"},
}};

std::int32_t markup_command_type_of(std::int32_t row) {
    if (row < 0 || row >= static_cast<std::int32_t>(markup_commands.size())) return 0;
    return markup_commands[static_cast<std::size_t>(row)].type;
}

namespace {

struct backslash_name {
    const char* name;
    std::int32_t type;
};

// Not every row has a backslash name: Delimiter, Subscript and Superscript are written with
// their shortcut characters only, and the copyright sign as \c.
constexpr backslash_name backslash_names[] = {
    {"Left", markup_left},     {"Center", markup_center}, {"Right", markup_right},
    {"Kintou", markup_kintou}, {"Color", markup_color},   {"Size", markup_size},
    {"Rsize", markup_rsize},   {"Hspace", markup_hspace}, {"Vspace", markup_vspace},
    {"Table", markup_table},   {"Cdot", markup_cdot},     {"c", markup_copyright},
};

// Past the end reads as NUL, so the parser can look ahead without a bounds check, and an embedded
// NUL ends the text just as its real end does.
char at(std::string_view s, std::size_t p) {
    return p < s.size() ? s[p] : '\0';
}

bool is_ascii_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    return true;
}

// Case is ignored for ASCII letters, so \size and \SIZE both find Size.
std::int32_t type_of_name(std::string_view name) {
    for (const auto& entry : backslash_names)
        if (same_name(name, entry.name)) return entry.type;
    return 0;
}

// parse_command indexes markup_commands with this result unchecked, so a type that a backslash
// name or shortcut can yield must have a row there.
std::int32_t first_row_of(std::int32_t type) {
    for (std::size_t row = 0; row < markup_commands.size(); ++row)
        if (markup_commands[row].type == type) return static_cast<std::int32_t>(row);
    return -1;
}

bool is_special(char c) {
    switch (c) {
        case '\0':
        case '{':
        case '}':
        case '|':
        case '\\':
        case '&':
        case '_':
        case '^':
        case '%':
        case '\n':
            return true;
        default:
            return false;
    }
}

// Numbers are read the same whatever the process locale says (no comma decimals).
bool parse_number(std::string_view text, float& out) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const auto result = std::from_chars(text.data(), text.data() + text.size(), out);
    // from_chars also reads words such as inf and nan, which isfinite turns away. Characters after
    // the number are not looked at: 2px reads as 2.
    return result.ec == std::errc{} && result.ptr != text.data() && std::isfinite(out);
}

bool parse_integer(std::string_view text, std::int32_t& out) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const auto result = std::from_chars(text.data(), text.data() + text.size(), out);
    return result.ec == std::errc{} && result.ptr != text.data();
}

void append_token(text_object& object, markup_token_kind kind, std::size_t index = 0) {
    object.tokens.push_back({kind, static_cast<std::int32_t>(index)});
}

// On success the command and its token are appended and the cursor stands behind it; on failure
// the cursor is put back and nothing has been appended.
bool parse_command(text_object& object, std::string_view s, std::size_t& p) {
    const std::size_t start = p;
    std::int32_t type = 0;
    const char c = at(s, p);
    if (c == '\\') {
        ++p;
        std::size_t end = p;
        // The underscore counts as part of a name, so \Cdot_2 looks up Cdot_ and fails, while in
        // \Cdot _2 the space ends the name and a subscript follows.
        if (is_ascii_letter(at(s, p)) || at(s, p) == '_') {
            while (is_ascii_letter(at(s, end)) || at(s, end) == '_') ++end;
        } else {
            end = p + utf8_char_length(s, p);  // 0 at the terminator: nothing to step past
            if (at(s, p) == '\0') end = p;
        }
        type = end > p ? type_of_name(s.substr(p, end - p)) : 0;
        if (type == 0) {
            p = start;
            return false;
        }
        p = end;
    } else {
        type = c == '&' ? markup_delimiter : c == '_' ? markup_subscript : markup_superscript;
        ++p;
    }
    markup_command command;
    command.command = first_row_of(type);
    const std::int32_t kind =
        markup_commands[static_cast<std::size_t>(command.command)].argument_kind;
    if (kind != 0 && at(s, p) == '[') {
        ++p;
        std::string argument;
        for (;;) {
            const char a = at(s, p);
            if (a == '\0') {
                p = start;
                return false;
            }
            ++p;
            // Blanks are dropped wherever they stand, even inside a number: [1 0] reads as 10.
            if (a == ' ' || a == '\t') continue;
            if (a != ',' && a != ']') {
                argument += a;
                continue;
            }
            // Empty pieces add nothing: [1,,2] stores two numbers and [] none.
            if (!argument.empty()) {
                bool converted = false;
                if (kind == 1) {
                    std::int32_t value = 0;
                    converted = parse_integer(argument, value);
                    command.integers.push_back(value);
                } else {
                    float value = 0.0f;
                    converted = parse_number(argument, value);
                    command.numbers.push_back(value);
                }
                if (!converted) {
                    p = start;
                    return false;
                }
                argument.clear();
            }
            if (a == ']') break;
        }
    } else if (kind == 0 && at(s, p) == ' ') {
        // One space after a command without arguments ends its name and is swallowed; a second one
        // is text.
        ++p;
    }
    object.commands.push_back(std::move(command));
    append_token(object, markup_token_kind::command, object.commands.size() - 1);
    return true;
}

// Plain text up to the next special character becomes one run. Comments and single newlines
// disappear without splitting it or leaving a space, so ab, a newline and cd give abcd. A stretch
// holding only those adds no token.
void parse_run(text_object& object, std::string_view s, std::size_t& p) {
    std::string run;
    for (;;) {
        const char c = at(s, p);
        if (c == '%') {
            while (p < s.size() && s[p] != '\0' && s[p] != '\n') ++p;
            if (at(s, p) == '\n') ++p;
            continue;
        }
        if (c == '\n') {
            if (at(s, p + 1) == '\n') break;  // a blank line: the caller's line break
            ++p;
            continue;
        }
        if (is_special(c)) break;
        const std::size_t n = utf8_char_length(s, p);
        run.append(s.substr(p, n));
        p += n;
    }
    if (!run.empty()) {
        object.runs.push_back(std::move(run));
        append_token(object, markup_token_kind::run, object.runs.size() - 1);
    }
}

bool parse_item(text_object& object, std::string_view s, std::size_t& p) {
    const char c = at(s, p);
    if (c == '{') {
        // Tested before anything is appended: with the limit at 64 the 65th nested group is
        // refused, which bounds the recursion through parse_markup.
        if (object.group_depth >= max_markup_group_depth) return false;
        append_token(object, markup_token_kind::group_open);
        ++object.group_depth;
        ++p;
        return parse_markup(object, s, p);
    }
    if (c == '\\' || c == '&' || c == '_' || c == '^') return parse_command(object, s, p);
    parse_run(object, s, p);
    return true;
}

}  // namespace

bool parse_markup(text_object& object, std::string_view s, std::size_t& p) {
    for (;;) {
        const char c = at(s, p);
        // This has to come before parse_item, where the second backslash would be looked up as a
        // command name and fail the parse.
        if (c == '\\' && at(s, p + 1) == '\\') {
            append_token(object, markup_token_kind::line_break);
            p += 2;
        } else if (c == '\n' && at(s, p + 1) == '\n') {
            append_token(object, markup_token_kind::line_break);
            while (at(s, p) == '\n') ++p;
        } else if (c == '|') {
            // The reading is spread over its group at half size.
            append_token(object, markup_token_kind::ruby_separator);
            // The added commands are parsed from literals with a cursor of their own, leaving p on
            // the bar. {base|reading} thus becomes group open, run, separator, Kintou, Rsize with
            // 0.5, run, group close.
            std::size_t q = 0;
            parse_command(object, "\\Kintou", q);
            q = 0;
            parse_command(object, "\\Rsize[0.5]", q);
            ++p;
        } else if (c == '}') {
            if (object.group_depth <= 0) return false;
            append_token(object, markup_token_kind::group_close);
            --object.group_depth;
            ++p;
            return true;
        } else if (c == '\0') {
            // Inside a group the depth is still above zero, so a missing closing brace fails the
            // whole parse.
            return object.group_depth == 0;
        } else if (!parse_item(object, s, p)) {
            return false;
        }
    }
}

// The result of the parse is dropped: a malformed text still yields the part before the fault. An
// unclosed group stops at the end of the text and leaves group_depth above zero.
text_object make_text_object(std::string_view source) {
    text_object object;
    std::size_t cursor = 0;
    parse_markup(object, source, cursor);
    object.parse_end = cursor;
    return object;
}

text_object init_empty_text_object() {
    return text_object{};
}

// The lists are emptied together because the tokens hold indices into the other two.
void clear_text_object(text_object& object) {
    object.tokens.clear();
    object.commands.clear();
    object.runs.clear();
}

void reset_markup_command(markup_command& command) {
    command.command = -1;
    command.integers.clear();
    command.numbers.clear();
}

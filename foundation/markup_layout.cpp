/*
 * Measures a token list of text runs, commands and nested groups, then draws it through a
 * text_drawer with each line aligned in a box. Measuring and drawing are separate walks over the
 * same tokens and have to agree on what counts as an item and how wide it is. The whole text is
 * measured first to get the box; while drawing, a line is measured again when it is reached, to
 * find its shift or spacing. Both walks write to the text_object: measuring_size carries the size
 * through measuring, while state, saved_states and the pen follow the drawing.
 */
#include "foundation/markup_layout.h"

#include "foundation/text_encoding.h"

#include <algorithm>

namespace {

const markup_command& command_of(const text_object& object, const markup_token& token) {
    return object.commands[static_cast<std::size_t>(token.index)];
}

// Other kinds give 0 before the index is used, because theirs does not point into commands; a
// run's index, for one, points into runs.
std::int32_t type_of(const text_object& object, const markup_token& token) {
    if (token.kind != markup_token_kind::command) return 0;
    return markup_command_type_of(command_of(object, token).command);
}

// Lets a command leave out trailing numbers: a colour given as three numbers gets an alpha of 1.
float number_or(const markup_command& command, std::size_t i, float fallback) {
    return i < command.numbers.size() ? command.numbers[i] : fallback;
}

// Adds an item's extent to a line: widths add up, heights and depths take the extreme.
void add_extent(layout_extent& line, const layout_extent& item, bool add_width) {
    if (add_width) line.width += item.width;
    line.height = std::max(line.height, item.height);
    // Depth runs downward as a negative number, so the deepest is the smallest: 0 and -0.5 give
    // -0.5.
    line.depth = std::min(line.depth, item.depth);
}

int measure_markup_run(text_object& object, const std::string& run, outline_font& font,
                       layout_extent& extent) {
    float width = 0.0f, height = 0.0f;
    int count = 0;
    // utf8_decode moves pos, so the loop has no step of its own. A code without a glyph adds no
    // width and is not counted, just as draw_markup_run skips it; a mismatch would skew the
    // spacing of spread lines.
    for (std::size_t pos = 0; pos < run.size();) {
        const char32_t code = utf8_decode(run, pos);
        if (const glyph* g = find_glyph(cache_for(font, code), code)) {
            width += g->advance;
            height = std::max(height, g->height);
            ++count;
        }
    }
    // Glyph measures are for size 1 and are scaled once here: advances 0.5 and 0.75 at size 2 give
    // a width of 2.5.
    const float s = object.measuring_size;
    extent = {s * width, s * height, 0.0f};
    return count;
}

// Returns the number of items: 1 for a symbol, 0 for spaces and settings, which therefore get no
// spacing in a spread line. Size commands have no extent but change measuring_size for the tokens
// after them.
int measure_markup_command(text_object& object, const markup_command& command,
                           layout_extent& extent) {
    extent = {};
    float& s = object.measuring_size;
    switch (markup_command_type_of(command.command)) {
        case markup_size:
            if (!command.numbers.empty()) s = command.numbers[0];
            return 0;
        case markup_rsize:
            if (!command.numbers.empty()) s *= command.numbers[0];
            return 0;
        case markup_hspace:
            extent.width = s * number_or(command, 0, 0.0f);
            return 0;
        case markup_vspace:
            extent.depth = -number_or(command, 0, 0.0f);
            return 0;
        case markup_cdot:
        case markup_copyright:
            extent = {s, s, 0.0f};
            return 1;
        default:
            return 0;
    }
}

}  // namespace

// Leaves the cursor on the token that ended the line, so the caller can tell a break, a ruby
// separator and a closing group apart. Returns the count of glyphs, symbols and groups, which
// align_markup_line uses to share out the free room.
int measure_markup_line(text_object& object, std::size_t& cursor, outline_font& font,
                        layout_extent& extent) {
    extent = {};
    bool table_width = false;
    int items = 0;
    while (cursor < object.tokens.size()) {
        const markup_token& token = object.tokens[cursor];
        layout_extent item;
        switch (token.kind) {
            case markup_token_kind::group_close:
            case markup_token_kind::line_break:
            case markup_token_kind::ruby_separator:
                return items;
            case markup_token_kind::command: {
                const markup_command& command = command_of(object, token);
                if (markup_command_type_of(command.command) == markup_table) {
                    // Column widths fix the width of the line: 3 and 4 at size 2 give 14, and
                    // later items no longer add to it, though they still raise height and depth.
                    float sum = 0.0f;
                    for (float w : command.numbers) sum += w;
                    extent.width = std::max(extent.width, sum * object.measuring_size);
                    table_width = true;
                } else {
                    items += measure_markup_command(object, command, item);
                    add_extent(extent, item, !table_width);
                }
                break;
            }
            case markup_token_kind::run:
                items += measure_markup_run(
                    object, object.runs[static_cast<std::size_t>(token.index)], font, item);
                add_extent(extent, item, !table_width);
                break;
            case markup_token_kind::group_open: {
                // A size set inside the group ends with it, as close_group does when drawing. The
                // nested call stops on the closing token, and the increment after the switch steps
                // over it.
                const float saved = object.measuring_size;
                ++cursor;
                measure_markup_block(object, cursor, font, item);
                object.measuring_size = saved;
                items += 1;
                add_extent(extent, item, !table_width);
                break;
            }
        }
        ++cursor;
    }
    return items;
}

// Lines after a break stack downward into depth, others upward into height: two lines of height 1
// with a break between them give height 1 and depth -1. Stops on a closing group without stepping
// over it and returns the number of lines measured.
int measure_markup_block(text_object& object, std::size_t& cursor, outline_font& font,
                         layout_extent& extent) {
    extent = {};
    bool first = true;  // the first line and every ruby reading stack upward
    int lines = 0;
    while (cursor < object.tokens.size()) {
        const markup_token& token = object.tokens[cursor];
        if (token.kind == markup_token_kind::group_close) break;
        if (token.kind == markup_token_kind::line_break) {
            first = false;
            ++cursor;
            continue;
        }
        if (token.kind == markup_token_kind::ruby_separator) {
            first = true;
            ++cursor;
            continue;
        }
        layout_extent line;
        // Always advances the cursor, because the tokens that would end a line at once are handled
        // above; without that the loop would not finish.
        measure_markup_line(object, cursor, font, line);
        ++lines;
        extent.width = std::max(extent.width, line.width);
        const float full = line.height - line.depth;
        if (first)
            extent.height += full;
        else
            extent.depth -= full;
    }
    return lines;
}

layout_extent measure_markup(text_object& object, outline_font& font) {
    layout_extent extent;
    std::size_t cursor = 0;
    // Size commands in an earlier measurement may have left another value here.
    object.measuring_size = 1.0f;
    measure_markup_block(object, cursor, font, extent);
    return extent;
}

namespace {

// Lives for one draw call. Keeps the pen in the coordinates the drawer had at the start and moves
// the drawer's transform along with it.
struct layout_walk {
    text_object& object;
    outline_font& font;
    const text_drawer& d;

    layout_state& state() { return object.state; }

    // Lasting movement goes through here, so the pen and the drawer's transform stay in step.
    // Translations made between push and pop are undone by pop and have to be repeated here
    // afterwards.
    void move(float dx, float dy) {
        if (dx != 0.0f || dy != 0.0f) d.translate(d.context, dx, dy);
        object.pen_x += dx;
        object.pen_y += dy;
    }

    void extend_right() { state().right = std::max(state().right, object.pen_x); }

    // Spread lines put their spacing between items, never before the first of a line, so the
    // last item ends on the box's right edge.
    void space_before_item() {
        if (state().line_items > 0) move(state().spacing, 0.0f);
        ++state().line_items;
    }

    // Expects the index of a line's first token, before any of the line is drawn. An alignment
    // command there applies to this line. Center and Right end with it, while Left and Kintou stay
    // in force once apply_markup_command stores them.
    void align_markup_line(std::size_t cursor) {
        layout_state& st = state();
        std::uint8_t alignment = st.alignment;
        if (cursor < object.tokens.size()) {
            switch (type_of(object, object.tokens[cursor])) {
                case markup_left:
                    alignment = 0;
                    break;
                case markup_center:
                    alignment = 1;
                    break;
                case markup_right:
                    alignment = 2;
                    break;
                case markup_kintou:
                    alignment = 3;
                    break;
                default:
                    break;
            }
        }
        // The line is measured from the size in force at this point of the drawing.
        object.measuring_size = st.size;
        const int items = measure_markup_line(object, cursor, font, st.line);
        st.spacing = 0.0f;
        st.line_items = 0;
        // Line widths already include the size, so the free room is used as it is.
        const float room = st.box.width - st.line.width;
        // With a box of 10 and a line of 6, centring shifts by 2 and right alignment by 4, and a
        // spread line of 5 items gets 1 between neighbours. Room may be negative: a right-aligned
        // line of 12 starts 2 to the left.
        float shift = 0.0f;
        if (alignment == 1)
            shift = room * 0.5f;
        else if (alignment == 2)
            shift = room;
        else if (alignment == 3) {
            // A single item has no gap to widen and would divide by zero, so the room becomes a
            // shift.
            if (items > 1)
                st.spacing = room / static_cast<float>(items - 1);
            else
                shift = room;
        }
        if (shift != 0.0f) {
            move(shift, 0.0f);
            extend_right();
        }
    }

    void draw_markup_run(const std::string& run) {
        layout_state& st = state();
        const float size = st.size;
        float total = 0.0f;
        d.push(d.context);
        d.scale(d.context, size, size);
        for (std::size_t pos = 0; pos < run.size();) {
            const char32_t code = utf8_decode(run, pos);
            glyph_cache& cache = cache_for(font, code);
            const glyph* g = find_glyph(cache, code);
            if (!g) continue;
            if (st.line_items > 0 && st.spacing != 0.0f) {
                // The scale is in force here, so the spacing is divided by it: 3 at size 2 is a
                // translation of 1.5, which is 3 outside. Size 0 would divide by zero.
                if (size != 0.0f) d.translate(d.context, st.spacing / size, 0.0f);
                total += st.spacing;
            }
            ++st.line_items;
            d.draw_glyph(d.context, cache, code, *g);
            total += size * g->advance;
        }
        d.pop(d.context);
        // The pen goes exactly where the glyphs went.
        move(total, 0.0f);
        extend_right();
    }

    void draw_markup_symbol(std::int32_t type) {
        // Comes before push, since pop would undo the translation while the pen kept it.
        space_before_item();
        const float size = state().size;
        d.push(d.context);
        d.scale(d.context, size, size);
        if (type == markup_cdot) {
            d.draw_disc(d.context, 0.5f, 0.3f, 0.1f, 12);
        } else {
            d.draw_ring(d.context, 0.5f, 0.3f, 0.35f, 0.45f, 12);
            if (const glyph* c = find_glyph(font.single_byte, U'c')) {
                // Centres the letter in a cell one unit wide: an advance of 0.6 leaves 0.2 on
                // either side.
                d.translate(d.context, (1.0f - c->advance) / 2.0f, 0.1f);
                d.draw_glyph(d.context, font.single_byte, U'c', *c);
            }
        }
        d.pop(d.context);
        move(size, 0.0f);
        extend_right();
    }

    void apply_markup_command(const markup_command& command) {
        layout_state& st = state();
        const float s = st.size;
        switch (markup_command_type_of(command.command)) {
            case markup_left:
                st.alignment = 0;
                break;
            case markup_kintou:
                st.alignment = 3;
                break;
            case markup_color:
                st.colour = {number_or(command, 0, 0.0f), number_or(command, 1, 0.0f),
                             number_or(command, 2, 0.0f), number_or(command, 3, 1.0f)};
                d.set_colour(d.context, st.colour);
                break;
            case markup_size:
                if (!command.numbers.empty()) st.size = command.numbers[0];
                break;
            case markup_rsize:
                if (!command.numbers.empty()) st.size *= command.numbers[0];
                break;
            case markup_table: {
                st.tabs.clear();
                st.tab_index = 0;
                float t = 0.0f;
                for (float w : command.numbers) {
                    // Tabs hold the right edge of each column, counted from the left edge: widths
                    // 3, 4 and 2 at size 2 give 6, 14 and 18.
                    t += w * s;
                    st.tabs.push_back(t);
                }
                break;
            }
            case markup_delimiter:
                // The last edge has no column after it, so with three tabs two delimiters on a
                // line move the pen and further ones do nothing.
                if (static_cast<std::size_t>(st.tab_index) + 1 < st.tabs.size()) {
                    const float x = st.tabs[static_cast<std::size_t>(st.tab_index)];
                    ++st.tab_index;
                    // The target counts from the left edge, whatever the cell's text took up. For
                    // a tab at 6, a pen 4 past the edge moves 2, and one 7 past it moves back 1.
                    move(x - (object.pen_x - st.left), 0.0f);
                    extend_right();
                }
                break;
            case markup_hspace:
                move(number_or(command, 0, 0.0f) * s, 0.0f);
                extend_right();
                // A negative space can push the left edge outward, and later lines then start from
                // there.
                st.left = std::min(st.left, object.pen_x);
                break;
            case markup_vspace:
                move(0.0f, -number_or(command, 0, 0.0f) * s);
                break;
            case markup_cdot:
            case markup_copyright:
                draw_markup_symbol(markup_command_type_of(command.command));
                break;
            default:  // Center and Right act only at the start of a line; scripts draw nothing
                break;
        }
    }

    // The inner state starts as a copy, so colour, size and alignment carry over, while the box,
    // edges, tabs and baseline are set anew. Spacing and item count have to reach the outer state
    // before it is saved.
    void open_group(std::size_t index) {
        space_before_item();  // the whole group is one item of its line
        object.saved_states.push_back(state());
        layout_state& st = state();
        object.measuring_size = st.size;
        std::size_t cursor = index + 1;
        measure_markup_block(object, cursor, font, st.box);
        st.left = object.pen_x;
        // Starts at the measured width and grows if the content goes past it. close_group puts the
        // pen here, so the next item clears the whole group, not just its last line.
        st.right = object.pen_x + st.box.width;
        st.tabs.clear();
        st.tab_index = 0;
        st.baseline_y = object.pen_y;
        align_markup_line(index + 1);
    }

    void close_group() {
        // A closing token without an open group is ignored.
        if (object.saved_states.empty()) return;
        // Back to the baseline the group started on, after its right edge.
        move(state().right - object.pen_x, state().baseline_y - object.pen_y);
        state() = std::move(object.saved_states.back());
        object.saved_states.pop_back();
        extend_right();
        object.measuring_size = state().size;
        object.pending_drop = 0.0f;
        // The drawer still holds the last colour set inside the group.
        d.set_colour(d.context, state().colour);
    }

    void draw_markup_tokens(const layout_state& start) {
        // A text with an unclosed group leaves its states behind after drawing.
        object.saved_states.clear();
        object.state = start;
        // Text begins in the drawer's present colour, which is kept in the state so that closing a
        // group can bring it back.
        object.state.colour = d.current_colour(d.context);
        object.pen_x = 0.0f;
        object.pen_y = 0.0f;
        object.pending_drop = 0.0f;
        // Depth is negative, so this raises the first baseline: with two lines of height 1 it sits
        // at 1 and the second at 0.
        move(0.0f, -object.state.box.depth);
        object.state.baseline_y = object.pen_y;
        align_markup_line(0);
        const std::size_t count = object.tokens.size();
        for (std::size_t i = 0; i < count; ++i) {
            const markup_token& token = object.tokens[i];
            switch (token.kind) {
                case markup_token_kind::command:
                    apply_markup_command(command_of(object, token));
                    break;
                case markup_token_kind::run:
                    draw_markup_run(object.runs[static_cast<std::size_t>(token.index)]);
                    break;
                case markup_token_kind::group_open:
                    open_group(i);
                    break;
                case markup_token_kind::group_close:
                    close_group();
                    break;
                case markup_token_kind::line_break:
                    object.measuring_size = state().size;
                    move(state().left - object.pen_x, 0.0f);
                    state().tab_index = 0;
                    object.pending_drop = state().size;
                    if (i + 1 < count) {
                        // Aligning measures the new line, and the height found is the distance to
                        // drop, so the order matters. After a final break there is no line to
                        // place.
                        align_markup_line(i + 1);
                        move(0.0f, -state().line.height);
                    }
                    break;
                case markup_token_kind::ruby_separator:
                    object.measuring_size = state().size;
                    // Climbs by the height of the line just drawn, so it has to come before
                    // align_markup_line overwrites that measurement.
                    move(state().left - object.pen_x, state().line.height);
                    state().tab_index = 0;
                    object.pending_drop = state().size;
                    if (i + 1 < count) align_markup_line(i + 1);
                    break;
            }
        }
    }
};

// Measures the text for its box before any drawing. A null width keeps the measured one; otherwise
// the given width replaces it, and lines are aligned within that.
void draw_boxed(text_object& object, outline_font& font, std::uint8_t alignment,
                const float* width) {
    layout_state start;
    start.box = measure_markup(object, font);
    if (width) start.box.width = *width;
    start.left = 0.0f;
    start.right = start.box.width;
    start.alignment = alignment;
    layout_walk walk{object, font, font.drawer};
    walk.draw_markup_tokens(start);
}

}  // namespace

// With no width given, alignment commands place lines within the measured width of the text
// itself.
void draw_markup(text_object& object, outline_font& font) {
    draw_boxed(object, font, 0, nullptr);
}

// Lines are centred between the starting point and width to its right. One wider than that sticks
// out equally on both sides: 8 in a width of 5 starts at -1.5.
void draw_markup_centred(text_object& object, float width, outline_font& font) {
    draw_boxed(object, font, 1, &width);
}

// Lines end at width, counted from the starting point; one of 8 in a width of 5 starts at -3.
void draw_markup_right(text_object& object, float width, outline_font& font) {
    draw_boxed(object, font, 2, &width);
}

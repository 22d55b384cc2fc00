/*
 * Parses short markup strings, draws or measures them with a font of fixed widths, and compares
 * where the glyphs and symbols land with numbers worked out by hand. The fixture connects the font
 * to a recorder, and its draw helper parses, clears the earlier marks, draws in the chosen box and
 * returns the recorded glyphs. Tables of cases cover line alignment and block extents, while
 * single tests cover groups, readings, columns, spaces, colour and symbols. The last test feeds
 * pseudo-random mixtures through parsing, drawing and measuring, and checks indices and stack
 * balance instead of positions.
 */
#include "foundation/markup_layout.h"

#include "text_recorder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// Picks the draw function, not the final alignment: a command in the text wins, so Right in a
// centred box 10 wide puts AB at 8 and 9. Left mode passes no width, so Center has no effect
// there.
enum class box_mode { left, centred, right };

class markup_layout : public testing::Test {
  protected:
    outline_font font;
    text_recorder recorder;
    // The draw functions are handed only the font, so this call is what makes their output reach
    // the recorder.
    void SetUp() override { use_fixed_font(font, recorder); }

    // Can be called several times in one test, because the marks and the current state are reset
    // first. The stack and the count of unbalanced pops are not reset, so a leftover from an
    // earlier draw fails here as well.
    std::vector<recorded_mark> draw(const char* source, box_mode mode = box_mode::left,
                                    float width = 0.0f) {
        text_object object = make_text_object(source);
        recorder.marks.clear();
        recorder.now = {};
        if (mode == box_mode::left) draw_markup(object, font);
        if (mode == box_mode::centred) draw_markup_centred(object, width, font);
        if (mode == box_mode::right) draw_markup_right(object, width, font);
        // EXPECT is required here, since the ASSERT macros return void and this function returns a
        // vector.
        EXPECT_TRUE(recorder.stack.empty()) << source;
        EXPECT_EQ(recorder.unbalanced_pops, 0) << source;
        return recorder.glyphs();
    }
};

struct line_case {
    const char* source;
    box_mode mode;
    float width;
    std::vector<float> xs;  // where each glyph starts
    float scale;
};

// GoogleTest finds this overload through the namespace of the type. Without it a failing case
// would be shown as raw bytes, pointers included, instead of its markup.
void PrintTo(const line_case& c, std::ostream* out) {
    *out << c.source;
}

class markup_line_alignment : public markup_layout,
                              public testing::WithParamInterface<line_case> {};

TEST_P(markup_line_alignment, places_each_glyph) {
    const line_case& c = GetParam();
    const auto glyphs = draw(c.source, c.mode, c.width);
    // Must stop the test on a mismatch, because the loop indexes both vectors with the same i.
    ASSERT_EQ(glyphs.size(), c.xs.size()) << c.source;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        // Spread positions are sums of fractions such as 8/3, so x gets a tolerance.
        EXPECT_NEAR(glyphs[i].x, c.xs[i], 1e-5) << c.source << " glyph " << i;
        EXPECT_FLOAT_EQ(glyphs[i].y, 0.0f) << c.source;
        EXPECT_FLOAT_EQ(glyphs[i].scale, c.scale) << c.source;
    }
}

// The numbers rest on i being 0.5 wide, a capital 1 and m 2 at size 1. Spreading divides the free
// width by the number of items less one: iim is 3 wide in 10, which leaves 7, or 3.5 for each of
// two gaps, so the glyphs start at 0, 4 and 8. At size 2, iiA is 4 wide and the gaps are 3.
INSTANTIATE_TEST_SUITE_P(
    cases, markup_line_alignment,
    testing::Values(
        line_case{"ABCD", box_mode::left, 0, {0, 1, 2, 3}, 1},
        line_case{"ABCD", box_mode::centred, 10, {3, 4, 5, 6}, 1},
        line_case{"ABCD", box_mode::right, 10, {6, 7, 8, 9}, 1},
        // At size 2 the line is 8 wide: centred from 1, right-aligned from 2.
        line_case{"\\Size[2]ABCD", box_mode::left, 0, {0, 2, 4, 6}, 2},
        line_case{"\\Size[2]ABCD", box_mode::centred, 10, {1, 3, 5, 7}, 2},
        line_case{"\\Size[2]ABCD", box_mode::right, 10, {2, 4, 6, 8}, 2},
        line_case{"\\Center AB", box_mode::left, 0, {0, 1}, 1},
        line_case{"\\Right AB", box_mode::centred, 10, {8, 9}, 1},
        line_case{"\\Left AB", box_mode::right, 10, {0, 1}, 1},
        // Spread lines: 5 characters 4 wide in 10 are 1.5 apart; the last ends at 10.
        line_case{"\\Kintou iiAAA", box_mode::centred, 10, {0, 2, 4, 6.5f, 9}, 1},
        line_case{"\\Kintou\\Size[2]iiA", box_mode::centred, 10, {0, 4, 8}, 2},
        line_case{"\\Kintou iim", box_mode::right, 10, {0, 4, 8}, 1},
        // Two runs at size 2: the pen follows the glyphs into the next run.
        line_case{"\\Kintou\\Size[2]iii_A", box_mode::centred, 10, {0, 8.f / 3, 16.f / 3, 8}, 2},
        // One item is right-aligned, at any size.
        line_case{"\\Kintou A", box_mode::centred, 10, {9}, 1},
        line_case{"\\Kintou\\Size[2]A", box_mode::centred, 10, {8}, 2}));

TEST_F(markup_layout, spread_counts_symbols_and_groups_as_items) {
    // A B . C D: widths 1+1+1+1+1 in 10, four gaps of 1.25.
    auto glyphs = draw("\\Kintou AB\\Cdot CD", box_mode::centred, 10);
    ASSERT_EQ(glyphs.size(), 4u);
    EXPECT_NEAR(glyphs[1].x, 2.25f, 1e-5);
    EXPECT_NEAR(glyphs[2].x, 6.75f, 1e-5);
    EXPECT_NEAR(glyphs[3].x + 1.0f, 10.0f, 1e-5);
    // The marks include the dot, which the glyph list leaves out, hence five against four.
    ASSERT_EQ(recorder.marks.size(), 5u);
    EXPECT_NEAR(recorder.marks[2].x, 4.5f + 0.5f, 1e-5);  // the dot's centre

    // The braces add no item of their own: three widths of 1 in 6 leave 3, so both gaps are 1.5
    // and B starts at 1 + 1.5.
    glyphs = draw("\\Kintou A{B}C", box_mode::centred, 6);
    ASSERT_EQ(glyphs.size(), 3u);
    EXPECT_NEAR(glyphs[1].x, 2.5f, 1e-5);
    EXPECT_NEAR(glyphs[2].x + 1.0f, 6.0f, 1e-5);
}

TEST_F(markup_layout, lines_stack_down_to_the_origin) {
    // The last line sits at y = 0 and earlier ones are raised above it, so adding a line moves the
    // lines before it.
    auto glyphs = draw("AB\n\nCD");
    ASSERT_EQ(glyphs.size(), 4u);
    EXPECT_FLOAT_EQ(glyphs[0].x, 0.0f);
    EXPECT_FLOAT_EQ(glyphs[0].y, 1.0f);
    EXPECT_FLOAT_EQ(glyphs[2].x, 0.0f);
    EXPECT_FLOAT_EQ(glyphs[2].y, 0.0f);

    // The size carries over the line break, and lines are centred one by one: AB is 4 wide and
    // starts at 3, ABCD is 8 wide and starts at 1.
    glyphs = draw("\\Size[2]AB\n\nABCD", box_mode::centred, 10);
    ASSERT_EQ(glyphs.size(), 6u);
    EXPECT_FLOAT_EQ(glyphs[0].x, 3.0f);
    EXPECT_FLOAT_EQ(glyphs[0].y, 2.0f);
    EXPECT_FLOAT_EQ(glyphs[2].x, 1.0f);
    EXPECT_FLOAT_EQ(glyphs[2].y, 0.0f);
}

TEST_F(markup_layout, ruby_reading_spreads_over_its_base) {
    // Glyphs are recorded in source order: two of the base, two of the reading, then A. At half
    // size the reading is 1 wide over a base of 2, so its single gap is 1 and its second glyph
    // starts at 1.5.
    auto glyphs = draw("{漢字|かな}A");
    ASSERT_EQ(glyphs.size(), 5u);
    EXPECT_FLOAT_EQ(glyphs[1].x, 1.0f);
    EXPECT_FLOAT_EQ(glyphs[2].x, 0.0f);
    EXPECT_FLOAT_EQ(glyphs[2].y, 1.0f);
    EXPECT_FLOAT_EQ(glyphs[2].scale, 0.5f);
    EXPECT_NEAR(glyphs[3].x + 0.5f, 2.0f, 1e-5);  // the reading ends with the base
    EXPECT_FLOAT_EQ(glyphs[4].x, 2.0f);           // and the text goes on after the group
    EXPECT_FLOAT_EQ(glyphs[4].y, 0.0f);
    EXPECT_FLOAT_EQ(glyphs[4].scale, 1.0f);

    // The group counts as 2 wide, its base width, so base and reading both start at (10 - 2) / 2 =
    // 4.
    glyphs = draw("{漢字|かな}", box_mode::centred, 10);
    ASSERT_EQ(glyphs.size(), 4u);
    EXPECT_FLOAT_EQ(glyphs[0].x, 4.0f);
    EXPECT_FLOAT_EQ(glyphs[2].x, 4.0f);
}

TEST_F(markup_layout, a_group_of_lines_returns_to_its_baseline) {
    // The four backslashes are two in the markup, which is a line break. The first line of the
    // group shares the baseline of the text around it, so C returns to the height of A, and it
    // starts after a group width of 1.
    const auto glyphs = draw("{A\\\\B}C");
    ASSERT_EQ(glyphs.size(), 3u);
    EXPECT_FLOAT_EQ(glyphs[1].y, glyphs[0].y - 1.0f);
    EXPECT_FLOAT_EQ(glyphs[2].x, 1.0f);
    EXPECT_FLOAT_EQ(glyphs[2].y, glyphs[0].y);
}

TEST_F(markup_layout, table_columns_and_spaces) {
    // The first separator moves the pen to the end of the 4 wide column. No further column start
    // is left for the second, so C simply follows B at 4 + 1.
    auto glyphs = draw("\\Table[4,6]A&B&C");
    ASSERT_EQ(glyphs.size(), 3u);
    EXPECT_FLOAT_EQ(glyphs[1].x, 4.0f);
    EXPECT_FLOAT_EQ(glyphs[2].x, 5.0f);  // the second '&' does nothing

    glyphs = draw("\\Size[2]A\\Hspace[1.5]B");
    ASSERT_EQ(glyphs.size(), 2u);
    // The space is scaled by the current size: A takes 2 and the space 1.5 * 2, which gives 5.
    EXPECT_FLOAT_EQ(glyphs[1].x, 5.0f);
}

// Pins a difference between measuring and drawing: the same Vspace[1] at size 2 adds a depth of 1
// to the measured line but lowers the drawn glyph by 2. Code that uses the measured depth to place
// text must allow for this.
TEST_F(markup_layout, vspace_moves_by_size_but_measures_alone) {
    text_object object = make_text_object("\\Size[2]A\\Vspace[1]B");
    layout_extent line;
    std::size_t cursor = 0;
    measure_markup_line(object, cursor, font, line);
    EXPECT_FLOAT_EQ(line.depth, -1.0f);
    const auto glyphs = draw("\\Size[2]A\\Vspace[1]B");
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_FLOAT_EQ(glyphs[0].y - glyphs[1].y, 2.0f);
}

TEST_F(markup_layout, colour_inside_a_group_ends_with_it) {
    // A starting colour unlike the defaults shows that closing the group brings back the caller's
    // colour and not a fixed one.
    recorder.colour = {0.2f, 0.3f, 0.4f, 1.0f};
    const auto glyphs = draw("A{\\Color[1,0]B}C");
    ASSERT_EQ(glyphs.size(), 3u);
    // Two numbers are enough: the missing blue reads as 0 and the missing alpha as 1.
    EXPECT_EQ(glyphs[1].colour, (text_colour{1, 0, 0, 1}));
    EXPECT_EQ(glyphs[0].colour, glyphs[2].colour);
    EXPECT_FLOAT_EQ(glyphs[2].colour[0], 0.2f);
}

TEST_F(markup_layout, symbols) {
    // Both symbols advance the pen by 1, so A, dot, B, ring and C occupy cells 0 to 4. The dot and
    // the ring are recorded by their centres, hence 1.5 and 3.5. The ring symbol leaves two marks,
    // the ring and then its letter, which makes six in total.
    draw("A\\Cdot B\\c C");
    ASSERT_EQ(recorder.marks.size(), 6u);
    const auto& dot = recorder.marks[1];
    EXPECT_EQ(dot.kind, recorded_mark::disc_mark);
    EXPECT_FLOAT_EQ(dot.x, 1.5f);
    EXPECT_FLOAT_EQ(dot.y, 0.3f);
    EXPECT_FLOAT_EQ(dot.radius, 0.1f);
    const auto& ring = recorder.marks[3];
    EXPECT_EQ(ring.kind, recorded_mark::ring_mark);
    EXPECT_FLOAT_EQ(ring.x, 3.5f);
    EXPECT_FLOAT_EQ(ring.radius, 0.45f);
    EXPECT_EQ(recorder.marks[4].code, U'c');
    EXPECT_FLOAT_EQ(recorder.marks[4].y, 0.1f);
    EXPECT_FLOAT_EQ(recorder.marks[5].x, 4.0f);
}

TEST_F(markup_layout, a_broken_text_draws_what_was_parsed) {
    EXPECT_EQ(draw("AB\\Nosuch CD").size(), 2u);
    // The group is never closed in the text, yet the draw helper still demands an empty stack
    // afterwards.
    EXPECT_EQ(draw("{abc").size(), 3u);
    EXPECT_EQ(draw("x}y").size(), 1u);
}

// The extent is taken from the first line's baseline: height goes up from it and depth is negative
// below it. Drawing differs, as it puts the last line at the origin.
struct block_case {
    const char* source;
    int lines;
    layout_extent extent;
};

void PrintTo(const block_case& c, std::ostream* out) {
    *out << c.source;
}

class markup_measure : public markup_layout, public testing::WithParamInterface<block_case> {};

TEST_P(markup_measure, gives_lines_and_extents) {
    const block_case& c = GetParam();
    text_object object = make_text_object(c.source);
    // No case expects -9, so an extent left unwritten fails, even for the empty text.
    layout_extent extent{-9, -9, -9};
    std::size_t cursor = 0;
    // The size used for measuring is kept in the object, so it is set here to keep the expected
    // extents independent of what parsing left there.
    object.measuring_size = 1.0f;
    EXPECT_EQ(measure_markup_block(object, cursor, font, extent), c.lines) << c.source;
    // The cursor counts tokens, not source bytes, and must end behind the last one.
    EXPECT_EQ(cursor, object.tokens.size());
    EXPECT_FLOAT_EQ(extent.width, c.extent.width) << c.source;
    EXPECT_FLOAT_EQ(extent.height, c.extent.height) << c.source;
    EXPECT_FLOAT_EQ(extent.depth, c.extent.depth) << c.source;
}

// Three lines reach down two line heights, hence depth -2. A half-size reading adds 0.5 to a
// height of 1. A table is as wide as its columns together, 4 + 6, however short the text in them,
// and a trailing space counts: 4 + 1 * 2 = 6. The # adds no width.
INSTANTIATE_TEST_SUITE_P(cases, markup_measure,
                         testing::Values(block_case{"", 0, {0, 0, 0}},
                                         block_case{"AB\n\nCD\n\nm", 3, {2, 1, -2}},
                                         block_case{"{漢字|かな}", 1, {2, 1.5f, 0}},
                                         block_case{"\\Table[4,6]A&B", 1, {10, 1, 0}},
                                         block_case{"\\Size[2]AB\\Hspace[1]", 1, {6, 2, 0}},
                                         block_case{"A\\Cdot B", 1, {3, 1, 0}},
                                         block_case{"a#b", 1, {2, 1, 0}}));

}  // namespace

namespace {

TEST_F(markup_layout, any_mixture_of_markup_parses_and_draws_safely) {
    // Pieces that meet at the parser's edges: commands cut short, stray braces and bars,
    // comments, line feeds, multi-byte text and bytes that are not UTF-8.
    const char* pieces[] = {"{",
                            "}",
                            "|",
                            "\\",
                            "\\\\",
                            "&",
                            "_",
                            "^",
                            "%",
                            "\n",
                            "\n\n",
                            "[",
                            "]",
                            ",",
                            "\\Size[2]",
                            "\\Rsize[0]",
                            "\\Kintou",
                            "\\Center",
                            "\\Right",
                            "\\Table[1,2]",
                            "\\Hspace[-1]",
                            "\\Vspace[1]",
                            "\\Cdot",
                            "\\c",
                            "\\Color[1",
                            "A",
                            "m",
                            "漢",
                            "かな",
                            "\xE6",
                            "\xFF",
                            " ",
                            "#"};
    // A fixed seed gives the same texts on each run, so a failure can be repeated.
    unsigned state = 12345;
    for (int n = 0; n < 3000; ++n) {
        std::string source;
        const int count = 1 + n % 24;
        for (int i = 0; i < count; ++i) {
            // Unsigned arithmetic wraps by definition. The index is taken from the upper bits
            // because the low bits of such a generator repeat after short periods.
            state = state * 1103515245u + 12345u;
            source += pieces[(state >> 16) % (sizeof pieces / sizeof *pieces)];
        }
        text_object object = make_text_object(source);
        ASSERT_LE(object.parse_end, source.size());
        for (const auto& token : object.tokens) {
            if (token.kind == markup_token_kind::command) {
                // The cast turns a negative index into a huge value, so one comparison checks both
                // ends of the range.
                ASSERT_LT(static_cast<std::size_t>(token.index), object.commands.size());
            }
            if (token.kind == markup_token_kind::run) {
                ASSERT_LT(static_cast<std::size_t>(token.index), object.runs.size());
            }
        }
        recorder.stack.clear();
        draw_markup_centred(object, 5.0f, font);
        ASSERT_TRUE(recorder.stack.empty()) << source;
        ASSERT_EQ(recorder.unbalanced_pops, 0) << source;
        // Emptied on each pass, or the marks would pile up over 3000 texts.
        recorder.marks.clear();
        float w = 0, h = 0;
        // These two take the source text instead of the parsed object, so broken input must also
        // pass through them.
        measure_text(font, source, w, h);
        draw_text(font, source, 0.1f);
        ASSERT_TRUE(recorder.stack.empty()) << source;
    }
}

}  // namespace

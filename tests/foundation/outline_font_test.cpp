/*
 * Lays out marked-up text with a font of fixed metrics and checks where each glyph lands. A
 * recorder takes the place of the real drawer: drawing moves its current position, now, and leaves
 * marks from which glyphs() gives code, face, position and scale. Both carry over from one draw to
 * the next, so a test that wants a fresh start resets them itself. One fixture uses a font of its
 * own, the other borrows the global text_font and has to give it back. Expected numbers are in em,
 * with a full-width glyph advancing by 1.
 */
#include "foundation/outline_font.h"

#include "foundation/text_encoding.h"
#include "text_recorder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// Google Test builds a new fixture for each test, so a test may change font, as the ruby test does
// with ruby_scale and ruby_enabled, without putting it back.
class plain_text : public testing::Test {
  protected:
    outline_font font;
    text_recorder recorder;
    void SetUp() override { use_fixed_font(font, recorder); }
};

// The global font drawn into a recorder for the duration of a test.
class global_text : public testing::Test {
  protected:
    text_recorder recorder;
    // These initialisers run when the fixture is constructed, before SetUp installs the fixed
    // font, so they still see the global font's own values. Moving them below the use_fixed_font
    // call would save the test font instead.
    text_drawer saved_drawer = text_font.drawer;
    const glyph_source* saved_single = text_font.single_byte.source;
    const glyph_source* saved_double = text_font.double_byte.source;
    int saved_language = text_font.ui_language;
    void SetUp() override { use_fixed_font(text_font, recorder); }
    void TearDown() override {
        text_font.drawer = saved_drawer;
        // The caches are filled from the fixed source during a test. Glyphs left in them would be
        // served to later tests as if the restored source had made them, and characters noted as
        // missing would stay missing.
        for (glyph_cache* cache : {&text_font.single_byte, &text_font.double_byte}) {
            cache->glyphs.clear();
            cache->missing.clear();
        }
        text_font.single_byte.source = saved_single;
        text_font.double_byte.source = saved_double;
        text_font.ui_language = saved_language;
    }
};

// Input text with the width in em and the number of characters it should count as. Markup, accents
// and ruby readings add nothing to count.
struct measure_case {
    const char* text;
    float width;
    int count;
};

// Google Test finds this by argument-dependent lookup, so it must stay in the namespace of
// measure_case. Without it a failing case would be reported as the raw bytes of the struct.
void PrintTo(const measure_case& c, std::ostream* out) {
    *out << c.text;
}

class measure_walks_like_drawing : public plain_text,
                                   public testing::WithParamInterface<measure_case> {};

TEST_P(measure_walks_like_drawing, measured_width_is_where_drawing_ends) {
    const measure_case& c = GetParam();
    // Starts at -1 because the empty text expects 0 for both: a measure_text that left its outputs
    // untouched would otherwise pass.
    float width = -1.0f, height = -1.0f;
    EXPECT_EQ(measure_text(font, c.text, width, height), c.count) << c.text;
    EXPECT_FLOAT_EQ(width, c.width) << c.text;
    EXPECT_FLOAT_EQ(height, c.count > 0 ? 1.0f : 0.0f) << c.text;
    // Spacing is added once for each counted character, the last one included: "AB" at 0.5 ends at
    // 2 + 2 x 0.5 = 3. This ties count to drawing as well as width.
    for (float spacing : {0.0f, 0.5f}) {
        recorder.now = {};
        draw_text(font, c.text, spacing);
        EXPECT_NEAR(recorder.now.x, c.width + spacing * static_cast<float>(c.count), 1e-5)
            << c.text << " spacing " << spacing;
        // Scripts, accents and readings move the position up or down on the way; the pen must be
        // back on the baseline afterwards, with each pushed position popped.
        EXPECT_FLOAT_EQ(recorder.now.y, 0.0f);
        EXPECT_TRUE(recorder.stack.empty());
    }
}

// H_2O shows the sum: 1 for H, 0.6 x 0.4 = 0.24 for the subscript, 1 for O, giving 2.24. The kanji
// with a reading measure 3 because only the base and the character after it take room.
INSTANTIATE_TEST_SUITE_P(
    cases, measure_walks_like_drawing,
    testing::Values(measure_case{"", 0.0f, 0}, measure_case{"AB", 2.0f, 2},
                    measure_case{"\\\"o", 1.0f, 1},  // the accent takes no room
                    measure_case{"\\'e", 1.0f, 1},   //
                    measure_case{"\\c", 1.0f, 1},    // circled c: one advance of the circle
                    measure_case{"x^2", 1.24f, 2},   // 0.6 x the black box of '2'
                    measure_case{"H_2O", 2.24f, 3},  //
                    measure_case{"{冥王|めいおう}星", 3.0f, 3},
                    measure_case{"a#b", 2.0f, 2},    // no glyph for '#': left out
                    measure_case{"ab^", 2.0f, 2},    // a trailing mark ends the text
                    measure_case{"\\星a", 1.0f, 1},  // the backslash takes the whole kanji
                    measure_case{"ｱｲ", 1.0f, 2},
                    measure_case{"^星", 2.0f, 2},      // scripts are for Latin text only
                    measure_case{"ab|cd", 2.0f, 2}));  // an unclosed reading ends the text

TEST_F(plain_text, characters_choose_their_face) {
    draw_text(font, "Aｱé星", 0.0f);
    const auto glyphs = recorder.glyphs();
    ASSERT_EQ(glyphs.size(), 4u);
    EXPECT_FALSE(glyphs[0].double_byte);
    EXPECT_FALSE(glyphs[1].double_byte);  // half-width katakana
    EXPECT_TRUE(glyphs[2].double_byte);
    EXPECT_TRUE(glyphs[3].double_byte);
    // A advances by 1 and the half-width katakana by 0.5, so the third glyph starts at 1.5.
    EXPECT_FLOAT_EQ(glyphs[2].x, 1.5f);
}

TEST_F(plain_text, ruby_reading_spreads_over_its_base_one_line_up) {
    for (float scale : {0.3f, 0.5f}) {
        recorder.marks.clear();
        recorder.now = {};
        font.ruby_scale = scale;
        draw_text(font, "{漢字|かんじ}A", 0.0f);
        const auto g = recorder.glyphs();
        ASSERT_EQ(g.size(), 6u);
        EXPECT_EQ(g[0].code, U'漢');
        EXPECT_FLOAT_EQ(g[1].x, 1.0f);
        for (int i = 2; i < 5; ++i) {
            EXPECT_FLOAT_EQ(g[static_cast<std::size_t>(i)].y, 1.0f);
            EXPECT_FLOAT_EQ(g[static_cast<std::size_t>(i)].scale, scale);
        }
        EXPECT_NEAR(g[2].x, 0.0f, 1e-5);
        EXPECT_NEAR(g[4].x + scale * 1.0f, 2.0f, 1e-5);  // the last kana ends with the base
        EXPECT_EQ(g[5].code, U'A');
        EXPECT_FLOAT_EQ(g[5].x, 2.0f);
        EXPECT_FLOAT_EQ(g[5].y, 0.0f);
    }
    recorder.marks.clear();
    font.ruby_enabled = false;
    draw_text(font, "{漢字|かんじ}", 0.0f);
    EXPECT_EQ(recorder.glyphs().size(), 2u);
}

TEST_F(plain_text, scripts_are_smaller_raised_or_on_the_baseline) {
    draw_text(font, "x^2", 0.0f);
    auto g = recorder.glyphs();
    ASSERT_EQ(g.size(), 2u);
    EXPECT_FLOAT_EQ(g[1].x, 1.0f);
    // Raised by (1 - 0.6) of the 0.7 high black box, 0.28, which brings the top of the small glyph
    // level with that of a full-sized one.
    EXPECT_FLOAT_EQ(g[1].y, 0.4f * 0.7f);
    EXPECT_FLOAT_EQ(g[1].scale, 0.6f);

    recorder.marks.clear();
    recorder.now = {};
    draw_text(font, "H_2O", 0.0f);
    g = recorder.glyphs();
    ASSERT_EQ(g.size(), 3u);
    EXPECT_FLOAT_EQ(g[1].y, 0.0f);
    EXPECT_FLOAT_EQ(g[1].scale, 0.6f);
    // The O follows the scaled black box of the subscript, 0.24 wide, not its scaled advance.
    EXPECT_FLOAT_EQ(g[2].x, 1.0f + 0.6f * 0.4f);
}

TEST_F(plain_text, copyright_and_accents_stand_in_place) {
    draw_text(font, "\\c", 0.0f);
    auto g = recorder.glyphs();
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[0].code, U'○');
    EXPECT_TRUE(g[0].double_byte);
    EXPECT_EQ(g[1].code, U'c');
    // The c is placed back inside the circle, at 0.28, after the circle has been drawn from the
    // double-byte face.
    EXPECT_FLOAT_EQ(g[1].x, 1.0f - 0.72f);
    EXPECT_FLOAT_EQ(g[1].y, 0.15f);

    recorder.marks.clear();
    recorder.now = {};
    draw_text(font, "\\\"o", 0.0f);
    g = recorder.glyphs();
    ASSERT_EQ(g.size(), 3u);
    // Two dots over the black box of 'o' (0.8 wide, 0.7 high), then 'o' at the origin.
    EXPECT_EQ(g[0].code, U'.');
    EXPECT_FLOAT_EQ(g[0].x, 0.0f);
    EXPECT_FLOAT_EQ(g[0].y, 0.8f);
    // The second dot starts at 0.55, so that its right edge, 0.25 further on, meets the right edge
    // of the letter's box.
    EXPECT_NEAR(g[1].x + 0.25f, 0.8f, 1e-5);
    EXPECT_EQ(g[2].code, U'o');
    EXPECT_FLOAT_EQ(g[2].x, 0.0f);
    EXPECT_FLOAT_EQ(g[2].y, 0.0f);
}

TEST_F(plain_text, fitted_text_fills_the_width) {
    draw_text_fitted(font, 5.0f, "A");
    auto g = recorder.glyphs();
    ASSERT_EQ(g.size(), 1u);
    // A single glyph has no gap to stretch, so the spare 4 em is split on both sides and A starts
    // at 2.
    EXPECT_FLOAT_EQ(g[0].x + 0.5f, 2.5f);  // centred

    recorder.marks.clear();
    recorder.now = {};
    draw_text_fitted(font, 5.0f, "AB");
    g = recorder.glyphs();
    ASSERT_EQ(g.size(), 2u);
    EXPECT_FLOAT_EQ(g[0].x, 0.0f);
    // The spare 3 em all goes into the one gap between the letters, so B starts at 4.
    EXPECT_FLOAT_EQ(g[1].x + 1.0f, 5.0f);

    // Centring counts the accent as drawing does: the spread word still ends at the edge.
    recorder.marks.clear();
    recorder.now = {};
    draw_text_fitted(font, 6.0f, "na\\\"ive");
    g = recorder.glyphs();
    ASSERT_FALSE(g.empty());
    EXPECT_NEAR(g.back().x + 1.0f, 6.0f, 1e-5);
}

TEST_F(plain_text, a_glyph_that_cannot_be_made_is_not_tried_again) {
    draw_text(font, "##", 0.0f);
    // Read after the first draw, which may ask for the metrics of '#'. From here on neither
    // drawing nor measuring may ask again.
    const int calls = fixed_metrics_calls;
    draw_text(font, "###", 0.0f);
    float w = 0.0f, h = 0.0f;
    measure_text(font, "#", w, h);
    EXPECT_EQ(fixed_metrics_calls, calls);
    EXPECT_TRUE(recorder.glyphs().empty());
}

TEST_F(plain_text, text_ends_at_a_nul) {
    // The explicit length keeps the NUL and "CD" in the string; built from the literal alone it
    // would stop at "AB" and the test would prove nothing.
    const std::string text("AB\0CD", 5);
    draw_text(font, text, 0.0f);
    EXPECT_EQ(recorder.glyphs().size(), 2u);
}

TEST(glyph_cache, long_face_names_are_cut_on_a_character_boundary) {
    glyph_cache cache("x", glyph_script::latin);
    std::string name;
    // Each of these characters takes three bytes, so a cut made by counting bytes could split one.
    for (int i = 0; i < 40; ++i) name += "星";
    set_face_name(cache, name);
    EXPECT_EQ(utf8_length(cache.face_name), max_face_name_chars);
    EXPECT_TRUE(is_valid_utf8(cache.face_name));
    set_face_name(cache, "DejaVu Sans");
    EXPECT_EQ(cache.face_name, "DejaVu Sans");
}

TEST_F(global_text, centring_and_alignment_move_the_origin) {
    center_text_origin("AB");
    EXPECT_FLOAT_EQ(recorder.now.x, -1.0f);
    EXPECT_FLOAT_EQ(recorder.now.y, -0.5f);

    recorder.now = {};
    // Passing true leaves the origin one line down, at y = -1, and the calls with false leave it
    // where they found it. The second text is therefore drawn from there, and the third starts
    // again at x = 0.
    draw_text_aligned(2, true, "AB");
    draw_text_aligned(3, false, "AB");
    draw_text_aligned(0, false, "AB");
    const auto g = recorder.glyphs();
    ASSERT_EQ(g.size(), 6u);
    EXPECT_FLOAT_EQ(g[0].x, -1.0f);
    EXPECT_FLOAT_EQ(g[0].y, -0.5f);
    EXPECT_FLOAT_EQ(g[2].x, -2.0f);  // right-aligned, one line lower
    EXPECT_FLOAT_EQ(g[2].y, -1.0f);
    EXPECT_FLOAT_EQ(g[4].x, 0.0f);
    EXPECT_FLOAT_EQ(recorder.now.x, 0.0f);
    EXPECT_FLOAT_EQ(recorder.now.y, -1.0f);
}

TEST_F(global_text, print_text_draws_long_texts_whole) {
    const std::string long_text(3000, 'A');
    print_text("%s-%d", long_text.c_str(), 7);
    // The 3000 letters plus "-" and "7"; fewer glyphs would mean the formatted text was cut.
    EXPECT_EQ(recorder.glyphs().size(), 3002u);
}

TEST_F(global_text, bilingual_text_follows_the_language) {
    const bilingual_text pair{"Sun", "{太陽|たいよう}"};
    text_font.ui_language = 2;
    draw_bilingual_text(pair);
    EXPECT_EQ(recorder.glyphs().size(), 3u);
    recorder.marks.clear();
    recorder.now = {};
    text_font.ui_language = 0;
    draw_bilingual_line_centred(pair);
    const auto g = recorder.glyphs();
    // Two kanji and four kana. Centring counts the kanji alone, hence a start at -1, and the line
    // call then steps down by one.
    ASSERT_EQ(g.size(), 6u);
    EXPECT_EQ(g[0].code, U'太');
    EXPECT_FLOAT_EQ(g[0].x, -1.0f);
    EXPECT_FLOAT_EQ(recorder.now.y, -1.0f);
}

}  // namespace

#include "platform/glyph_outlines.h"

#include <gtest/gtest.h>

namespace {

TEST(glyph_outlines, unknown_faces_fall_back_by_script) {
    // The program's default face names are Windows fonts, absent here.
    glyph_faces latin("Arial Black", glyph_script::latin);
    EXPECT_EQ(glyph_face_family(latin, U'A'), "DejaVu Sans");
    glyph_faces japanese("ＭＳ ゴシック", glyph_script::japanese);
    EXPECT_EQ(glyph_face_family(japanese, U'星'), "IPAexGothic");
    EXPECT_EQ(glyph_face_family(japanese, U'め'), "IPAexGothic");
    // A character the first face lacks comes from the next one.
    EXPECT_EQ(glyph_face_family(latin, U'星'), "IPAexGothic");
    EXPECT_EQ(glyph_face_family(latin, U'ｱ'), "IPAexGothic");  // half-width katakana
}

TEST(glyph_outlines, a_named_face_is_used_when_present) {
    glyph_faces faces("ipaexgothic", glyph_script::latin);  // family names are case-blind
    EXPECT_EQ(glyph_face_family(faces, U'A'), "ipaexgothic");
    // A name is a family name only: fontconfig syntax in it finds nothing.
    glyph_faces odd("IPAexGothic:weight=200", glyph_script::latin);
    EXPECT_EQ(glyph_face_family(odd, U'A'), "DejaVu Sans");
}

TEST(glyph_outlines, metrics_in_em_without_gl) {
    glyph_faces latin("", glyph_script::latin);
    glyph_metrics a;
    ASSERT_TRUE(glyph_outline_metrics(latin, U'A', a));
    // Unscaled and divided by units per em: a Latin capital is about 3/4 em high and wide.
    EXPECT_GT(a.advance, 0.7f);
    EXPECT_LT(a.advance, 0.85f);
    EXPECT_NEAR(a.black_box_height, 0.729f, 0.01);
    glyph_metrics i, m;
    ASSERT_TRUE(glyph_outline_metrics(latin, U'i', i) && glyph_outline_metrics(latin, U'm', m));
    EXPECT_LT(i.advance, 0.5f * m.advance);
    EXPECT_GT(a.black_box_width, 0.7f);
    EXPECT_LT(a.black_box_width, a.advance + 0.05f);

    glyph_faces japanese("", glyph_script::japanese);
    glyph_metrics kanji;
    ASSERT_TRUE(glyph_outline_metrics(japanese, U'座', kanji));
    EXPECT_FLOAT_EQ(kanji.advance, 1.0f);  // full width
    EXPECT_GT(kanji.black_box_height, 0.7f);
    EXPECT_LE(kanji.black_box_height, 1.0f);
}

TEST(glyph_outlines, a_character_no_face_has) {
    glyph_faces faces("", glyph_script::latin);
    glyph_metrics m{1, 2, 3};
    EXPECT_FALSE(glyph_outline_metrics(faces, 0x10FFFD, m));
    EXPECT_EQ(glyph_face_family(faces, 0x10FFFD), "");
    EXPECT_FLOAT_EQ(m.advance, 3.0f);
}

}  // namespace

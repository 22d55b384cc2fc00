#include "platform/glyph_outlines.h"

#include <gtest/gtest.h>

#include <cmath>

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

namespace {

int coverage_at(const glyph_coverage& c, float x_em, float y_em) {
    const int x = static_cast<int>((x_em - c.left) * c.pixels_per_em);
    const int y = static_cast<int>((y_em - c.bottom) * c.pixels_per_em);
    if (x < 0 || y < 0 || x >= c.width || y >= c.height) return -1;
    return c.pixels[static_cast<std::size_t>(y) * c.width + x];
}

TEST(glyph_outlines, coverage_fills_the_outline_where_the_metrics_put_it) {
    glyph_faces latin("", glyph_script::latin);
    glyph_metrics o;
    ASSERT_TRUE(glyph_outline_metrics(latin, U'O', o));
    glyph_coverage c;
    ASSERT_TRUE(render_glyph_coverage(latin, U'O', 64, 16, c));
    // The ink box plus the margin on every side.
    EXPECT_NEAR(c.width / 64.0f, o.black_box_width + 32 / 64.0f, 2 / 64.0f);
    EXPECT_NEAR(c.height / 64.0f, o.black_box_height + 32 / 64.0f, 2 / 64.0f);
    // Rows run from the bottom up: the baseline sits at em 0, the ring's left side is inked,
    // its hole and the margin are empty.
    const float middle = o.black_box_height / 2;
    const float left_ink = c.left + 16 / 64.0f;
    EXPECT_EQ(coverage_at(c, left_ink + 0.05f, middle), 255);
    EXPECT_EQ(coverage_at(c, left_ink + o.black_box_width / 2, middle), 0);
    EXPECT_EQ(coverage_at(c, c.left + 4 / 64.0f, middle), 0);
    EXPECT_EQ(coverage_at(c, left_ink + o.black_box_width / 2, -0.1f), 0);
    EXPECT_NEAR(c.bottom, -16 / 64.0f, 2 / 64.0f);  // the O rests on the baseline

    glyph_coverage space;
    ASSERT_TRUE(render_glyph_coverage(latin, U' ', 64, 16, space));
    EXPECT_EQ(space.width, 0);  // no ink, nothing to place
    EXPECT_FALSE(render_glyph_coverage(latin, 0x10FFFD, 64, 16, space));
    EXPECT_FALSE(render_glyph_coverage(latin, U'O', 0, 16, space));
}

TEST(glyph_outlines, the_mesh_covers_the_glyphs_area_without_gl) {
    glyph_faces latin("", glyph_script::latin);
    glyph_mesh l;
    ASSERT_TRUE(build_glyph_mesh(latin, U'L', true, l));
    ASSERT_FALSE(l.triangles.empty());
    ASSERT_EQ(l.triangles.size() % 6, 0u);
    double area = 0;
    for (std::size_t i = 0; i < l.triangles.size(); i += 6) {
        const float* t = &l.triangles[i];
        area += std::abs((t[2] - t[0]) * (t[5] - t[1]) - (t[4] - t[0]) * (t[3] - t[1])) / 2;
    }
    // An L is two bars: less than its box, more than a third of it.
    glyph_metrics m;
    ASSERT_TRUE(glyph_outline_metrics(latin, U'L', m));
    const double box = m.black_box_width * m.black_box_height;
    EXPECT_LT(area, box);
    EXPECT_GT(area, box / 3);
    glyph_mesh outline;
    ASSERT_TRUE(build_glyph_mesh(latin, U'L', false, outline));
    EXPECT_TRUE(outline.triangles.empty());
    EXPECT_EQ(outline.lines.size(), 6u * 4u);  // six corners, each a segment of two points
}

}  // namespace

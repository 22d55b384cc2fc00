// Drawn text compared with reference pictures. Set CELVAN_UPDATE_REFERENCES=1 to rewrite them.
#include "foundation/markup_layout.h"
#include "foundation/outline_font.h"
#include "foundation/text_batch.h"
#include "platform/gl_offscreen.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int width = 160;
constexpr int height = 64;

struct picture {
    std::vector<unsigned char> rgb;  // top row first
};

bool write_png(const std::string& path, const picture& p) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, path.c_str(), 0, p.rgb.data(), width * 3, nullptr);
}

bool read_png(const std::string& path, picture& p) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    if (image.width != width || image.height != height) {
        png_image_free(&image);
        return false;
    }
    p.rgb.assign(PNG_IMAGE_SIZE(image), 0);
    return png_image_finish_read(&image, nullptr, p.rgb.data(), width * 3, nullptr);
}

class text_render : public testing::Test {
  protected:
    gl_offscreen_context context;
    outline_font font;  // display lists belong to this test's context
    glyph_atlas atlas;  // and so do the atlas's textures
    bool batched = false;

    void SetUp() override {
        std::string error;
        if (!open_gl_offscreen(context, width, height, error)) GTEST_SKIP() << error;
        font.ruby_scale = 0.5f;  // as the program sets it
    }

    // White text 32 pixels per em, its baseline 8 pixels up from the bottom left.
    picture render(const std::string& text, bool markup = false) {
        glViewport(0, 0, width, height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, width, 0, height, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glTranslatef(4, 8, 0);
        glScalef(32, 32, 1);
        glColor3f(1, 1, 1);
        if (batched) {
            text_batch batch;
            batch.atlas = &atlas;
            batch.frame.origin = {4, 8, 0};
            batch.frame.x_axis = {32, 0, 0};
            batch.frame.y_axis = {0, 32, 0};
            const text_drawer saved = font.drawer;
            font.drawer = batch_text_drawer(batch);
            draw_text(font, text, 0.0f);
            font.drawer = saved;
            glLoadIdentity();
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            draw_text_batch(batch);
            glDisable(GL_BLEND);
        } else if (markup) {
            text_object object = make_text_object(text);
            draw_markup(object, font);
        } else {
            draw_text(font, text, 0.0f);
        }
        glFinish();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        std::vector<unsigned char> bottom_up(width * height * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, bottom_up.data());
        picture p;
        p.rgb.resize(bottom_up.size());
        for (int y = 0; y < height; ++y)
            std::copy_n(&bottom_up[static_cast<std::size_t>((height - 1 - y) * width * 3)],
                        width * 3, &p.rgb[static_cast<std::size_t>(y * width * 3)]);
        return p;
    }

    static long lit_pixels(const picture& p) {
        long n = 0;
        for (std::size_t i = 0; i < p.rgb.size(); i += 3) n += p.rgb[i] > 127;
        return n;
    }

    // Within one level per channel of the reference; on failure the actual picture and the
    // difference are written next to the test for a look.
    static void expect_matches(const picture& actual, const std::string& name) {
        const std::string reference_path = std::string(CELVAN_TEST_DATA_DIR) + "/" + name + ".png";
        if (std::getenv("CELVAN_UPDATE_REFERENCES")) {
            ASSERT_TRUE(write_png(reference_path, actual));
            return;
        }
        picture reference;
        if (!read_png(reference_path, reference)) {
            write_png(name + "_actual.png", actual);
            FAIL() << "no reference " << reference_path;
        }
        picture difference;
        difference.rgb.resize(actual.rgb.size());
        int worst = 0;
        long off = 0;
        for (std::size_t i = 0; i < actual.rgb.size(); ++i) {
            const int d = std::abs(actual.rgb[i] - reference.rgb[i]);
            difference.rgb[i] = static_cast<unsigned char>(std::min(255, d * 16));
            worst = std::max(worst, d);
            off += d > 1;
        }
        if (worst > 1) {
            write_png(name + "_actual.png", actual);
            write_png(name + "_difference.png", difference);
        }
        EXPECT_LE(worst, 1) << name << ": " << off << " channel values differ by more than 1";
    }
};

TEST_F(text_render, latin_text_matches_its_reference) {
    const picture p = render("Celvan");
    EXPECT_GT(lit_pixels(p), 500);
    expect_matches(p, "text_celvan");
}

TEST_F(text_render, kanji_match_their_reference) {
    const picture p = render("星座");
    EXPECT_GT(lit_pixels(p), 500);
    expect_matches(p, "text_seiza");
}

TEST_F(text_render, ruby_reading_matches_its_reference) {
    const picture p = render("{冥王星|めいおうせい}");
    expect_matches(p, "text_ruby_pluto");
    // The reading stands above the base: light in the rows above one em over the baseline.
    long above = 0;
    for (int y = 0; y < height - 8 - 34; ++y)
        for (int x = 0; x < width; ++x)
            above += p.rgb[static_cast<std::size_t>((y * width + x) * 3)] > 127;
    EXPECT_GT(above, 50);
    // The same text in markup draws the same reading over the same base.
    const picture markup = render("{冥王星|めいおうせい}", true);
    EXPECT_GT(lit_pixels(markup), lit_pixels(p) * 9 / 10);
}

TEST_F(text_render, kanji_come_from_the_japanese_face) {
    // The default double-byte face is a Windows font; the kanji must come from IPAexGothic.
    ASSERT_TRUE(find_glyph(font.double_byte, U'星'));
    ASSERT_TRUE(font.double_byte.faces);
    EXPECT_EQ(glyph_face_family(*font.double_byte.faces, U'星'), "IPAexGothic");
    const picture from_default = render("星");

    outline_font named;
    set_face_name(named.double_byte, "IPAexGothic");
    std::swap(font.double_byte.faces, named.double_byte.faces);
    font.double_byte.glyphs.clear();
    const picture from_named = render("星");
    EXPECT_GT(lit_pixels(from_default), 200);
    EXPECT_EQ(from_default.rgb, from_named.rgb);
}

TEST_F(text_render, a_glyph_list_ends_at_the_advance) {
    // The second 'A' of "AA" starts one advance (as the metrics say) after the first.
    const glyph* a = find_glyph(font.single_byte, U'A');
    ASSERT_TRUE(a);
    const picture one = render("A");
    const picture two = render("AA");
    auto leftmost = [](const picture& p, const picture* without) {
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y) {
                const std::size_t i = static_cast<std::size_t>((y * width + x) * 3);
                if (p.rgb[i] > 127 && (!without || without->rgb[i] <= 127)) return x;
            }
        return -1;
    };
    const int first = leftmost(one, nullptr);
    const int second = leftmost(two, &one);
    ASSERT_GE(first, 0);
    EXPECT_NEAR(second - first, a->advance * 32.0f, 1.5f);
}

TEST_F(text_render, outlines_as_lines_when_not_filled) {
    const long filled = lit_pixels(render("O"));
    font.single_byte.polygons = false;
    font.single_byte.glyphs.clear();
    const long outlined = lit_pixels(render("O"));
    EXPECT_GT(outlined, 40);
    EXPECT_LT(outlined, filled / 2);
}

int failed_builds = 0;

bool any_metrics(glyph_cache&, char32_t, glyph_metrics& out) {
    out = {0.5f, 0.7f, 0.75f};
    return true;
}

bool failing_build(glyph_cache&, char32_t, std::uint32_t) {
    ++failed_builds;
    return false;
}

const glyph_source broken_outlines{any_metrics, failing_build};

TEST_F(text_render, an_outline_that_fails_is_left_out_once_and_keeps_its_place) {
    font.single_byte.source = &broken_outlines;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    draw_text(font, "AA", 0.0f);
    draw_text(font, "A", 0.0f);
    EXPECT_EQ(failed_builds, 1);
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    EXPECT_FLOAT_EQ(m[12], 3 * 0.75f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(text_render, an_error_left_by_earlier_drawing_does_not_fail_the_next_glyph) {
    glEnable(0x7FFF);  // GL_INVALID_ENUM, left pending
    EXPECT_NE(glyph_display_list(font.single_byte, U'0'), 0u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Centre and amount of the lit pixels (channel values summed).
struct ink {
    double x = 0, y = 0, total = 0;
};
ink ink_of(const std::vector<unsigned char>& rgb) {
    ink k;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double v = rgb[static_cast<std::size_t>((y * width + x) * 3)];
            k.x += v * x;
            k.y += v * y;
            k.total += v;
        }
    if (k.total > 0) {
        k.x /= k.total;
        k.y /= k.total;
    }
    return k;
}

TEST_F(text_render, batched_text_covers_what_the_outline_lists_cover) {
    for (const char* text : {"NGC1976", "Orion", "M^2", "ii"}) {
        SCOPED_TRACE(text);
        const ink lists = ink_of(render(text).rgb);
        batched = true;
        const ink quads = ink_of(render(text).rgb);
        batched = false;
        ASSERT_GT(lists.total, 0);
        // The same ink in the same place. The lists' edges are aliased (a 5.5-pixel stem lights
        // 5 or 6 pixels), so the two differ by up to a pixel and a sixth of the ink; a wrong
        // advance, scale or row order would be off by many pixels.
        EXPECT_NEAR(quads.x, lists.x, 1.0);
        EXPECT_NEAR(quads.y, lists.y, 1.0);
        EXPECT_NEAR(quads.total / lists.total, 1.0, 0.2);
    }
}

}  // namespace

// The screen overlays drawn in the frame, alone, against small reference pictures.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <set>

#include "core/configuration.h"
#include "app/frame_composition.h"
#include "core/screen_geometry.h"
#include "foundation/astro.h"
#include "foundation/outline_font.h"
#include "foundation/units.h"
#include "render_harness.h"
#include "render_scene.h"
#include "solar_system/target_position.h"
#include "solar_system/time_hub.h"

namespace {

// Read by only_overlays on each draw call and refilled by frame(), so it holds the names of the
// draw steps the current picture may contain.
std::set<std::string> overlays_drawn;

// Only the overlays under test are drawn; the scene stays black.
bool only_overlays(const char* name, const view_state*) {
    // True tells the frame code that the hook has dealt with this step, so a name missing from the
    // set is skipped; false lets the program draw it itself.
    return overlays_drawn.count(name) == 0;
}

// The glyph caches are globals that outlive a test, while their display lists belong to one GL
// context. SetUp passes false: the numbers left in the caches come from an earlier context and
// must not be deleted in the new one. TearDown passes true while its own context is still open.
void forget_glyphs(bool delete_lists) {
    for (glyph_cache* cache : {&text_font.single_byte, &text_font.double_byte}) {
        for (const auto& [code, g] : cache->glyphs)
            if (delete_lists && g.display_list != 0) glDeleteLists(g.display_list, 1);
        cache->glyphs.clear();
    }
    // The atlas is emptied along with the caches, so that labels too are built afresh in the next
    // context.
    reset_glyph_atlas(label_atlas());
}

class overlay_render : public ::testing::Test {
  protected:
    void SetUp() override {
        // A skip here still runs TearDown, which is why that checks context.state before it
        // touches any GL list.
        if (!harness.open(240, 160)) GTEST_SKIP() << harness.error;
        harness.prepare();
        forget_glyphs(false);
        // Replaces config and the view as a whole, so it has to come before the single settings
        // below and before any change a test makes.
        set_test_view();
        settings.date_shown = false;
        settings.key_help_shown = false;
        settings.realtime_mode = false;
        settings.subtitles_shown = false;
        settings.current_image_index = 0;
        settings.controller_connected = false;
        // 2024 March 5, 11:07:09 UT: 20:07:09 at the default nine hours east.
        set_pending_time(julian_date_from_calendar(2024, 3, 5, 11, 7, 9));
        frame_hook = only_overlays;
    }
    void TearDown() override {
        // The harness member closes the context only in its destructor, after TearDown, so the
        // lists can still be deleted here.
        if (harness.context.state) forget_glyphs(true);
        stop_hook();
        overlays_drawn.clear();
        config = configuration();
        settings.date_shown = true;
        settings.key_help_shown = false;
        view_mode = space_view;
    }
    image_buffer frame(std::initializer_list<const char*> drawn) {
        // The set is replaced, not added to: a second call in one test draws only the names of
        // that call.
        overlays_drawn = std::set<std::string>(drawn.begin(), drawn.end());
        return harness.render();
    }
    render_harness harness;
};

struct box {
    // Starts inside out, so the first matching pixel sets all four sides; x1 stays -1 only when no
    // pixel matched, which is what empty() reads.
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    bool empty() const { return x1 < 0; }
};

template <class Test>
box bounds(const image_buffer& image, Test test) {
    // The sides are inclusive: a single match at (5, 7) gives x0 = x1 = 5 and y0 = y1 = 7.
    box b;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (test(pixel_at(image, x, y))) {
                b.x0 = std::min(b.x0, x);
                b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x);
                b.y1 = std::max(b.y1, y);
            }
    return b;
}

TEST_F(overlay_render, english_date_at_the_bottom) {
    settings.date_shown = true;
    const image_buffer shot = frame({"draw_date"});
    EXPECT_EQ(compare_with_reference("overlay_date_english", shot), "");
    // Centred, in the lower part of the view (y counts from the bottom).
    const box text = bounds(shot, [](const rgb_pixel& p) { return p.g > 20; });
    // Stops here when there is no text, since the middle of an empty box would be a huge,
    // meaningless number.
    ASSERT_FALSE(text.empty());
    // The picture is 240 wide, so its middle is 120; text from 60 to 178, say, has its middle at
    // 119 and passes.
    EXPECT_NEAR((text.x0 + text.x1) / 2.0, 120, 6);
    EXPECT_LT(text.y1, 80);
}

TEST_F(overlay_render, japanese_date_in_real_time_mode) {
    config.ui_language = 0;
    settings.date_shown = true;
    settings.realtime_mode = true;
    EXPECT_EQ(compare_with_reference("overlay_date_japanese", frame({"draw_date"})), "");
}

TEST_F(overlay_render, date_fades_out_far_from_the_sun) {
    settings.date_shown = true;
    // View distances are in parsecs; this turns the 11 and 21 light years below into them. The
    // first picture keeps set_test_view's 1 parsec, about 3.26 light years.
    const double pc_per_ly = 1.0 / light_years_per_parsec;
    const auto brightest = [](const image_buffer& image) {
        int most = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const rgb_pixel p = pixel_at(image, x, y);
                // Takes the strongest channel of any pixel, so the result does not depend on the
                // colour of the text.
                most = std::max({most, p.r, p.g, p.b});
            }
        return most;
    };
    const int near = brightest(frame({"draw_date"}));
    set_view_distance(11 * pc_per_ly);
    const int half = brightest(frame({"draw_date"}));
    set_view_distance(21 * pc_per_ly);
    const int gone = brightest(frame({"draw_date"}));
    // Without this a date that never shows would pass the two checks below with 0, 0 and 0.
    EXPECT_GT(near, 40);
    // Half the alpha: about half as bright (glyph edges round on their own).
    EXPECT_NEAR(half, near / 2.0, near * 0.1);
    EXPECT_EQ(gone, 0);
}

TEST_F(overlay_render, key_help_table) {
    settings.key_help_shown = true;
    EXPECT_EQ(compare_with_reference("overlay_key_help", frame({"draw_key_help"})), "");
}

// The caption carries this machine's name, so it is judged by its colour and place.
TEST_F(overlay_render, waiting_caption_of_a_display_machine_by_its_eye) {
    // Together with controller_connected = false from SetUp this makes a display machine that
    // still waits for its controller.
    config.network_mode = true;
    config.controller = false;
    struct row {
        char eye;
        bool red, green;
        bool above_centre;
    };
    const row rows[] = {{'L', true, false, true}, {'R', false, true, false}};
    for (const row& r : rows) {
        set_eye_letter(r.eye);
        const image_buffer shot = frame({"draw_waiting_for_connection"});
        // Each test wants one strong channel and the other nearly dark, so white or yellow text
        // counts as neither red nor green.
        const box red = bounds(shot, [](const rgb_pixel& p) { return p.r > 100 && p.g < 30; });
        const box green = bounds(shot, [](const rgb_pixel& p) { return p.g > 100 && p.r < 30; });
        EXPECT_EQ(!red.empty(), r.red) << r.eye;
        EXPECT_EQ(!green.empty(), r.green) << r.eye;
        const box& text = r.red ? red : green;
        // A missing caption has already failed above; its empty box has no place to check.
        if (text.empty()) continue;
        EXPECT_NEAR((text.x0 + text.x1) / 2.0, 120, 8) << r.eye;
        // The picture is 160 high: the left eye's caption must reach above row 80, the right eye's
        // must end at or below it, which keeps the two apart.
        EXPECT_EQ(text.y1 > 80, r.above_centre) << r.eye << " top " << text.y1;
    }
    // Once the controller is there, nothing is drawn.
    settings.controller_connected = true;
    const image_buffer connected = frame({"draw_waiting_for_connection"});
    EXPECT_TRUE(bounds(connected, [](const rgb_pixel& p) { return p.r + p.g + p.b > 0; }).empty());
    // The loop ends on 'R'; this puts the letter back to 'C'.
    set_eye_letter('C');
}

TEST_F(overlay_render, step_indicator_draws_nothing_for_an_unknown_kind) {
    settings.interaction_mode = 1;
    const auto lit = [](const rgb_pixel& p) { return p.r + p.g + p.b > 30; };
    for (int kind : {1, 2}) {
        settings.step_panel_kind = kind;
        EXPECT_FALSE(bounds(frame({"draw_step_indicator"}), lit).empty()) << kind;
    }
    settings.step_panel_kind = 7;
    EXPECT_TRUE(bounds(frame({"draw_step_indicator"}), lit).empty());
    // TearDown does not touch these two settings, so the test puts them back itself.
    settings.step_panel_kind = 0;
    settings.interaction_mode = 0;
}

}  // namespace

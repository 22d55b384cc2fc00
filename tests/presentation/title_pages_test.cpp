// The arithmetic of the title pages (the roll's place over time, the fly-in depth), the
// texts they draw (the default credit rolls, the notices, the captions) and the picture object.
#include "presentation/title_pages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include <unistd.h>

#include "core/configuration.h"
#include "core/display_settings.h"
#include "foundation/markup_layout.h"
#include "foundation/outline_font.h"
#include "presentation/picture_texture.h"
#include "presentation/sequence_timer.h"

namespace {

// Two levels up from the test data directory; credit_scripts points data_dir_title here, so its
// tests read the repository's own title directory and not copies among the test data.
const std::string repository_title_dir = std::string(CELVAN_TEST_DATA_DIR) + "/../../title";

TEST(title_pages, durations_become_ticks_of_15_ms) {
    struct row {
        float seconds;
        int ticks;
    };
    // The quotient is cut, not rounded: 10 / 0.015 is 666.67 and gives 666. 0.45f lies just below
    // 0.45, so a division by 0.015 in double precision would be cut to 29; the row holds it at 30.
    // The last rows need a test before the conversion, since turning a NaN or an infinity into an
    // int is undefined.
    const row rows[] = {{10.0f, 666},
                        {0.6f, 40},
                        {0.45f, 30},
                        {0.0f, 0},
                        {-1.0f, 0},
                        {std::numeric_limits<float>::quiet_NaN(), 0},
                        {std::numeric_limits<float>::infinity(), 0}};
    for (const row& r : rows) EXPECT_EQ(sequence_ticks(r.seconds), r.ticks) << r.seconds;
}

TEST(title_pages, the_roll_rises_by_its_height_over_the_sequence) {
    struct row {
        float f, dy, y;
    };
    // A text 20 wide and 50 high on a 180-wide roll: scale 9.
    const row rows[] = {{0, 0, -50}, {0.5f, 0, -25}, {1, 0, 0}, {0, 18, -48}, {1, -9, -1}};
    // The scale is roll width over text width, 180 / 20 = 9, and x is minus half the text width. y
    // runs from -50 to 0 in text units, while dy is in roll units and is divided by the scale: 18
    // / 9 moves -50 to -48, and -9 / 9 moves 0 to -1. The tilt comes back with its sign turned.
    for (const row& r : rows) {
        credit_roll_placement p;
        ASSERT_TRUE(place_credit_roll(r.f, 20, 50, 180, r.dy, 12, p));
        EXPECT_FLOAT_EQ(p.scale, 9);
        EXPECT_FLOAT_EQ(p.tilt, -12);
        EXPECT_FLOAT_EQ(p.x, -10);
        EXPECT_FLOAT_EQ(p.y, r.y) << r.f << " " << r.dy;
    }
}

TEST(title_pages, an_empty_roll_has_no_place) {
    credit_roll_placement p;
    EXPECT_FALSE(place_credit_roll(0.5f, 0, 0, 180, 0, 0, p));
    EXPECT_FALSE(place_credit_roll(0.5f, 10, 0, 180, 0, 0, p));
    EXPECT_FALSE(place_credit_roll(0.5f, 10, 5, 0, 0, 0, p)) << "a roll 0 wide divides DY by 0";
    // A NaN compares false with everything, so a guard written as width <= 0 would let this one
    // through.
    EXPECT_FALSE(place_credit_roll(0.5f, std::numeric_limits<float>::quiet_NaN(), 5, 180, 0, 0, p));
}

TEST(title_pages, the_roll_follows_the_sequence_of_its_duration) {
    config = configuration();
    reset_display_settings();
    // The duration must be set before start_sequence, which is handed a finished tick count: 2 /
    // 0.015 = 133.3, cut to 133.
    config.credit_duration = 2.0f;  // 133 ticks
    start_sequence(sequence_credit_roll, sequence_ticks(credit_roll_duration()));
    ASSERT_EQ(settings.sequence_interval.load(), 133);
    float last_y = -1e9f;
    // Seven ticks past the end, to see that the progress stops at 1 and does not carry the roll on
    // beyond 0.
    for (int tick = 0; tick <= 140; ++tick) {
        credit_roll_placement p;
        ASSERT_TRUE(place_credit_roll(sequence_progress(), 30, 60, 180, 0, 5, p));
        // The 60 high text climbs from -60 to 0; at tick 66 it stands at 66 / 133 * 60 - 60, about
        // -30.2.
        const float expected = std::min(tick, 133) / 133.0f * 60 - 60;
        ASSERT_NEAR(p.y, expected, 1e-4f) << tick;
        ASSERT_GE(p.y, last_y);
        last_y = p.y;
        // Ticked after the checks, so the first pass sees a progress of 0.
        tick_sequence();
    }
    EXPECT_FLOAT_EQ(last_y, 0) << "the roll stays at its end";
    reset_display_settings();
}

TEST(title_pages, the_title_flies_in_from_the_start_depth) {
    struct row {
        float f, depth;
    };
    // The depth is (1 - f) times the start depth: 0.75 * 0.1 = 0.075 at a quarter of the way. A
    // negative start keeps its sign, as the check after the loop shows.
    for (const row r : {row{0, 0.1f}, row{0.25f, 0.075f}, row{1, 0}})
        EXPECT_FLOAT_EQ(fly_in_depth(r.f, 0.1f), r.depth) << r.f;
    EXPECT_FLOAT_EQ(fly_in_depth(0.5f, -2), -1);
}

// The data directories are shared by the whole process, so TearDown sets them up afresh; a test
// may therefore redirect data_dir_title itself without putting it back.
class credit_scripts : public ::testing::Test {
  protected:
    void SetUp() override { set_data_directory(data_dir_title, repository_title_dir); }
    void TearDown() override { init_data_directories(); }
};

TEST_F(credit_scripts, both_default_rolls_parse_and_measure) {
    for (const char* name : {"credit_roll_E.txt", "credit_roll_J.txt"}) {
        SCOPED_TRACE(name);
        text_object roll;
        ASSERT_TRUE(load_credit_script(name, roll));
        EXPECT_EQ(roll.group_depth, 0) << "a group left open";
        bool names_celvan = false;
        // A run counts only if it begins with the name, as find must return 0; one such run is
        // enough.
        for (const std::string& run : roll.runs) names_celvan |= run.find("Celvan") == 0;
        EXPECT_TRUE(names_celvan);
        const layout_extent e = measure_markup(roll, text_font);
        EXPECT_GT(e.width, 10);
        EXPECT_GT(e.height - e.depth, 20) << "fewer lines than the roll has";
    }
}

TEST_F(credit_scripts, a_missing_empty_or_malformed_script_rolls_nothing) {
    // Filled beforehand, because an object that was empty from the start could not show that a
    // failed load clears it.
    text_object roll = make_text_object("left over");
    EXPECT_FALSE(load_credit_script("no_such_roll.txt", roll));
    EXPECT_TRUE(roll.tokens.empty()) << "the object is cleared";

    // The process id keeps test processes that run at the same time out of each other's files.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("celvan_rolls_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    set_data_directory(data_dir_title, dir.string());
    std::ofstream(dir / "empty.txt").close();
    // The unnamed stream is destroyed at the end of the statement, which writes out and closes the
    // file before the loader opens it.
    std::ofstream(dir / "open.txt") << "\\Center {never closed";
    // An empty script is not a load error. It measures as nothing, and place_credit_roll is what
    // refuses to roll it.
    ASSERT_TRUE(load_credit_script("empty.txt", roll));
    const layout_extent e = measure_markup(roll, text_font);
    credit_roll_placement p;
    EXPECT_FALSE(place_credit_roll(0.5f, e.width, e.height - e.depth, 180, 0, 0, p));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(load_credit_script("open.txt", roll));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("open.txt"), std::string::npos);
    std::filesystem::remove_all(dir);
}

TEST(title_pages, the_notices_and_captions_parse_whole) {
    // Success from parse_markup alone is not enough here: the cursor must have reached the end of
    // the source, no group may remain open, and at least one run of text must have come out, so an
    // empty source fails.
    auto parses_whole = [](const std::string& source) {
        text_object object = init_empty_text_object();
        std::size_t cursor = 0;
        return parse_markup(object, source, cursor) && cursor == source.size() &&
               object.group_depth == 0 && !object.runs.empty();
    };
    for (int language = 0; language < 3; ++language)
        EXPECT_TRUE(parses_whole(notice_markup(language))) << language;
    for (int program = 0; program < program_caption_count; ++program) {
        EXPECT_TRUE(parses_whole(caption_markup(program, true))) << program;
        EXPECT_TRUE(parses_whole(caption_markup(program, false))) << program;
    }
    EXPECT_EQ(program_caption(7), nullptr);
    EXPECT_EQ(program_caption(-1), nullptr);
    // Where program_caption gives a null pointer, caption_markup gives an empty string for the
    // same number.
    EXPECT_EQ(caption_markup(7, true), "");
    EXPECT_STREQ(program_caption(2)->title_j, " {天|あま}の{川|がわ}の{秘密|ひみつ}");
    EXPECT_STREQ(default_title_text(true), "Ostrevane");
}

TEST(picture_texture_object, a_name_marks_the_picture_and_a_new_name_reloads_it) {
    picture_texture p;
    EXPECT_FALSE(picture_present(p));
    set_picture_file(p, "Title.PNG");
    EXPECT_TRUE(picture_present(p));
    // Set by hand, so that the test sees whether the flag survives a new name without reading any
    // file.
    p.loaded = true;
    set_picture_file(p, "title.png");
    EXPECT_TRUE(p.loaded) << "the same name without regard to case";
    // The first spelling stays, since a name that differs only in case changes nothing.
    EXPECT_EQ(p.file_name, "Title.PNG");
    set_picture_file(p, "other.png");
    EXPECT_FALSE(p.loaded);
    EXPECT_EQ(p.file_name, "other.png");
    set_picture_file(p, "");
    EXPECT_FALSE(picture_present(p));
}

TEST(picture_texture_object, an_unreadable_picture_is_reported_once_and_not_drawn) {
    const std::filesystem::path bad = std::filesystem::temp_directory_path() /
                                      ("celvan_bad_" + std::to_string(getpid()) + ".png");
    std::ofstream(bad) << "not a picture";
    picture_texture p;
    set_picture_file(p, bad.string());
    // One capture spans both loads, so a second report would land in the same text.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(load_picture(p));
    EXPECT_FALSE(load_picture(p));
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find(bad.string()), std::string::npos);
    // The first and last places of the name agree only if it occurs once; the check before this
    // one rules out that it is absent.
    EXPECT_EQ(message.find(bad.string()), message.rfind(bad.string())) << "reported every try";
    EXPECT_FALSE(p.loaded);
    EXPECT_EQ(p.texture, 0u);
    EXPECT_EQ(p.width, 0);
    // Named again (the image display does so each time it shows it): tried again.
    set_picture_file(p, bad.string());
    // Naming the same file keeps a loaded picture but clears a remembered failure, so this load
    // must report again. It needs a capture of its own, as fetching the text ended the first.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(load_picture(p));
    EXPECT_NE(testing::internal::GetCapturedStderr().find(bad.string()), std::string::npos);
    std::filesystem::remove(bad);
}

TEST(picture_texture_object, a_picture_fits_its_box_with_its_own_aspect) {
    struct row {
        double r, box_w, box_h, sx, sy;
    };
    // r is height over width, and the results are in units where the box is 1 high and 4 / 3 wide.
    // With r = 0.5 the width limits: 4 / 3 wide, half that high. With r = 2 the height limits: 1
    // high, 1 / 2 wide.
    const row rows[] = {
        {0.5, 4, 3, 4.0 / 3, 2.0 / 3},  // wide picture in a 4:3 box: full width
        {2.0, 4, 3, 0.5, 1},            // tall picture: full height
        {0.75, 4, 3, 4.0 / 3, 1},       // the box's own aspect fills it
        {1, 0, 3, 0, 0},                // no box
        {0, 4, 3, 0, 0},                // no picture
    };
    for (const row& r : rows) {
        // Started at -1, so the zeros expected for a missing box or picture have to be written by
        // picture_fit.
        double sx = -1, sy = -1;
        picture_fit(r.r, r.box_w, r.box_h, sx, sy);
        EXPECT_DOUBLE_EQ(sx, r.sx) << r.r;
        EXPECT_DOUBLE_EQ(sy, r.sy) << r.r;
    }
}

}  // namespace

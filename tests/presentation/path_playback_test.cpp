/*
 * Checks which path times a camera path preview and a recording visit, and that playing comes to
 * an end for short intervals too. The counters are first stepped by hand with plain interval
 * lists, then driven through the real sequence timer over the global path pool. Preview and
 * recording advance by different rules, so the same intervals give two different lists of times.
 * The last test covers the names of captured files.
 */
#include "presentation/path_playback.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/display_settings.h"
#include "presentation/camera_path.h"
#include "presentation/sequence_timer.h"

namespace {

// Adds up the intervals to get the time of each key frame: {3, 2, 50} gives {0, 3, 5}. The last
// interval leads nowhere and is left out.
std::vector<int> start_times(const std::vector<int>& it) {
    std::vector<int> T = {0};
    for (std::size_t i = 0; i + 1 < it.size(); ++i) T.push_back(T.back() + it[i]);
    return T;
}

// The path times the preview shows: the start, then one per tick until playing ends, as the
// timed sequence drives it (a step while the countdown is positive); {-1} when it never ends.
std::vector<int> previewed(const std::vector<int>& it) {
    const std::vector<int> T = start_times(it);
    playback_counters c;
    int countdown = begin_playback(c, it);
    std::vector<int> shown;
    if (c.playing) shown.push_back(0);
    for (int tick = 0; c.playing; ++tick) {
        // Still playing with no countdown left means that the timer would take no further step.
        // The tick limit catches a countdown that never runs out.
        if (tick > 10000 || countdown <= 0) return {-1};  // stuck: would play for ever
        // The step receives the countdown already lowered by one and returns the value to go on
        // with, as a timer tick would.
        countdown = step_playback(c, countdown - 1, it);
        if (c.playing) shown.push_back(T[c.key_frame] + c.sub_frame);
    }
    return shown;
}

std::vector<int> recorded(const std::vector<int>& it) {
    const std::vector<int> T = start_times(it);
    recording_counters c;
    std::vector<int> times;
    do {
        // The time is noted before the first advance, so a path of one interval of 1 still records
        // a frame. Frame numbers must run from 0 without gaps.
        times.push_back(T[c.key_frame] + c.sub_frame);
        EXPECT_EQ(c.frame_number, static_cast<int>(times.size()) - 1);
    } while (advance_recording(c, it) && times.size() < 10000);
    return times;
}

TEST(path_playback, previews_and_recordings_cover_the_expected_path_times) {
    struct row {
        std::vector<int> intervals;  // the last key frame's interval is not used
        std::vector<int> preview;
        // In the row {5, 4, 3, 50} the key frames lie at 0, 5 and 9. The recording takes all 12
        // times, one for each unit of the intervals in use. The preview passes over 5 and 9, where
        // a new segment begins, and ends before showing 11.
        std::vector<int> recording;
    } rows[] = {
        {{3, 50}, {0, 1}, {0, 1, 2}},
        {{3, 2, 50}, {0, 1, 2}, {0, 1, 2, 3, 4}},
        {{2, 50}, {0}, {0, 1}},
        {{1, 50}, {}, {0}},
        {{1, 1, 1, 50}, {}, {0, 1, 2}},
        {{3, 1, 2, 50}, {0, 1, 2}, {0, 1, 2, 3, 4, 5}},
        {{1, 3, 50}, {0, 2}, {0, 1, 2, 3}},
        {{5, 4, 3, 50}, {0, 1, 2, 3, 4, 6, 7, 8, 10}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(::testing::PrintToString(r.intervals));
        EXPECT_EQ(previewed(r.intervals), r.preview);
        EXPECT_EQ(recorded(r.intervals), r.recording);
    }
}

TEST(path_playback, every_playback_ends_and_a_new_one_starts_at_time_zero) {
    playback_counters c;
    const std::vector<int> it = {1, 1, 50};
    // An interval of 1 counts down from 0: playing must end at once rather than never.
    EXPECT_EQ(begin_playback(c, it), 0);
    EXPECT_FALSE(c.playing);
    const std::vector<int> longer = {4, 50};
    int countdown = begin_playback(c, longer);
    while (c.playing) countdown = step_playback(c, countdown - 1, longer);
    // The same counters are used again after a finished run, so anything left over from it would
    // show in the key frame or sub frame.
    begin_playback(c, longer);
    EXPECT_TRUE(c.playing);
    EXPECT_EQ(c.key_frame, 0);
    EXPECT_EQ(c.sub_frame, 0);
    // A single key frame has no segment to play, so there must be neither a countdown nor a
    // playing flag.
    EXPECT_FALSE(begin_playback(c, {7}) > 0 || c.playing);
}

// Three key frames with interval 3 give two segments, from 0 to 3 and from 3 to 6. The pool is
// global and is emptied again after each test.
class timed_playback : public ::testing::Test {
protected:
    void SetUp() override {
        path_pool = {};
        for (int i = 0; i < 3; ++i) {
            path_pool.entries[i].it = 3;
            path_pool.entries[i].tp = {double(i), 0, 0};
        }
        path_pool.count = 3;
    }
    void TearDown() override {
        // The timer is taken from the path first; path_preview_running is then called for its
        // effect, with its result unused, while the pool still holds the key frames.
        start_sequence(0, 0);
        path_preview_running();
        path_pool = {};
    }
};

TEST_F(timed_playback, the_tick_plays_the_path_to_its_end_and_frees_the_timer) {
    ASSERT_TRUE(start_path_playback());
    EXPECT_TRUE(path_preview_running());
    EXPECT_EQ(settings.sequence_mode.load(), 6);
    int ticks = 0;
    // The limit of 100 turns a playback that does not end into a failed count instead of a hanging
    // test.
    while (path_preview_running() && ticks < 100) {
        tick_sequence();
        ++ticks;
    }
    EXPECT_EQ(ticks, 4);  // path times 1, 2 and 4 shown; the fourth step ends it
    EXPECT_EQ(settings.sequence_mode.load(), 0);
    EXPECT_EQ(settings.sequence_countdown.load(), 0);
    // Played again, it starts over at path time 0.
    ASSERT_TRUE(start_path_playback());
    EXPECT_EQ(path_playback_state().key_frame, 0);
    EXPECT_EQ(path_playback_state().sub_frame, 0);
}

TEST_F(timed_playback, another_sequence_taking_the_timer_ends_the_playback) {
    ASSERT_TRUE(start_path_playback());
    tick_sequence();
    // The new sequence takes the timer in the middle of the path, and the playback must give way
    // without having reached its end.
    start_sequence(3, 100);
    EXPECT_FALSE(path_preview_running());
    EXPECT_FALSE(path_playback_state().playing);
    path_pool.count = 1;
    EXPECT_FALSE(start_path_playback());
}

TEST(path_playback, capture_files_are_named_by_type) {
    EXPECT_EQ(image_sequence_name("mv_C_", 0, false), "mv_C_00000.tga");
    // Five digits is the least width, not the most: a larger frame number is written in full, so
    // names stay unique past 99999.
    EXPECT_EQ(image_sequence_name("mv_C_", 123456, true), "mv_C_123456.png");
    // A '%' in the configured prefix is text, not a format.
    EXPECT_EQ(image_sequence_name("a%s%n_", 7, true), "a%s%n_00007.png");
    std::vector<std::string> six;
    for (char d : {'L', 'C', 'R'})
        for (char e : {'L', 'R'}) six.push_back(six_view_name("mv_C_", d, e, 0, false));
    // The name adds its own underscore before the two view letters, so a prefix that ends in one
    // gives two in a row.
    EXPECT_EQ(six, (std::vector<std::string>{"mv_C__LL_00000.tga", "mv_C__LR_00000.tga",
                                             "mv_C__CL_00000.tga", "mv_C__CR_00000.tga",
                                             "mv_C__RL_00000.tga", "mv_C__RR_00000.tga"}));
    EXPECT_EQ(six_view_name("mv_C_", 'R', 'L', 42, true), "mv_C__RL_00042.png");
    // Face and eye appear in both the directory and the file name.
    EXPECT_EQ(cube_face_directory(cube_face_names[0], 'L') + "/" +
                  cube_face_name("mv_C_", cube_face_names[0], 'L', 0),
              "cubic_movie/LFT_L/mv_C__LFT_L_00000.tga");
    EXPECT_EQ(cube_face_directory(cube_face_names[5], 'R') + "/" +
                  cube_face_name("mv_C_", cube_face_names[5], 'R', 0),
              "cubic_movie/BCK_R/mv_C__BCK_R_00000.tga");
}

}  // namespace

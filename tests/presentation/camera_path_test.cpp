/*
 * Checks interpolation along a camera path, the text format that stores it and the calls that edit
 * it. prepare_path turns key frames into start times, arc lengths and camera positions, and
 * interpolate_path reads that result at a given time. The path_file tests format prepared frames,
 * parse them back and feed in damaged records. The path_editing tests work on the global path_pool
 * and path_edit, which their fixture resets around each test.
 */
#include "presentation/camera_path.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

#include "core/display_settings.h"
#include "foundation/math3d.h"

namespace {

constexpr double d1 = 2.0;  // object distance per parsec of viewing distance

// The yaw, in radians, turns the frame about the y axis. cm is not set here: tests that need it
// read it from the frames prepare_path returns.
key_frame frame_at(vec3d tp, double yaw, float sc, int it, int ty = 0, int fx = 0, float lr = 1) {
    key_frame f;
    f.tp = tp;
    f.orientation = quatd_from_axis_angle(yaw, {0, 1, 0});
    f.sc = sc;
    f.Lr = lr;
    f.it = it;
    f.ty = ty;
    f.fx = fx;
    return f;
}

double gap(const vec3d& a, const vec3d& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

bool finite(const path_view& v) {
    return std::isfinite(v.tp.x) && std::isfinite(v.tp.y) && std::isfinite(v.tp.z) &&
           std::isfinite(v.cm.x) && std::isfinite(v.orientation.w) && std::isfinite(v.sc) &&
           std::isfinite(v.Lr);
}

// Each type must hit its key frames, not just pass near them. The targets bend and sc jumps by a
// factor of 100 between two frames, so a loose curve would show.
TEST(camera_path, the_view_passes_through_every_key_frame_of_every_type) {
    for (int type : {0, 1, 2}) {
        const std::vector<key_frame> frames = {
            frame_at({0, 0, 0}, 0.0, 1.0f, 10, type, 0, 1.0f),
            frame_at({5, 1, 0}, 0.5, 10.0f, 4, type, 0, 4.0f),
            frame_at({6, 3, 2}, 1.0, 0.1f, 7, type, 0, 0.5f),
            frame_at({9, 3, 2}, 1.2, 1.0f, 50, type, 0, 2.0f)};
        prepared_path p;
        prepare_path(frames, 4, d1, p);
        // Start times are running sums of it: 0, 10, 10 + 4 and 14 + 7. The last frame starts no
        // segment, so its 50 adds nothing.
        ASSERT_EQ(p.T, (std::vector<double>{0, 10, 14, 21}));
        for (int i = 0; i < 3; ++i) {
            const path_view v = interpolate_path(p, p.T[i], d1);
            SCOPED_TRACE("type " + std::to_string(type) + " key " + std::to_string(i));
            EXPECT_NEAR(gap(v.tp, frames[i].tp), 0, 1e-9);
            // The allowance is relative because sc runs from 0.1 to 10 here.
            EXPECT_NEAR(v.sc, frames[i].sc, 1e-5 * frames[i].sc);
            EXPECT_NEAR(v.Lr, frames[i].Lr, 1e-5);
            // q and -q are the same rotation, so the sign of w is left out.
            EXPECT_NEAR(std::fabs(v.orientation.w), std::fabs(frames[i].orientation.w), 1e-9);
            // The camera sits D(sc) behind the target.
            EXPECT_NEAR(gap(v.cm, v.tp), d1 * v.sc, 1e-6);
        }
        // Just before the end the view nears the last key frame.
        const path_view end = interpolate_path(p, 20.999, d1);
        EXPECT_LT(gap(end.tp, frames[3].tp), 0.01);
    }
}

TEST(camera_path, linear_targets_move_evenly_and_two_key_cubic_equals_linear) {
    const std::vector<key_frame> frames = {frame_at({0, 0, 0}, 0.0, 1.0f, 8),
                                           frame_at({8, 0, 0}, 0.3, 2.0f, 8)};
    for (int type : {0, 1, 2}) {
        std::vector<key_frame> f = frames;
        // The only segment starts at frame 0, so changing that frame's type is enough. With no
        // further neighbours to bend it, the curve must match the straight line.
        f[0].ty = type;
        prepared_path p, linear;
        prepare_path(f, 2, d1, p);
        prepare_path(frames, 2, d1, linear);
        for (int m = 0; m < 8; ++m) {
            const path_view v = interpolate_path(p, m, d1);
            EXPECT_NEAR(v.tp.x, interpolate_path(linear, m, d1).tp.x, 1e-9) << type << " " << m;
            if (type == 0) {
                // The target covers 8 units in 8 ticks, so tick m lies at x = m.
                EXPECT_NEAR(v.tp.x, m, 1e-12);
            }
        }
    }
}

TEST(camera_path, a_fixed_camera_stays_while_the_view_turns_and_the_distance_changes) {
    std::vector<key_frame> frames = {frame_at({0, 0, 0}, 0.0, 1.0f, 5, 0, 1),
                                     frame_at({3, 0, 0}, 0.8, 3.0f, 5)};
    prepared_path p;
    prepare_path(frames, 2, d1, p);
    // Frame 0 has fx set to 1, so its camera position must hold for the whole segment. The target
    // has to stay d1 * sc away from it while sc goes from 1 to 3.
    const vec3d camera = p.frames[0].cm;
    for (int m = 0; m < 5; ++m) {
        const path_view v = interpolate_path(p, m, d1);
        EXPECT_NEAR(gap(v.cm, camera), 0, 1e-12);
        EXPECT_NEAR(gap(v.tp, v.cm), d1 * v.sc, 1e-6);
    }
    EXPECT_GT(interpolate_path(p, 4, d1).sc, 1.5f);
}

TEST(camera_path, repeated_camera_positions_fall_back_to_even_progress) {
    // Key frames 1 and 2 are the same view: no arc length over that segment, and the middle
    // tangent's weights are both zero on one side.
    for (int type : {1, 2}) {
        const std::vector<key_frame> frames = {
            frame_at({0, 0, 0}, 0.0, 1.0f, 4, type), frame_at({4, 0, 0}, 0.0, 1.0f, 4, type),
            frame_at({4, 0, 0}, 0.0, 1.0f, 4, type), frame_at({4, 0, 0}, 0.0, 1.0f, 4, type)};
        prepared_path p;
        prepare_path(frames, 4, d1, p);
        // A division by the zero segment length would show up here as NaN or infinity.
        for (double g : p.gS) EXPECT_TRUE(std::isfinite(g));
        // Three segments of 4 ticks end at 12; half-tick steps visit the key times and points
        // between them.
        for (double x = 0; x < 12; x += 0.5) EXPECT_TRUE(finite(interpolate_path(p, x, d1))) << x;
        // Tick 6 is halfway through the segment from 4 to 8, and both its ends have x = 4.
        EXPECT_NEAR(interpolate_path(p, 6, d1).tp.x, 4, 1e-12);
    }
}

TEST(camera_path, arc_lengths_keep_small_steps_far_from_the_origin) {
    // Steps of a metre at 1 AU: in single precision they vanish into rounding.
    const double au = 4.84813681109536e-6, metre = 3.240779289e-17;
    std::vector<key_frame> frames;
    // Frames lie 1000 metres apart, about 3.2e-14 parsecs, while neighbouring floats near 1 AU
    // differ by about 4.5e-13. Orientation and sc are the same in all four, so target and camera
    // move by equal steps.
    for (int i = 0; i < 4; ++i) frames.push_back(frame_at({au + i * 1e3 * metre, 0, 0}, 0.0, 1e-12f, 3, 1));
    prepared_path p;
    prepare_path(frames, 4, 1e-9, p);
    for (int i = 1; i < 4; ++i) EXPECT_NEAR(p.S[i] - p.S[i - 1], 1e3 * metre, 1e-3 * 1e3 * metre);
}

TEST(camera_path, brightness_follows_a_natural_spline_and_slerp_takes_the_short_way) {
    const std::vector<double> T = {0, 1, 2}, y = {0, 1, 0};
    const std::vector<double> y2 = setup_spline(T, y);
    EXPECT_DOUBLE_EQ(y2[0], 0);
    EXPECT_DOUBLE_EQ(y2[2], 0);
    // With knots one apart and zero curvature at both ends, 4 * y2 = 6 * ((0 - 1) - (1 - 0)) =
    // -12, which gives -3.
    EXPECT_NEAR(y2[1], -3, 1e-12);
    EXPECT_NEAR(evaluate_spline(T, y, y2, 1), 1, 1e-12);
    // The straight line gives 0.5 here, and the curvature term adds (0.125 - 0.5) * -3 / 6 =
    // 0.1875.
    EXPECT_NEAR(evaluate_spline(T, y, y2, 0.5), 0.6875, 1e-12);

    const quatd a = quatd_from_axis_angle(0.2, {0, 0, 1});
    const quatd b = quatd_from_axis_angle(0.6, {0, 0, 1});
    // The same rotation as b with every sign flipped. Blending towards it without flipping back
    // would take the long way round and miss 0.4, the midpoint of 0.2 and 0.6.
    const quatd minus_b = {-b.w, -b.x, -b.y, -b.z};
    const quatd mid = slerp_quaternions(a, minus_b, 0.5);
    const quatd expected = quatd_from_axis_angle(0.4, {0, 0, 1});
    EXPECT_NEAR(mid.w, expected.w, 1e-12);
    EXPECT_NEAR(mid.z, expected.z, 1e-12);
}

// The values cover large and tiny exponents, negative numbers, all three types and both fx
// settings. The prepared frames are returned, not f, because the round trip also compares cm.
std::vector<key_frame> sample_frames() {
    std::vector<key_frame> f = {frame_at({1.5e-5, -2.25, 3e8}, 0.1, 3.0f, 7, 1, 0, 0.25f),
                                frame_at({-4, 5, 6}, 2.0, 1e-7f, 1, 2, 1, 8.0f),
                                frame_at({0, 0, 1}, -1.0, 12.5f, 50, 0, 0, 1.0f)};
    prepared_path p;
    prepare_path(f, 3, d1, p);
    return p.frames;
}

void expect_same_frames(const std::vector<key_frame>& a, const std::vector<key_frame>& b) {
    // A failing ASSERT returns from this helper only: the loop cannot run past the shorter list,
    // but the calling test goes on.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The text keeps six decimals of the mantissa, so the allowance is relative. The tiny
        // constant keeps it above zero where the expected coordinate is 0.
        EXPECT_NEAR(a[i].tp.x, b[i].tp.x, 1e-6 * std::fabs(b[i].tp.x) + 1e-300);
        EXPECT_NEAR(a[i].tp.z, b[i].tp.z, 1e-6 * std::fabs(b[i].tp.z) + 1e-300);
        // The sample frames turn about the y axis only, so w and y hold the whole rotation.
        EXPECT_NEAR(a[i].orientation.w, b[i].orientation.w, 1e-6);
        EXPECT_NEAR(a[i].orientation.y, b[i].orientation.y, 1e-6);
        EXPECT_NEAR(a[i].sc, b[i].sc, 1e-6 * b[i].sc);
        EXPECT_NEAR(a[i].Lr, b[i].Lr, 1e-6 * b[i].Lr);
        EXPECT_EQ(a[i].it, b[i].it);
        EXPECT_EQ(a[i].ty, b[i].ty);
        EXPECT_EQ(a[i].fx, b[i].fx);
    }
}

TEST(path_file, writes_the_fixed_layout_and_reads_it_back) {
    const std::vector<key_frame> frames = sample_frames();
    const std::string text = format_path_file(2460000.5, frames, 3);
    // These 40 characters take in the date, the blank line, the first header and the start of tp.
    EXPECT_EQ(text.substr(0, 40), "JD = 2460000.500000\n\nFrame = 0\ntp:1.5000");
    EXPECT_NE(text.find("\nsc:3.000000e+00\nLr:2.500000e-01\nit:7\nty:1\nfx:0\n\nFrame = 1\n"),
              std::string::npos);
    const path_file_contents c = parse_path_file(text, {});
    EXPECT_TRUE(c.errors.empty());
    ASSERT_TRUE(c.has_date);
    EXPECT_DOUBLE_EQ(c.julian_date, 2460000.5);
    expect_same_frames(c.frames, frames);
    // The camera positions recomputed from what was read are those that were written.
    prepared_path p;
    prepare_path(c.frames, 3, d1, p);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(gap(p.frames[i].cm, frames[i].cm), 0, 1e-5);
}

TEST(path_file, a_decimal_comma_locale_changes_nothing) {
    const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"};
    const char* set = nullptr;
    // setlocale returns null and changes nothing for an absent locale, so the loop ends with the
    // first installed one active.
    for (const char* n : names)
        if ((set = std::setlocale(LC_NUMERIC, n))) break;
    if (!set) GTEST_SKIP() << "no decimal-comma locale installed";
    const std::vector<key_frame> frames = sample_frames();
    const std::string text = format_path_file(2460000.5, frames, 3);
    const path_file_contents c = parse_path_file(text, {});
    // Both formatting and parsing have run under the comma by now. Restoring comes before the
    // checks so that no outcome leaves it set for later tests.
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(text.find(','), std::string::npos);
    EXPECT_TRUE(c.errors.empty());
    expect_same_frames(c.frames, frames);
}

TEST(path_file, bad_records_are_refused_by_line_and_the_others_stay) {
    const std::string good = "tp:1 2 3\ncm:0 0 0\nor:1 0 0 0\nsc:2\nLr:1\nit:5\nty:0\nfx:0\n\n";
    struct row {
        const char* name;
        std::string record;
        const char* line;  // the line number the message names
    } rows[] = {
        {"interval 0", "tp:1 2 3\nor:1 0 0 0\nsc:2\nLr:1\nit:0\n", "line 23:"},
        {"negative scale", "tp:1 2 3\nor:1 0 0 0\nsc:-2\nLr:1\nit:5\n", "line 23:"},
        {"scale not a number", "tp:1 2 3\nsc:abc\n", "line 25:"},
        {"zero L_ref", "Lr:0\n", "line 23:"},
        {"no rotation", "or:0 0 0 0\n", "line 23:"},
        {"infinite target", "tp:inf 0 0\n", "line 23:"},
        {"two numbers for three", "tp:1 2\n", "line 24:"},
        {"unknown field", "zz:1\n", "line 24:"},
    };
    for (const row& r : rows) {
        const std::string text = "JD = 2451545.0\n\nFrame = 0\n" + good + "Frame = 1\n" + good +
                                 "Frame = 2\n" + r.record + "Frame = 3\n" + good;
        const path_file_contents c = parse_path_file(text, {});
        SCOPED_TRACE(r.name);
        // Frames 0, 1 and 3 remain: a refused record ends neither the parse nor the records after
        // it.
        EXPECT_EQ(c.frames.size(), 3u);
        ASSERT_EQ(c.errors.size(), 1u);
        EXPECT_NE(c.errors[0].find(r.line), std::string::npos) << c.errors[0];
    }
    // A refused date costs one error but not the frame that follows.
    const path_file_contents nan_date = parse_path_file("JD = nan\n\nFrame = 0\n" + good, {});
    EXPECT_FALSE(nan_date.has_date);
    EXPECT_EQ(nan_date.frames.size(), 1u);
    EXPECT_EQ(nan_date.errors.size(), 1u);
}

// The second argument of parse_path_file supplies starting values: tp and it are replaced by the
// text, while sc and ty stay as they are in base.
TEST(path_file, a_missing_field_keeps_the_entry_it_reads_into) {
    key_frame base = frame_at({7, 7, 7}, 0.0, 4.0f, 33, 2, 1, 3.0f);
    const path_file_contents c =
        parse_path_file("JD = 2451545.0\n\nFrame = 0\ntp:1 2 3\nit:9\n", {base});
    ASSERT_EQ(c.frames.size(), 1u);
    EXPECT_EQ(c.frames[0].tp.x, 1);
    EXPECT_EQ(c.frames[0].it, 9);
    EXPECT_EQ(c.frames[0].sc, 4.0f);
    EXPECT_EQ(c.frames[0].ty, 2);
}

// path_pool, path_edit and settings are globals, so they are reset on both sides of a test.
// path_info_shown has to be true, since store_key_frame stores nothing while it is false.
class path_editing : public ::testing::Test {
protected:
    void SetUp() override {
        path_pool = {};
        path_edit = {};
        settings.path_info_shown.store(true);
    }
    void TearDown() override {
        settings.path_info_shown.store(false);
        path_pool = {};
        path_edit = {};
    }
};

TEST_F(path_editing, appending_twice_makes_two_frames_and_a_copy_at_the_append_position) {
    store_key_frame();
    store_key_frame();
    EXPECT_EQ(path_pool.count, 2);
    // Position 2 is one past the last frame. Its entry is filled already, as a copy of entry 1,
    // but is not counted.
    EXPECT_EQ(path_pool.current, 2);
    EXPECT_EQ(path_pool.entries[2].it, path_pool.entries[1].it);
    EXPECT_EQ(path_edit.interval, 50);
    EXPECT_EQ(path_info_lines(false, 0, 0)[0], "Current frame = 2   Frames = 2");
}

TEST_F(path_editing, the_pool_grows_past_its_first_thousand_entries) {
    for (int i = 0; i < 1005; ++i) store_key_frame();
    EXPECT_EQ(path_pool.count, 1005);
    // 1005 frames plus the entry at the append position.
    EXPECT_GE(path_pool.entries.size(), 1006u);
}

TEST_F(path_editing, re_recording_moves_on_and_deleting_at_the_end_changes_nothing) {
    for (int i = 0; i < 5; ++i) store_key_frame();
    // 17 marks this entry so that the steps below can follow it.
    path_pool.entries[3].it = 17;
    select_key_frame(2);
    store_key_frame();
    // Storing over frame 2 replaces it without adding one, then moves to frame 3 and loads its
    // interval, 17.
    EXPECT_EQ(path_pool.current, 3);
    EXPECT_EQ(path_edit.interval, 17);
    // With five frames, 5 is the append position, where there is no frame to delete.
    select_key_frame(5);
    delete_key_frame();
    EXPECT_EQ(path_pool.count, 5);
    select_key_frame(1);
    delete_key_frame();
    EXPECT_EQ(path_pool.count, 4);
    // Deleting frame 1 moves the later entries down by one, so the marked entry goes from 3 to 2.
    EXPECT_EQ(path_pool.entries[2].it, 17);
    path_edit.interval = 1;
    // The interval does not go below 1; the parser likewise refuses it:0.
    change_interval(-1);
    EXPECT_EQ(path_edit.interval, 1);
    settings.path_info_shown.store(false);
    store_key_frame();
    EXPECT_EQ(path_pool.count, 4);
}

}  // namespace

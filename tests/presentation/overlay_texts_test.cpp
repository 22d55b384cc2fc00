/*
 * Compares the strings and alpha values of the on-screen panels with exact expected results. The
 * builders are plain functions of their arguments, so the tests need no window or shared settings.
 * Where a language is passed, 2 gives English and 0 and 1 give Japanese. Most cases sit on an edge
 * of the formatting: padding, rounding, a change of unit, or input outside a table.
 */
#include "presentation/overlay_texts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Shortens the building of a calendar_time. The fields from month to minute are cast to 8 bits
// without a range check, so callers must pass values that fit.
calendar_time at(int year, int month, int day, int hour, int minute, double second) {
    calendar_time t;
    t.year = year;
    t.month = static_cast<std::uint8_t>(month);
    t.day = static_cast<std::uint8_t>(day);
    t.hour = static_cast<std::uint8_t>(hour);
    t.minute = static_cast<std::uint8_t>(minute);
    t.second = second;
    return t;
}

TEST(date_overlay, english_date_pads_day_and_time_and_shows_seconds_only_in_real_time) {
    struct row {
        calendar_time time;
        bool real_time;
        const char* expected;
    };
    // Seconds are cut, not rounded: 9.6 shows as 09, so 59.6 cannot turn into 60. The year is
    // padded to four places with a space, which is why two spaces stand before 987.
    const row rows[] = {
        {at(2024, 3, 5, 20, 7, 9.6), false, "Mar 05, 2024   20:07"},
        {at(2024, 3, 5, 20, 7, 9.6), true, "Mar 05, 2024   20:07:09"},
        {at(1999, 12, 31, 0, 0, 0), true, "Dec 31, 1999   00:00:00"},
        {at(987, 1, 1, 9, 30, 0), false, "Jan 01,  987   09:30"},
    };
    for (const row& r : rows) EXPECT_EQ(english_date_text(r.time, r.real_time), r.expected);
}

TEST(date_overlay, japanese_fields_carry_their_readings) {
    const japanese_date_fields f = japanese_date_text(at(2024, 3, 5, 20, 7, 9), true);
    EXPECT_EQ(f.year, "2024{年|ねん}");
    // Month and day are padded to two places with a space, where the English day uses a zero. The
    // braces hold the written form and its reading, divided by a bar.
    EXPECT_EQ(f.month, " 3{月|がつ}");
    EXPECT_EQ(f.day, " 5{日|にち}");
    EXPECT_EQ(f.time, "20:07");
    EXPECT_EQ(f.seconds, ":09");
    // The seconds are a field of their own, left empty outside real time, while the hour and
    // minute stay the same.
    EXPECT_EQ(japanese_date_text(at(2024, 3, 5, 20, 7, 9), false).seconds, "");
}

// A Julian Date without a fraction falls at noon. Adding 9 hours gives 21:00 on the same day;
// adding 15 gives 27, which is 03:00 on the following day, so the date must carry over.
TEST(date_overlay, local_time_is_ahead_of_ut_by_the_time_zone) {
    // J2000.0 is 2000 January 1, 12:00 UT; nine hours east it is 21:00.
    const calendar_time t = local_calendar_time(2451545.0, 9.0);
    EXPECT_EQ(t.year, 2000);
    EXPECT_EQ(t.month, 1);
    EXPECT_EQ(t.day, 1);
    EXPECT_EQ(t.hour, 21);
    EXPECT_EQ(t.minute, 0);
    // Fifteen hours east it is the next day.
    EXPECT_EQ(local_calendar_time(2451545.0, 15.0).day, 2);
}

TEST(date_overlay, fades_out_in_space_from_two_to_twenty_light_years) {
    struct row {
        bool space;
        double ly;
        float expected;
    };
    // The base alpha of 0.5 falls in a straight line between 2 and 20 light years: at 11, half of
    // the range is left, (20 - 11) / 18, which gives 0.25. Outside space the distance has no
    // effect, even at 1000.
    const row rows[] = {
        {false, 1000, 0.5f}, {true, 0.0, 0.5f},  {true, 2.0, 0.5f},
        {true, 11.0, 0.25f}, {true, 20.0, 0.0f},
    };
    for (const row& r : rows)
        EXPECT_FLOAT_EQ(date_overlay_alpha(r.space, r.ly, 0.5f), r.expected) << r.ly;
    // Beyond the range the result is negative, which can be told from the 0 reached at exactly 20.
    EXPECT_LT(date_overlay_alpha(true, 20.01, 0.5f), 0);
    // A NaN must also come out as a negative number; a NaN result would fail this comparison.
    EXPECT_LT(date_overlay_alpha(true, std::numeric_limits<double>::quiet_NaN(), 0.5f), 0);
}

TEST(step_indicator, names_the_time_step_or_the_eye_separation) {
    // The first argument picks the text: 1 names the time step at the given index, 2 prints the
    // eye separation. The argument not in use is ignored.
    EXPECT_EQ(step_indicator_text(1, 0, 6.4f, 2), "10 sec.");
    EXPECT_EQ(step_indicator_text(1, 9, 6.4f, 2), "100 years");
    EXPECT_EQ(step_indicator_text(1, 6, 6.4f, 0), "１ヶ月");
    EXPECT_EQ(step_indicator_text(1, 2, 6.4f, 1), "１０分");
    EXPECT_EQ(step_indicator_text(2, 2, 6.4f, 2), "6.4 cm");
    // 12.25 has an exact binary form, so it is a true tie between 12.2 and 12.3 and goes to the
    // even digit.
    EXPECT_EQ(step_indicator_text(2, 2, 12.25f, 0), "12.2 cm");
    for (int kind : {3, -1, 255}) EXPECT_EQ(step_indicator_text(kind, 2, 6.4f, 2), "") << kind;
}

TEST(step_indicator, a_time_step_outside_the_table_has_no_name) {
    // The named steps have indexes 0 to 9, so -1 and 10 are the nearest values outside on either
    // side.
    for (int index : {-1, 10, 1000}) {
        EXPECT_EQ(time_step_name(index, 2), "") << index;
        EXPECT_EQ(step_indicator_text(1, index, 6.4f, 0), "") << index;
    }
}

TEST(version_panel, lists_the_version_and_the_catalogue_sizes) {
    EXPECT_EQ(version_line(), "Version 1.1.0");
    // The last count does not fit in 32 bits and must be printed whole. A count of zero still gets
    // its line.
    const std::vector<std::string> lines = catalogue_size_lines(116520, 0, 12345678901LL);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "116520 Stars");
    EXPECT_EQ(lines[1], "0 Nearby Galaxies");
    EXPECT_EQ(lines[2], "12345678901 Distant Galaxies");
}

TEST(debug_panel, shows_the_brightness_reference_date_distance_and_window) {
    // Powers of ten make the logarithms easy to check: 1000 pc gives 3 and a brightness of 100
    // gives 2.
    const std::vector<std::string> lines = debug_info_lines(100.0f, 2451545.25, 1000.0, 640, 480);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "L_ref = 1.00e+02");
    EXPECT_EQ(lines[1], "Julian Date = 2451545.250000");
    EXPECT_EQ(lines[2], "Scale = 1.000e+03 pc");
    EXPECT_EQ(lines[3], "Log Scale = 3.000e+00  Log L_r_e_f = 2.000e+00");
    EXPECT_EQ(lines[4], "Window size = (640,480)");
    // Nothing to take the log of shows 0.
    EXPECT_EQ(debug_info_lines(0.0f, 0, 0, 1, 1)[3],
              "Log Scale = 0.000e+00  Log L_r_e_f = 0.000e+00");
}

// Camera and anchor differ only in y, so the distance between them is exactly distance_pc. The
// shared x of 1 pc gives a position that is not zero, 3.09e+16 m.
view_info_input space_input(double distance_pc, int language) {
    view_info_input in;
    in.space = true;
    in.camera_pc = {1, 0, 0};
    in.anchor_pc = {1, distance_pc, 0};
    in.orientation = {1, 0, 0, 0};
    in.language = language;
    return in;
}

TEST(view_panel, space_view_gives_positions_in_metres_and_distance_in_ly_or_au) {
    const double ly_in_pc = astro_units().ly_in_pc;
    // The two distances lie on either side of one light year, where the unit changes: 1.01 ly is
    // still told in light years, 0.99 ly as about 63,000 AU.
    std::vector<std::string> lines = view_info_lines(space_input(1.01 * ly_in_pc, 2));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Position of Viewpoint : (3.09e+16 0.00e+00 0.00e+00)");
    EXPECT_EQ(lines[2], "Distance : 9.6e+15 m   (1.0e+00 ly)");
    EXPECT_EQ(lines[3], "Orientation : (1.00e+00 0.00e+00 0.00e+00 0.00e+00)");
    // Just under a light year is told in astronomical units.
    lines = view_info_lines(space_input(0.99 * ly_in_pc, 2));
    EXPECT_EQ(lines[2], "Distance : 9.4e+15 m   (6.3e+04 AU)");
    lines = view_info_lines(space_input(0.99 * ly_in_pc, 0));
    EXPECT_EQ(lines[2], "距離 : 9.4e+15 m   (6.3e+04 天文単位)");
    // Searching backwards from position 0 can match only at the start, so this checks the label
    // without fixing the numbers after it.
    EXPECT_EQ(lines[1].rfind("ターゲットの位置 : (", 0), 0u) << lines[1];
}

TEST(view_panel, surface_view_gives_the_field_and_the_azimuth_from_the_north) {
    view_info_input in;
    in.space = false;
    in.field_of_view_deg = 45;
    in.surface_altitude_deg = 22.5f;
    struct row {
        float azimuth;
        const char* shown;
    };
    // The shown azimuth is 180 minus the input, brought into the range from 0 to 360: 200 gives
    // -20 and so 340, and -90 gives 270.
    const row rows[] = {{200, "340.0"}, {0, "180.0"}, {180, "0.0"}, {-90, "270.0"}};
    for (const row& r : rows) {
        in.surface_azimuth_deg = r.azimuth;
        in.language = 2;
        const std::vector<std::string> lines = view_info_lines(in);
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[2], "View Angle : 45.00 deg");
        EXPECT_EQ(lines[3],
                  std::string("View direction : Azimuth=") + r.shown + "deg  Altitude=22.5deg");
        in.language = 1;
        EXPECT_EQ(view_info_lines(in)[3],
                  std::string("視線方向 : 方位角=") + r.shown + "度  高度=22.5度");
    }
    in.language = 0;
    EXPECT_EQ(view_info_lines(in)[2], "視野角 : 45.00 度");
}

TEST(key_help, fifteen_rows_from_the_menu_key_to_the_city_lights) {
    ASSERT_EQ(key_help_row_count, 15);
    EXPECT_STREQ(key_help_rows[0].key, "X");
    EXPECT_STREQ(key_help_rows[0].text, "メニューを開く");
    EXPECT_STREQ(key_help_rows[2].key, "1 + 矢印キー");
    EXPECT_STREQ(key_help_rows[11].key, "C");
    EXPECT_STREQ(key_help_rows[11].text, "画面をキャプチャする('capture.png')");
    EXPECT_STREQ(key_help_rows[14].key, "L");
    EXPECT_STREQ(key_help_rows[14].text, "夜景表示の切り替え");
    // The size is in bytes, not characters: "1 + 矢印キー" has 8 characters but takes 16 bytes in
    // UTF-8, so the limit is reached sooner with Japanese text.
    for (const key_help_row& row : key_help_rows) EXPECT_LT(std::string(row.key).size(), 20u);
}

TEST(waiting_caption, names_the_machine) {
    EXPECT_EQ(waiting_caption("node3"), "node3  接続待機中");
    EXPECT_EQ(fps_text(59.94f), "fps = 59.9");
    EXPECT_EQ(fps_text(0), "fps = 0.0");
}

}  // namespace

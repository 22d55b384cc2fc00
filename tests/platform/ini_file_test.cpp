/*
 * Checks lookups in parsed INI text and the two number parsers, parse_int_prefix and
 * parse_c_float, on tables of odd input. The texts are built in place, so no INI file is read. The
 * last test switches LC_NUMERIC, which is state of the whole process, and has to set it back.
 */
#include "platform/ini_file.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>

TEST(ini_file, sections_and_keys_match_without_case_and_values_are_trimmed) {
    const ini_file ini = parse_ini_text(
        "; comment\r\n"
        "[System]\r\n"
        "  Language =  English  \r\n"
        "multipleLAUNCH=1\r\n"
        "Quoted = \"  spaced  \"\r\n"
        "Empty=\r\n"
        "[ network ]\n"
        "Port=50005\n"
        "Port=1\n"  // the first occurrence wins
        "no equals sign here\n"
        "[SYSTEM]\n"
        "Language=Japanese\n"  // a repeated section does not override what came first
        "PBuffer=1\n");
    EXPECT_EQ(ini_string(ini, "system", "LANGUAGE", "Default"), "English");
    EXPECT_EQ(ini_int(ini, "System", "MultipleLaunch", 0), 1);
    EXPECT_EQ(ini_string(ini, "System", "Quoted", ""), "  spaced  ");
    EXPECT_EQ(ini_string(ini, "System", "Empty", "dflt"), "");
    // The key exists with an empty value: the string lookup returns that, but the integer lookup
    // takes the default.
    EXPECT_EQ(ini_int(ini, "System", "Empty", 7), 7);
    EXPECT_EQ(ini_int(ini, "Network", "Port", 0), 50005);
    EXPECT_EQ(ini_int(ini, "System", "PBuffer", 0), 1);
    EXPECT_FALSE(ini_value(ini, "Network", "no equals sign here").has_value());
    EXPECT_EQ(ini_string(ini, "Missing", "Key", "dflt"), "dflt");
    EXPECT_EQ(ini_int(ini, "System", "Missing", -3), -3);
}

TEST(ini_file, keys_before_any_section_and_comment_lines_are_not_keys) {
    const ini_file ini = parse_ini_text("Stray=1\n[A]\n;Key=2\n#Key=3\nKey=4");
    EXPECT_EQ(ini_int(ini, "A", "Key", 0), 4);
    // Stray comes before the first header, so even an empty section name does not reach it.
    EXPECT_EQ(ini_int(ini, "", "Stray", 9), 9);
}

// Reading stops at the first character that cannot continue a decimal number, so "0x10" gives 0
// and "3.9" gives 3. Values outside 32 bits clamp to the nearer limit.
TEST(ini_file, integers_take_their_decimal_prefix_as_the_profile_calls_do) {
    struct row {
        const char* text;
        int value;
    } rows[] = {
        {"42", 42},
        {"  -17", -17},
        {"+8", 8},
        {"12abc", 12},
        {"abc", 0},
        {"0x10", 0},
        {"3.9", 3},
        {"99999999999", 2147483647},
        {"-99999999999", -2147483647 - 1},
    };
    for (const auto& r : rows) EXPECT_EQ(parse_int_prefix(r.text), r.value) << r.text;
}

TEST(ini_file, floats_read_like_a_percent_f_conversion) {
    struct row {
        const char* text;
        bool converts;
        float value;
        std::size_t used;
    } rows[] = {
        {"217.3", true, 217.3f, 5}, {"  1.5abc", true, 1.5f, 5}, {"-2e3", true, -2000.0f, 4},
        {".5", true, 0.5f, 2},      {"1.", true, 1.0f, 2},       {"abc", false, 0, 0},
        {"", false, 0, 0},          {"-", false, 0, 0},          {"0x1p3", true, 8.0f, 5},
    };
    for (const auto& r : rows) {
        // No row expects 99, so a count left unwritten fails the comparison below.
        std::size_t used = 99;
        const auto value = parse_c_float(r.text, &used);
        ASSERT_EQ(value.has_value(), r.converts) << r.text;
        // A refused text has no value to dereference, and its count is not checked.
        if (!r.converts) continue;
        EXPECT_FLOAT_EQ(*value, r.value) << r.text;
        EXPECT_EQ(used, r.used) << r.text;
    }
    EXPECT_TRUE(std::isnan(*parse_c_float("nan")));
    EXPECT_TRUE(std::isinf(*parse_c_float("1e99")));
}

// A locale whose decimal separator is a comma; built into a private directory when the system
// has none installed.
const char* select_decimal_comma_locale() {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"})
        if (const char* found = std::setlocale(LC_NUMERIC, name)) return found;
    const std::string dir = testing::TempDir() + "celvan_locales";
    const std::string command = "mkdir -p '" + dir + "' && localedef -i de_DE -f UTF-8 '" + dir +
                                "/de_DE.UTF-8' >/dev/null 2>&1";
    // A null result makes the caller skip its test.
    if (std::system(command.c_str()) != 0) return nullptr;
    // glibc searches LOCPATH for locales, so it must be set before the setlocale call below.
    setenv("LOCPATH", dir.c_str(), 1);
    return std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
}

TEST(ini_file, numbers_ignore_a_decimal_comma_locale) {
    if (!select_decimal_comma_locale()) GTEST_SKIP() << "no locale with a decimal comma";
    // Under a decimal comma, strtod stops at the point and returns 1, which proves that the locale
    // is active.
    const double plain = std::strtod("1.25", nullptr);
    const auto value = parse_c_float("1.25");
    // Restored before the assertions, because a failing ASSERT leaves the test at once and later
    // tests would inherit the comma.
    std::setlocale(LC_NUMERIC, "C");
    ASSERT_EQ(plain, 1.0) << "the locale did not take effect";
    ASSERT_TRUE(value.has_value());
    EXPECT_FLOAT_EQ(*value, 1.25f);
}

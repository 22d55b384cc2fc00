/*
 * Checks the UTF-8 helpers, the conversion of CP932 text to UTF-8, and reading files line by line.
 * Decoding moves a byte position forward, and damaged input must still advance it so that loops
 * over a text finish. Conversion keeps text that is already valid UTF-8 and reads the legacy
 * samples as CP932. The file test writes one temporary file and reads it twice, first as converted
 * lines and then raw.
 */
#include "foundation/text_encoding.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include <cstdio>
#include <filesystem>

TEST(utf8, one_multibyte_character_is_one_character) {
    const std::string text =
        "a\xE6\x98\x9F"
        "b";  // a星b
    EXPECT_EQ(utf8_length(text), 3u);
    EXPECT_EQ(utf8_char_length(text, 1), 3u);
    // Both input and output: it starts on the first byte of the three-byte character and ends at
    // 4, on the 'b'.
    std::size_t pos = 1;
    EXPECT_EQ(utf8_decode(text, pos), U'\u661F');
    EXPECT_EQ(pos, 4u);
    EXPECT_EQ(utf8_prefix(text, 2), "a\xE6\x98\x9F");
}

TEST(utf8, broken_sequences_step_one_byte_and_never_past_the_end) {
    struct row {
        std::string text;
        // Each byte of a broken sequence counts as one character, so the three surrogate bytes
        // give 3.
        std::size_t chars;
    } rows[] = {
        {"\xE6\x98", 2},          // truncated at the end
        {"\xC0\x80", 2},          // overlong
        {"\xED\xA0\x80", 3},      // surrogate
        {"\xF4\x90\x80\x80", 4},  // past U+10FFFF
        {"\xFF", 1},
    };
    for (const auto& r : rows) {
        EXPECT_FALSE(is_valid_utf8(r.text));
        EXPECT_EQ(utf8_length(r.text), r.chars);
        std::size_t pos = 0;
        // U+FFFD stands in for the bad byte, and the position moves by exactly one.
        EXPECT_EQ(utf8_decode(r.text, pos), 0xFFFDu);
        EXPECT_EQ(pos, 1u);
    }
}

TEST(utf8, append_round_trips) {
    // One character for each UTF-8 length, from 1 to 4 bytes.
    for (char32_t cp : {U'A', U'\u00E9', U'\u661F', U'\U0001F30D'}) {
        std::string s;
        utf8_append(s, cp);
        std::size_t pos = 0;
        EXPECT_EQ(utf8_decode(s, pos), cp);
        EXPECT_EQ(pos, s.size());
    }
}

TEST(cp932, legacy_text_is_converted_and_backslash_survives) {
    // "星\a" in CP932: 0x90 0xAF, then a backslash, which SHIFT_JIS would turn into a yen sign.
    const std::string legacy = "\x90\xAF\\a";
    // 0x90 can only continue a UTF-8 character, not start one, which is what marks this text as
    // legacy.
    EXPECT_FALSE(is_valid_utf8(legacy));
    EXPECT_EQ(text_to_utf8(legacy), "\xE6\x98\x9F\\a");
    // A second byte 0x5C inside a character ("ソ" is 0x83 0x5C) stays part of that character.
    EXPECT_EQ(text_to_utf8("\x83\x5C"), "\xE3\x82\xBD");
}

TEST(cp932, utf8_is_kept_and_bom_dropped) {
    EXPECT_EQ(text_to_utf8("\xEF\xBB\xBF\xE6\x98\x9F"), "\xE6\x98\x9F");
    EXPECT_EQ(text_to_utf8("plain"), "plain");
}

TEST(text_files, lines_lose_cr_and_any_length_is_read) {
    // The process id in the name keeps test runs going on at the same time from sharing a file.
    const auto path = std::filesystem::temp_directory_path() /
                      ("celvan_text_lines_" + std::to_string(getpid()) + ".txt");
    const std::string long_line(5000, 'x');
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("one\r\n\x90\xAF\r\n", f);
        // This last line has no line feed and must still come back whole.
        std::fputs(long_line.c_str(), f);
        std::fclose(f);
    }
    std::vector<std::string> lines;
    ASSERT_TRUE(read_text_file_lines(path.string(), lines));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "one");
    EXPECT_EQ(lines[1], "\xE6\x98\x9F");
    EXPECT_EQ(lines[2], long_line);

    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::string line;
    ASSERT_TRUE(read_raw_line(f, line));
    EXPECT_EQ(line, "one");
    ASSERT_TRUE(read_raw_line(f, line));
    ASSERT_TRUE(read_raw_line(f, line));
    EXPECT_EQ(line.size(), 5000u);
    EXPECT_FALSE(read_raw_line(f, line));
    std::fclose(f);
    std::filesystem::remove(path);
    // The file is gone by now, so opening it must be reported as a failure.
    EXPECT_FALSE(read_text_file_lines(path.string(), lines));
}

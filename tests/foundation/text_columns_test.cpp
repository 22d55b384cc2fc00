/*
 * Checks three helpers for fixed-column text: one reads padded lines from a stdio stream, one
 * picks a byte range out of a line, and one shapes text to fit a width. Reader cases with a stream
 * go through pieces, which puts the text into a temporary file and collects what comes back until
 * the reader returns false. The other cases call their function directly on literals. Tables hold
 * each input beside its expected result, and a failure prints part of the row to identify it.
 */
#include "foundation/text_columns.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Every piece read_text_line gives for the text, until it reports the end.
std::vector<std::string> pieces(const std::string& text, int n) {
    // tmpfile opens in binary mode, so CR LF reaches the reader unchanged, and the file is deleted
    // when closed.
    std::FILE* f = std::tmpfile();
    EXPECT_NE(f, nullptr);
    if (!f) return {};
    std::fwrite(text.data(), 1, text.size(), f);
    // Going from writing to reading on one stream needs a reposition in between; this also returns
    // to the first byte.
    std::rewind(f);
    // The loop below gives up at 100 pieces, so a reader that never reports the end fails the
    // comparison instead of hanging.
    std::vector<std::string> result;
    // A reader that appended to the line instead of replacing it would show "stale" in the first
    // piece.
    std::string line = "stale";
    while (read_text_line(line, f, n) && result.size() < 100) result.push_back(line);
    std::fclose(f);
    return result;
}

}  // namespace

TEST(read_text_line, lines_are_padded_and_comments_skipped) {
    using lines = std::vector<std::string>;
    struct row {
        const char* what;
        std::string text;
        // Counted as fgets does, so a piece holds n - 1 bytes: n = 5 cuts "abcdefghij" into
        // "abcd", "efgh" and "ij" plus two blanks.
        int n;
        lines expected;
    } rows[] = {
        {"short line padded", "abc\n", 10, {"abc      "}},
        {"only comments", "% one\n%two\n%", 10, {}},
        {"empty file", "", 10, {}},
        {"CR LF dropped", "abc\r\nde\r\n", 6, {"abc  ", "de   "}},
        {"no final line feed", "abc", 6, {"abc  "}},
        {"empty line is blanks", "\nx\n", 4, {"   ", "x  "}},
        {"comments between", "%h\nA\n%c\n%d\nB\n", 3, {"A ", "B "}},
        {"a % later in the line is data", "a%b\n", 4, {"a%b"}},
        {"long line in pieces", "abcdefghij\nk\n", 5, {"abcd", "efgh", "ij  ", "k   "}},
        {"exact fit gives no empty piece", "abcd\nxy\n", 5, {"abcd", "xy  "}},
        {"exact fit before CR LF", "abcd\r\nxy", 5, {"abcd", "xy  "}},
        {"CR at the piece's end", "abc\r\nxy", 4, {"abc", "xy "}},
        {"continuation starting with %", "abcd%efg\n", 5, {"abcd", "%efg"}},
        {"long comment skipped whole", "%" + std::string(30, 'c') + "\nA\n", 5, {"A   "}},
        {"lone CR kept as data", "a\rb\n", 4, {"a\rb"}},
    };
    for (const auto& r : rows) EXPECT_EQ(pieces(r.text, r.n), r.expected) << r.what;
}

TEST(read_text_line, no_room_or_no_stream_is_the_end) {
    // fgets with n = 1 would succeed forever without reading: callers looping on it would hang.
    EXPECT_EQ(pieces("abc\n", 1), std::vector<std::string>{});
    EXPECT_EQ(pieces("abc\n", 0), std::vector<std::string>{});
    std::string line;
    EXPECT_FALSE(read_text_line(line, nullptr, 10));
}

TEST(read_text_line, legacy_bytes_pass_through_uncut) {
    // CP932 text is cut by byte columns first and converted afterwards.
    EXPECT_EQ(pieces("\x90\xAF\x96\xBC\n", 7), std::vector<std::string>{"\x90\xAF\x96\xBC  "});
}

TEST(column_text, fields_are_trimmed_and_bounded_by_the_line) {
    struct row {
        std::string line;
        // Byte positions from 0, both ends included, clamped to the line: -4 to 1 in "abc" gives
        // "ab".
        int first, last;
        bool found;
        std::string text;
    } rows[] = {
        {"  12  Vega   ", 6, 12, true, "Vega"},
        {"  12  Vega   ", 0, 5, true, "12"},
        {"      ", 0, 5, false, ""},
        {"\t word\r", 0, 6, true, "word"},
        {"abcdef", 3, 2, false, ""},
        {"abc", 1, 100, true, "bc"},
        {"abc", 3, 10, false, ""},
        {"abc", -4, 1, true, "ab"},
        {"abc", -4, -1, false, ""},
        {"", 0, 0, false, ""},
        {" \x90\xAF ", 0, 3, true, "\x90\xAF"},
        {"two words ", 0, 9, true, "two words"},
    };
    for (const auto& r : rows) {
        // Rows that find nothing expect an empty string, so the output must be cleared even when
        // the result is false.
        std::string out = "stale";
        EXPECT_EQ(column_text(r.line, r.first, r.last, out), r.found) << r.line << r.first;
        EXPECT_EQ(out, r.text) << r.line << r.first;
    }
}

TEST(column_field, one_line_without_outer_blanks_cut_on_a_character) {
    const struct {
        const char* text;
        // A limit in bytes: the third row has 1 + 3 + 3, and at 5 only the first 4 fit without
        // splitting a character.
        std::size_t width;
        const char* expected;
    } rows[] = {
        {"  M31\tgalaxy \r\n", 20, "M31 galaxy"},
        {"ab cd", 3, "ab"},                                 // no blank left at the cut
        {"x\xE3\x82\xA2\xE3\x82\xA4", 5, "x\xE3\x82\xA2"},  // never half a character
        {" \t ", 4, ""},
    };
    for (const auto& r : rows) EXPECT_EQ(column_field(r.text, r.width), r.expected) << r.text;
}

/*
 * Checks how media list lines, list files and path files are parsed, and how a slot and an image
 * kind are chosen from plain arguments. Line parsing is fed strings directly; the file readers get
 * real files, written byte for byte into a directory that the fixture makes and removes around
 * each test. The readers fill a vector owned by the caller, so several tests pass in one that
 * already holds something, to see whether a read replaces it or leaves it alone.
 */
#include "presentation/media_lists.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The process id and the test name together make the directory name, so test processes running
// side by side do not delete each other's files.
class media_files : public ::testing::Test {
protected:
    std::filesystem::path dir;
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("celvan_media_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // The stream is a temporary that closes at the end of its statement, so the bytes are on file
    // before the path is returned. Binary mode keeps "\r\n" and bytes such as 0xff as given.
    std::string write(const std::string& name, const std::string& bytes) {
        const std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
};

TEST(media_list_line, kind_letter_word_count_and_limits_decide) {
    // The kind is compared only for rows that expect an entry; the 0 in the other rows is filler.
    struct row {
        std::string line;
        media_line_verdict verdict;
        int kind;
    };
    const std::string long_title(256, 't');
    // The first letter of the third word decides the kind, in either case, so "Xmovie" is refused
    // although it contains a valid word. Five words are needed. A ".." is refused as a whole path
    // part, with either slash, while "..a.txt" is just a name that starts with dots. Absolute
    // paths and drive letters are refused too.
    const row rows[] = {
        {"a.txt b.txt Movie Earth Our_planet", media_line_verdict::entry, media_movie},
        {"a.txt b.txt m Earth Our_planet", media_line_verdict::entry, media_movie},
        {"a.txt b.txt audio Tone Beep", media_line_verdict::entry, media_audio},
        {"a.txt b.txt Image Moon Craters", media_line_verdict::entry, media_framed_image},
        {"a.txt b.txt picture Sky Wide", media_line_verdict::entry, media_full_screen_image},
        {"a.txt\tb.txt\tP  Sky\tWide\r", media_line_verdict::entry, media_full_screen_image},
        {"a.txt b.txt Xmovie Earth Our_planet", media_line_verdict::skipped, 0},
        {"a.txt b.txt Movie Earth", media_line_verdict::skipped, 0},
        {"", media_line_verdict::skipped, 0},
        {"a.txt b.txt Movie " + long_title + " c", media_line_verdict::too_long, 0},
        {"a.txt b.txt Movieeeeeeeeeeeeeeeee E c", media_line_verdict::too_long, 0},
        {std::string(254, 'f') + " b.txt Movie E c", media_line_verdict::too_long, 0},
        {"a.txt b.txt Movie E " + std::string(600, 'c'), media_line_verdict::too_long, 0},
        {"sub/a.txt b.txt Movie E c", media_line_verdict::entry, media_movie},
        {"..a.txt b.txt Movie E c", media_line_verdict::entry, media_movie},
        {"../a.txt b.txt Movie E c", media_line_verdict::skipped, 0},
        {"a.txt sub/../../b.txt Movie E c", media_line_verdict::skipped, 0},
        {"a.txt ..\\b.txt Movie E c", media_line_verdict::skipped, 0},
        {"a.txt .. Movie E c", media_line_verdict::skipped, 0},
        {"/etc/a.txt b.txt Movie E c", media_line_verdict::skipped, 0},
        {"C:a.txt b.txt Movie E c", media_line_verdict::skipped, 0},
    };
    for (const row& r : rows) {
        // A new entry for each row keeps a kind parsed earlier from passing for this row's result.
        media_entry e;
        EXPECT_EQ(parse_media_list_line(r.line, "media/", e), r.verdict) << r.line;
        if (r.verdict == media_line_verdict::entry) {
            EXPECT_EQ(e.kind, r.kind) << r.line;
        }
    }
}

TEST(media_list_line, fields_are_placed_in_the_media_directory) {
    media_entry e;
    // The sixth word is dropped and does not become part of the caption.
    ASSERT_EQ(parse_media_list_line("one.txt two.txt M Title Caption extra", "media/", e),
              media_line_verdict::entry);
    EXPECT_EQ(e.list_file, "media/one.txt");
    EXPECT_EQ(e.list_file_2, "media/two.txt");
    EXPECT_EQ(e.title, "Title");
    EXPECT_EQ(e.caption, "Caption");
}

TEST_F(media_files, list_keeps_good_lines_skips_bad_ones_and_stops_at_31) {
    // One good line, then a line with too few words, one with an unknown kind letter and one with
    // a title of 300 characters. Only the first may take a place in the list.
    std::string text = "a b M First One\nshort line\na b Q Wrong kind\n";
    text += "a b M " + std::string(300, 'x') + " c\n";
    for (int i = 0; i < 40; ++i) text += "a b A T" + std::to_string(i) + " c\n";
    std::vector<media_entry> list;
    ASSERT_TRUE(read_media_list_file(write("movies.dat", text), "m/", list));
    // The kept line "First" takes one of the 31 places, which leaves 30 for T0 to T29; T30 to T39
    // are not read in.
    ASSERT_EQ(list.size(), media_list_limit);
    EXPECT_EQ(list[0].title, "First");
    EXPECT_EQ(list[1].title, "T0");
    EXPECT_EQ(list.back().title, "T29");
}

TEST_F(media_files, missing_list_leaves_the_list_as_it_was) {
    // Two entries are there beforehand, so a read that cleared the list before opening the file
    // would be noticed.
    std::vector<media_entry> list(2);
    EXPECT_FALSE(read_media_list_file((dir / "none.dat").string(), "m/", list));
    EXPECT_EQ(list.size(), 2u);
}

TEST_F(media_files, cp932_titles_become_utf8) {
    // "星" in CP932 is 0x90 0xAF.
    std::vector<media_entry> list;
    ASSERT_TRUE(read_media_list_file(write("images.dat", "a b I \x90\xaf c\n"), "", list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].title, "星");
}

TEST_F(media_files, path_file_lines_stop_at_20_and_at_byte_ff) {
    std::string text;
    // The lines end in "\r\n", so the comparisons below also show that no '\r' is left on a name.
    for (int i = 0; i < 25; ++i) text += "movie" + std::to_string(i) + ".mp4\r\n";
    std::vector<std::string> slots;
    ASSERT_TRUE(read_media_path_file(write("list.txt", text), slots));
    ASSERT_EQ(slots.size(), media_path_slot_count);
    EXPECT_EQ(slots[0], "movie0.mp4");
    EXPECT_EQ(slots[19], "movie19.mp4");

    ASSERT_TRUE(read_media_path_file(write("ff.txt", "one.mp4\ntwo.mp4\xff" "three.mp4\n"), slots));
    // The text before the 0xff byte still counts as a line and what follows is dropped. The 20
    // slots of the read before are replaced, not added to.
    EXPECT_EQ(slots, (std::vector<std::string>{"one.mp4", "two.mp4"}));

    ASSERT_TRUE(read_media_path_file(
        write("long.txt", "a.mp4\n" + std::string(300, 'p') + "\nc.mp4"), slots));
    // An overlong line leaves an empty slot, so "c.mp4" keeps index 2 and slot numbers go on
    // matching line numbers. The last line counts without a newline.
    EXPECT_EQ(slots, (std::vector<std::string>{"a.mp4", "", "c.mp4"}));

    EXPECT_FALSE(read_media_path_file((dir / "none.txt").string(), slots));
}

TEST(media_slot, each_role_plays_its_own_line) {
    EXPECT_EQ(media_slot_for(false, false, 0, -1), 0);
    EXPECT_EQ(media_slot_for(false, true, 3, -1), 0);  // network off: the controller key is moot
    EXPECT_EQ(media_slot_for(true, true, 2, -1), 2);
    EXPECT_EQ(media_slot_for(true, true, 0, -1), 0);
    // With the network on and the controller flag off, the last argument decides: the result is 1,
    // and the key value 5 is passed over.
    EXPECT_EQ(media_slot_for(true, false, 5, 1), 1);
}

TEST(media_slot, received_image_kinds_are_framed_or_full_screen) {
    EXPECT_EQ(received_image_kind(0), media_framed_image);
    EXPECT_EQ(received_image_kind(1), media_full_screen_image);
    // Kind 3 shows that full screen is not tied to the value 1 alone.
    EXPECT_EQ(received_image_kind(3), media_full_screen_image);
}

}  // namespace

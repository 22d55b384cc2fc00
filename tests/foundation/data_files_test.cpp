/*
 * Checks how a file name is mapped into one data directory and opened there. The table tests pin
 * down the text rules; the fixture tests put real files in a fresh temporary directory and look
 * them up through a spec that points at it. Path building and opening are checked together, since
 * a stream must come from the very file the path names, whatever the letter case asked for.
 */
#include "foundation/data_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

class data_directory : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so it needs a writable string, and
        // root can be taken from it only afterwards.
        std::string pattern = (fs::temp_directory_path() / "celvan_data_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        set_directory_spec(spec, root);
    }
    void TearDown() override { fs::remove_all(root); }

    void write(const fs::path& path, const std::string& text) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs(text.c_str(), f);
        std::fclose(f);
    }
    // Takes over the stream and closes it, so callers must pass an open one and not use it again.
    // The int keeps a 0xFF byte apart from EOF.
    std::string read(std::FILE* f) {
        std::string text;
        int c = 0;
        while ((c = std::fgetc(f)) != EOF) text += static_cast<char>(c);
        std::fclose(f);
        return text;
    }

    fs::path root;
    directory_spec spec;
};

}  // namespace

TEST(directory_spec_text, trailing_separator_and_backslashes) {
    struct row {
        const char* text;
        const char* directory;
    } rows[] = {
        {"", ""},
        {"data", "data/"},
        {"data/", "data/"},
        {"data\\", "data/"},
        {"..\\shared\\textures", "../shared/textures/"},
        {"/opt/celvan/data", "/opt/celvan/data/"},
        {"/", "/"},
    };
    for (const auto& r : rows) {
        // Starting from a stale value shows that an empty text clears the directory instead of
        // leaving the old one.
        directory_spec spec{"stale/"};
        set_directory_spec(spec, r.text);
        EXPECT_EQ(spec.directory, r.directory) << r.text;
    }
}

// Slash, backslash and a drive colon all end the part that is dropped. When nothing usable
// follows, as in "sub/" or "..", the path is empty rather than the directory itself.
TEST(data_file_path_names, own_directory_is_dropped) {
    const directory_spec spec{"data/"};
    struct row {
        const char* name;
        const char* path;
    } rows[] = {
        {"hip.dat", "data/hip.dat"},
        {"textures\\earth.jpg", "data/earth.jpg"},
        {"/etc/passwd", "data/passwd"},
        {"..\\..\\secret.txt", "data/secret.txt"},
        {"C:\\celvan\\ngc.dat", "data/ngc.dat"},
        {"C:ngc.dat", "data/ngc.dat"},
        {"", ""},
        {".", ""},
        {"..", ""},
        {"sub/", ""},
        {"sub\\..", ""},
    };
    for (const auto& r : rows) EXPECT_EQ(data_file_path(spec, r.name), r.path) << r.name;
    EXPECT_EQ(data_file_path(directory_spec{}, "a\\b.dat"), "b.dat");
}

TEST_F(data_directory, a_name_in_other_letter_case_is_found) {
    write(root / "Hip.DAT", "stars");
    EXPECT_EQ(data_file_path(spec, "hip.dat"), (root / "Hip.DAT").string());
    std::FILE* f = open_data_file(spec, "HIP.dat", "rt");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(read(f), "stars");
}

TEST_F(data_directory, the_exact_name_wins_and_missing_files_keep_their_name) {
    write(root / "names.dat", "exact");
    write(root / "NAMES.DAT", "upper");
    // In byte order 'A' (65) comes before 'a' (97), so the three sort as NAMES.DAT, Names.dat,
    // names.dat.
    write(root / "Names.dat", "mixed");
    EXPECT_EQ(read(open_data_file(spec, "names.dat", "r")), "exact");
    // Of several near names the first in byte order is taken, whatever the directory's order.
    EXPECT_EQ(data_file_path(spec, "nAmes.dat"), (root / "NAMES.DAT").string());

    EXPECT_EQ(data_file_path(spec, "missing.dat"), (root / "missing.dat").string());
    EXPECT_EQ(open_data_file(spec, "missing.dat", "r"), nullptr);
    EXPECT_EQ(open_data_file(spec, "..", "r"), nullptr);
    EXPECT_EQ(open_data_file(spec, "names.dat", nullptr), nullptr);
    // On Linux fopen can open a directory for reading, so a null result here needs more than a
    // plain fopen.
    fs::create_directory(root / "folder.dat");
    EXPECT_EQ(open_data_file(spec, "folder.dat", "r"), nullptr);
}

TEST_F(data_directory, writing_creates_the_name_given) {
    std::FILE* f = open_data_file(spec, "Path.dat", "w");
    ASSERT_NE(f, nullptr);
    std::fputs("key", f);
    std::fclose(f);
    EXPECT_TRUE(fs::exists(root / "Path.dat"));
}

TEST_F(data_directory, long_paths_are_not_cut) {
    // Each level adds 41 characters; with the separator and the 60-character name the path has at
    // least 461.
    fs::path deep = root;
    while (deep.string().size() < 400) deep /= std::string(40, 'd');
    fs::create_directories(deep);
    const std::string name(60, 'n');
    write(deep / name, "deep");
    directory_spec deep_spec;
    set_directory_spec(deep_spec, deep.string());
    const std::string path = data_file_path(deep_spec, name);
    EXPECT_GT(path.size(), 259u);
    EXPECT_EQ(read(open_data_file(deep_spec, name, "r")), "deep");
}

// Both threads share the spec for reading but write separate strings; a common result buffer would
// mix the two names. The join must come before a is read.
TEST_F(data_directory, threads_get_their_own_paths) {
    write(root / "Splash.png", "");
    std::string a, b;
    std::thread splash([&] {
        for (int i = 0; i < 200; ++i) a = data_file_path(spec, "splash.png");
    });
    for (int i = 0; i < 200; ++i) b = data_file_path(spec, "hip.dat");
    splash.join();
    EXPECT_EQ(a, (root / "Splash.png").string());
    EXPECT_EQ(b, (root / "hip.dat").string());
}

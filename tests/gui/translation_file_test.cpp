/*
 * Checks that translation_file refuses a missing file and one that is not a catalogue, answering
 * lookups with an empty string after either, and that it finds star names in an installed .qm
 * catalogue.
 */
#include "platform/gui/translation_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

TEST(translation_file, missing_and_malformed_files_translate_nothing) {
    translation_file missing;
    EXPECT_FALSE(missing.load("/nonexistent/ja.qm"));
    EXPECT_EQ(missing.translate("", "Sirius"), "");

    // The process id keeps test runs going on at the same time from overwriting or removing each
    // other's file.
    const std::string path = std::filesystem::temp_directory_path() /
                             ("celvan_not_a_catalogue_" + std::to_string(getpid()) + ".qm");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("not a translation file", f);
    std::fclose(f);
    translation_file malformed;
    EXPECT_FALSE(malformed.load(path));
    EXPECT_EQ(malformed.translate("", "Sirius"), "");
    std::filesystem::remove(path);
}

// stellarium-data's sky-culture catalogue, when installed, gives the Japanese star names.
TEST(translation_file, installed_star_names_in_japanese) {
    const std::string path = "/usr/share/stellarium/translations/stellarium-skycultures/ja.qm";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "stellarium-data not installed";
    translation_file ja;
    ASSERT_TRUE(ja.load(path));
    EXPECT_EQ(ja.translate("", "Sirius"), "シリウス");
    EXPECT_EQ(ja.translate("", "Aldebaran"), "アルデバラン");
    // An unknown name gives an empty string, not the source text, so a caller can tell that no
    // translation exists.
    EXPECT_EQ(ja.translate("", "No Such Star Name"), "");
}

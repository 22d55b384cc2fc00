/*
 * Checks how a raw host name is made fit for a file name, and that this machine's own name keeps
 * the same limits.
 */
#include "platform/system_info.h"

#include <gtest/gtest.h>

TEST(system_info, computer_name_is_safe_for_file_names) {
    struct row {
        const char* raw;
        const char* safe;
    };
    // Replacement goes byte by byte, so two characters of three UTF-8 bytes each give six
    // underscores. The 26 letters are cut to 15.
    const row rows[] = {
        {"render-01", "render-01"},
        {"a/../../etc", "a_.__.__etc"},  // never '/', and two dots never meet
        {"..", "_"},
        {"node..7", "node._7"},
        {"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmno"},
        {"host name\t\n", "host_name__"},
        {"\xe3\x82\xbb\xe3\x83\xab", "______"},
        {"", ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.raw);
        EXPECT_EQ(safe_computer_name(r.raw), r.safe);
    }
}

TEST(system_info, this_machine) {
    const std::string name = computer_name();
    EXPECT_LE(name.size(), max_computer_name_length);
    EXPECT_EQ(name.find('/'), std::string::npos);
    EXPECT_EQ(name.find(".."), std::string::npos);
    EXPECT_GE(online_processor_count(), 1);
}

/*
 * Drives the message-box and save-dialog functions through scripted backends, so no window opens.
 * The fixture installs both backends before each of its tests and removes them afterwards. In
 * between, the backends record what they were given in the globals below and reply from a preset
 * answer, which a test must set before calling the save dialog. The tests outside the fixture
 * check the behaviour without a backend and the choice of a default extension.
 */
#include "foundation/message_box.h"
#include "platform/dialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct shown_box {
    void* owner = nullptr;
    std::string caption, text;
    unsigned style = 0;
};
shown_box last_box;

// Answers No, which is not the default for a yes/no box, so a returned No shows that the reply
// came from the backend.
int recording_box(void* owner, const std::string& caption, const std::string& text,
                  unsigned style) {
    last_box = {owner, caption, text, style};
    return mb_result_no;
}

struct dialog_answer {
    std::string path;
    // Filters count from 1, and -1 stands for a cancelled dialog.
    int index = -1;
};
dialog_answer answer;
std::string offered_name, offered_title;

// The path goes both ways: the suggested name comes in and the chosen one goes out, so it has to
// be recorded before it is overwritten.
int scripted_dialog(std::string& path, const std::vector<file_filter>&, const std::string& title) {
    offered_name = path;
    offered_title = title;
    path = answer.path;
    return answer.index;
}

class dialogs : public ::testing::Test {
  protected:
    void SetUp() override {
        set_message_box_backend(recording_box);
        set_save_dialog_backend(scripted_dialog);
    }
    // The backends outlive a single test, so leaving them installed would also change the results
    // of the tests that expect none.
    void TearDown() override {
        set_message_box_backend(nullptr);
        set_save_dialog_backend(nullptr);
    }
};

const std::vector<file_filter> image_filters = {
    {"JPEG file (*.jpg)", "*.jpg;*.jpeg"},
    {"PNG file (*.png)", "*.png"},
    {"All files", "*.*"},
};

}  // namespace

TEST_F(dialogs, message_is_formatted_whole_and_the_answer_returned) {
    int owner = 0;
    const int result = message_box_printf(&owner, "Celvan", mb_yes_no | mb_icon_question,
                                          "Are you sure you want to quit %s?", "Celvan");
    EXPECT_EQ(result, mb_result_no);
    EXPECT_EQ(last_box.owner, &owner);
    EXPECT_EQ(last_box.caption, "Celvan");
    EXPECT_EQ(last_box.text, "Are you sure you want to quit Celvan?");
    EXPECT_EQ(last_box.style, unsigned(mb_yes_no | mb_icon_question));

    // Far past the old 256-byte buffer, multi-byte text included.
    const std::string long_part(1000, 'x');
    // A null caption must arrive as an empty string, and the text of more than 1000 bytes must
    // arrive without being cut.
    message_box_printf(nullptr, nullptr, mb_ok, "%s|%d x %d|\xE6\x98\x9F", long_part.c_str(), 4096,
                       2048);
    EXPECT_EQ(last_box.caption, "");
    EXPECT_EQ(last_box.text, long_part + "|4096 x 2048|\xE6\x98\x9F");
}

TEST_F(dialogs, save_as_appends_the_chosen_filters_extension_when_none_was_typed) {
    struct row {
        std::string typed;
        int index;
        std::string result;
    } rows[] = {
        {"/tmp/shot", 2, "/tmp/shot.png"},       {"/tmp/shot", 1, "/tmp/shot.jpg"},
        {"/tmp/shot.jpeg", 2, "/tmp/shot.jpeg"}, {"/tmp/v1.2/shot", 2, "/tmp/v1.2/shot.png"},
        {"/tmp/.hidden", 2, "/tmp/.hidden.png"}, {"/tmp/shot", 3, "/tmp/shot"},
    };
    for (const auto& r : rows) {
        answer = {r.typed, r.index};
        std::string name = "capture";
        EXPECT_EQ(choose_save_file(name, image_filters, "Save Image As"), r.index) << r.typed;
        EXPECT_EQ(name, r.result) << r.typed;
        EXPECT_EQ(offered_name, "capture");
        EXPECT_EQ(offered_title, "Save Image As");
    }
}

TEST_F(dialogs, save_as_failures_leave_the_name_alone) {
    const dialog_answer failures[] = {
        {"/tmp/shot", -1},  // cancelled
        {"/tmp/shot", 0},   // no filter
        {"/tmp/shot", 4},   // a filter the list does not have
        {"", 2},            // no file
        {"/tmp/", 2},       // a directory
    };
    for (const auto& f : failures) {
        answer = f;
        // The starting name differs from every scripted path, so a name changed before the failure
        // was noticed would show.
        std::string name = "initial";
        EXPECT_EQ(choose_save_file(name, image_filters, "t"), -1) << f.path << " " << f.index;
        EXPECT_EQ(name, "initial");
    }
}

// Uses no fixture, so no scripted dialog is installed and the call has to report a cancel by
// itself.
TEST(dialog_fallback, without_a_window_the_save_dialog_cancels) {
    std::string name = "keep";
    EXPECT_EQ(choose_save_file(name, image_filters, "t"), -1);
    EXPECT_EQ(name, "keep");
}

TEST(dialog_fallback, without_a_window_a_box_takes_its_default_button) {
    set_message_box_backend(nullptr);
    // Without a default-button flag the first button answers, and with mb_def_button2 the second
    // one does.
    struct row {
        unsigned style;
        int answer;
    };
    const row rows[] = {
        {mb_ok, mb_result_ok},
        {mb_yes_no | mb_icon_question, mb_result_yes},
        {mb_yes_no | mb_icon_question | mb_def_button2, mb_result_no},
        {mb_ok_cancel, mb_result_ok},
        {mb_ok_cancel | mb_def_button2, mb_result_cancel},
    };
    for (const row& r : rows)
        EXPECT_EQ(platform_message_box(nullptr, "c", "t", r.style), r.answer) << r.style;
}

// The extension is what follows the star in the first pattern, up to a semicolon. A wildcard or
// nothing after the dot yields an empty string.
TEST(filter_extension, first_pattern_names_it) {
    struct row {
        const char* pattern;
        const char* extension;
    } rows[] = {
        {"*.jpg", ".jpg"}, {"*.jpg;*.jpeg", ".jpg"}, {"*.*", ""}, {"*", ""}, {"", ""}, {"*.", ""},
    };
    for (const auto& r : rows) EXPECT_EQ(filter_default_extension(r.pattern), r.extension);
}

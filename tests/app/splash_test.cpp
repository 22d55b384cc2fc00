/*
 * Checks the splash window's life and its status lines through a fake backend that records what it
 * is asked to do. start_splash_thread opens the window, set_splash_text passes a line on in the
 * configured language while it is open, and close_splash ends it. The tests share one global
 * `fake`, which the fixture resets before each of them. Where lines are checked, the window is
 * closed first and the recorded list is read afterwards. The last test checks the window's
 * position by itself.
 */
#include "app/splash.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/configuration.h"
#include "platform/splash_backend.h"

namespace {

struct fake_splash {
    bool accept = true;
    int opened = 0;
    int closed = 0;
    std::string picture, caption;
    std::vector<std::string> lines;
};
fake_splash fake;

bool fake_open(const std::string& picture, const std::string& caption) {
    // Counted even when the open is refused, so `opened` tells of attempts and `accept` decides
    // the outcome.
    ++fake.opened;
    fake.picture = picture;
    fake.caption = caption;
    return fake.accept;
}
void fake_show(const std::string& text) {
    // There is no lock here, so the calls have to arrive one at a time, even when several threads
    // send lines.
    fake.lines.push_back(text);
}
void fake_close() {
    ++fake.closed;
}
const splash_backend fake_backend{fake_open, fake_show, fake_close};

class splash : public testing::Test {
  protected:
    void SetUp() override {
        fake = fake_splash{};
        config = configuration{};
        init_data_directories();
        set_splash_backend(&fake_backend);
    }
    void TearDown() override {
        // Closed while the fake is still installed, so a window that a test left open does not
        // reach the next one.
        close_splash();
        set_splash_backend(nullptr);
    }
};

}  // namespace

TEST_F(splash, opens_with_the_caption_and_the_picture_of_the_data_directory) {
    set_data_directory(data_dir_data, "pictures");
    start_splash_thread();
    ASSERT_TRUE(splash_window_open());
    EXPECT_EQ(fake.caption, "Celvan  Ver.1.1.0");
    EXPECT_EQ(fake.picture, "pictures/celvan_splash.png");
    start_splash_thread();  // one window only
    EXPECT_EQ(fake.opened, 1);
}

TEST_F(splash, status_lines_follow_the_language) {
    struct row {
        int language;
        const char* shown;
    } rows[] = {{2, "Loading stars"}, {1, "恒星を読み込み中"}, {0, "恒星を読み込み中"}};
    for (const auto& r : rows) {
        fake.lines.clear();
        config.ui_language = r.language;
        // The window is opened anew for each language, and the line list was emptied above, so
        // exactly one line is expected per pass.
        start_splash_thread();
        set_splash_text("Loading stars", "恒星を読み込み中");
        close_splash();
        ASSERT_EQ(fake.lines.size(), 1u);
        EXPECT_EQ(fake.lines[0], r.shown);
    }
}

TEST_F(splash, lines_without_a_window_are_dropped) {
    set_splash_text("before", "before");  // not open yet
    start_splash_thread();
    set_splash_text("during", "during");
    close_splash();
    EXPECT_FALSE(splash_window_open());
    set_splash_text("after", "after");
    close_splash();  // a second close does nothing
    EXPECT_EQ(fake.lines, std::vector<std::string>{"during"});
    EXPECT_EQ(fake.closed, 1);
}

TEST_F(splash, a_window_that_cannot_open_drops_every_line) {
    fake.accept = false;
    start_splash_thread();
    EXPECT_FALSE(splash_window_open());
    set_splash_text("a", "a");
    close_splash();
    EXPECT_TRUE(fake.lines.empty());
    // A window that never opened must not be closed either.
    EXPECT_EQ(fake.closed, 0);
}

TEST_F(splash, no_backend_means_no_window) {
    set_splash_backend(nullptr);
    start_splash_thread();
    EXPECT_FALSE(splash_window_open());
    set_splash_text("a", "a");
    EXPECT_EQ(fake.opened, 0);
}

TEST_F(splash, lines_from_several_threads_arrive_whole_while_the_window_closes) {
    config.ui_language = 2;
    start_splash_thread();
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t)
        senders.emplace_back([t] {
            for (int i = 0; i < 200; ++i) set_splash_text("line " + std::to_string(t), "行");
        });
    // Closes while the senders may still be running. How many lines get through depends on timing,
    // so the checks below look at their text and not at their number.
    close_splash();
    for (auto& s : senders) s.join();
    for (const auto& line : fake.lines) EXPECT_EQ(line.substr(0, 5), "line ");
    EXPECT_EQ(fake.closed, 1);
}

TEST(splash_geometry, centred_on_the_screen) {
    struct row {
        int w, h, x, y;
    } rows[] = {{1024, 768, 256, 192},
                {1280, 1024, 384, 320},
                {1025, 769, 256, 192},
                {300, 200, -106, -92}};
    for (const auto& r : rows) {
        // The expected origins are half of what remains beside 512 x 384: (1024 - 512) / 2 = 256
        // and (768 - 384) / 2 = 192. An odd remainder is cut, 513 / 2 = 256. A smaller screen
        // gives a negative origin, (300 - 512) / 2 = -106, and is not clamped to 0.
        const splash_origin o = splash_window_origin(r.w, r.h);
        EXPECT_EQ(o.x, r.x) << r.w;
        EXPECT_EQ(o.y, r.y) << r.h;
    }
}

/*
 * Drives the splash window through the program's splash functions and checks both what it reports
 * and what it paints, by grabbing the widget into an image and counting pixels near the text
 * colours. A test calls configure() first, since that writes and reads the settings file with the
 * language and data directory, then open(), which starts the splash and waits for its window.
 * Lines go in through set_splash_text as an English and Japanese pair. The window is reached
 * through current_splash_window(), state that outlives a test, so teardown closes it.
 */
#include "platform/gui/splash_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWindow>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/configuration.h"
#include "app/splash.h"
#include "qt_application.h"

namespace fs = std::filesystem;

namespace {

// Exposure arrives as an event, so events are pumped in slices of up to 20 ms. After 5 s it
// returns without a word, so a return does not prove exposure. windowHandle() is null until the
// native window exists, hence the check before isExposed().
void wait_until_exposed(QWidget* w) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 5000 &&
           !(w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed()))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool is_white(QRgb p) {
    return qRed(p) > 230 && qGreen(p) > 230 && qBlue(p) > 230;
}
// The tolerance is 3 per channel: (150, 153, 156) counts, (149, 153, 153) does not, so most
// blended glyph edges are left out.
bool is_status_grey(QRgb p) {
    return std::abs(qRed(p) - 153) <= 3 && std::abs(qGreen(p) - 153) <= 3 &&
           std::abs(qBlue(p) - 153) <= 3;
}

// QRect's bottom() and right() are inclusive, hence <=. status_area thus covers x 13 to 492 and y
// 362 to 381, inside the 512x384 window; an area must stay within the image for pixel() to be
// valid.
int count_pixels(const QImage& image, QRect area, bool (*test)(QRgb)) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) n += test(image.pixel(x, y));
    return n;
}

const QRect caption_area(250, 9, 250, 20);
const QRect status_area(13, 362, 480, 20);

class splash_window_test : public testing::Test {
  protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
            GTEST_SKIP() << "no display (run under xvfb-run)";
        application();
        // A directory per test name keeps tests apart, and clearing it first drops leftovers of an
        // aborted run.
        dir_ = fs::path(testing::TempDir()) /
               ("celvan_splash_" +
                std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "data");
        install_splash_window();
    }
    // GoogleTest runs this after a skipped SetUp too, with dir_ still empty, and after a test that
    // has already closed the splash itself.
    void TearDown() override {
        close_splash();
        fs::remove_all(dir_);
    }

    void configure(const std::string& language, bool with_picture) {
        if (with_picture) {
            // Solid (0, 0, 200) matches neither is_white nor is_status_grey, so counted pixels
            // come from the text.
            QImage picture(512, 384, QImage::Format_RGB32);
            picture.fill(QColor(0, 0, 200));
            ASSERT_TRUE(picture.save(
                QString::fromStdString((dir_ / "data" / "celvan_splash.png").string())));
        }
        // The temporary stream closes at the end of this statement, so the file is complete before
        // it is read below.
        std::ofstream(dir_ / "celvan.ini")
            << "[System]\nLanguage=" << language
            << "\n[Directory]\nData=" << (dir_ / "data").string() << "\n";
        init_data_directories();
        directory_spec where;
        set_directory_spec(where, dir_.string());
        read_configuration_from(where, "splash-test", "C");
    }

    // Returns null when the splash has no window; callers assert on it before use.
    splash_window* open() {
        start_splash_thread();
        splash_window* w = current_splash_window();
        if (w) wait_until_exposed(w);
        return w;
    }

    fs::path dir_;
};

// Entry i here pairs with entry i of japanese_lines.
const char* english_lines[] = {"Reading the star catalogue", "Reading the NGC objects",
                               "Loading textures"};
const char* japanese_lines[] = {"恒星カタログを読み込み中", "NGC天体を読み込み中",
                                "テクスチャを読み込み中"};

}  // namespace

TEST_F(splash_window_test, shows_the_caption_and_each_english_line_in_turn) {
    configure("English", true);
    splash_window* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Celvan");
    EXPECT_EQ(w->size(), QSize(512, 384));
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const splash_origin origin = splash_window_origin(screen.width(), screen.height());
    EXPECT_EQ(w->pos(), QPoint(screen.x() + origin.x, screen.y() + origin.y));
    EXPECT_EQ(w->caption(), "Celvan  Ver.1.1.0");
    EXPECT_TRUE(w->picture_loaded());

    QImage before = w->grab().toImage();
    EXPECT_EQ(before.pixel(5, 5), QColor(0, 0, 200).rgb());  // the picture
    EXPECT_GT(count_pixels(before, caption_area, is_white), 20);
    EXPECT_EQ(count_pixels(before, status_area, is_status_grey), 0);

    QImage previous = before;
    for (const char* line : english_lines) {
        set_splash_text(line, "日本語");
        EXPECT_EQ(w->status(), line);
        const QImage now = w->grab().toImage();
        EXPECT_GT(count_pixels(now, status_area, is_status_grey), 10) << line;
        // Only the status area is compared, so a changed line has to show in its own pixels.
        EXPECT_NE(now.copy(status_area), previous.copy(status_area)) << line;
        previous = now;
    }
    const std::vector<std::string> expected(std::begin(english_lines), std::end(english_lines));
    EXPECT_EQ(w->painted_lines(), expected);

    close_splash();
    EXPECT_EQ(current_splash_window(), nullptr);
    set_splash_text("after close", "after close");  // dropped, no window to reach
}

TEST_F(splash_window_test, japanese_language_shows_the_japanese_lines) {
    configure("Japanese", true);
    splash_window* w = open();
    ASSERT_NE(w, nullptr);
    // No events are pumped between the calls, so each line must be painted during its own call;
    // merged repaints would lose the earlier ones from painted_lines().
    for (std::size_t i = 0; i < 3; ++i) set_splash_text(english_lines[i], japanese_lines[i]);
    const std::vector<std::string> expected(std::begin(japanese_lines), std::end(japanese_lines));
    EXPECT_EQ(w->painted_lines(), expected);
    EXPECT_GT(count_pixels(w->grab().toImage(), status_area, is_status_grey), 10);
}

TEST_F(splash_window_test, a_missing_picture_leaves_black_under_the_texts) {
    configure("English", false);
    splash_window* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->picture_loaded());
    set_splash_text("Loading", "読み込み中");
    const QImage image = w->grab().toImage();
    EXPECT_EQ(image.pixel(5, 5), QColor(Qt::black).rgb());
    EXPECT_GT(count_pixels(image, caption_area, is_white), 20);
    EXPECT_GT(count_pixels(image, status_area, is_status_grey), 10);
}

TEST_F(splash_window_test, a_line_from_another_thread_is_painted_by_the_main_thread) {
    configure("English", true);
    splash_window* w = open();
    ASSERT_NE(w, nullptr);
    std::thread sender([] { set_splash_text("From the listener", "受信"); });
    // The join comes before any event is pumped, so set_splash_text must not wait for the main
    // thread to paint, or this would deadlock.
    sender.join();
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 3000 && w->painted_lines().empty())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(w->painted_lines(), std::vector<std::string>{"From the listener"});
}

// The Qt dialog that asks for the size of an image: what is typed reaches the Save step, and
// the dialog ends only when that step says so.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/gui/qt_dialogs.h"
#include "platform/image_size_dialog.h"
#include "qt_application.h"

namespace {

// Searches all descendants, not just direct children, and returns the first whose object name
// matches, or null. The poll below takes null to mean the dialog is not ready yet.
template <class T>
T* child_named(QWidget* parent, const QString& name) {
    for (T* c : parent->findChildren<T*>())
        if (c->objectName() == name) return c;
    return nullptr;
}

QPushButton* button(QWidget* parent, const QString& text) {
    for (QPushButton* b : parent->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

TEST(image_size_dialog_window, typed_sizes_reach_save_and_only_an_accepted_one_ends_it) {
    // Checked before any Qt set-up, since Qt aborts the whole process when its X plugin finds no
    // display.
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (run under xvfb-run)";
    application();
    install_qt_image_size_dialog();
    image_size_dialog_texts texts;
    texts.title = "Save Image with Arbitrary Size";
    texts.width_label = "Width";
    texts.height_label = "Height";
    texts.max_width_label = "MAX: 4096";
    texts.max_height_label = "MAX: 2048";
    texts.save = "Save";
    texts.cancel = "Cancel";
    std::vector<std::pair<int, int>> saves;
    bool labels_shown = false, shown_numbers = false;
    // The steps the user takes, one per poll once the dialog is up.
    int step = 0;
    // run_image_size_dialog blocks until the dialog ends, so the user's part has to run from a
    // timer inside its event loop.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog) return;
        auto* width = child_named<QLineEdit>(dialog, "width");
        auto* height = child_named<QLineEdit>(dialog, "height");
        QPushButton* save = button(dialog, "Save");
        if (!width || !height || !save) return;
        // The starting numbers are read before the first edit. Height is left alone here, so this
        // save reports 0 x 768.
        if (step == 0) {
            shown_numbers = width->text() == "1024" && height->text() == "768";
            for (QLabel* l : dialog->findChildren<QLabel*>())
                if (l->text() == "MAX: 2048") labels_shown = true;
            width->setText("0");
        } else if (step == 1) {
            // Text that is no number arrives as 0: this save reports 3000 x 0. The width then
            // stays for the next step, which mends only the height.
            width->setText("3000");
            height->setText("two");
        } else if (step == 2) {
            height->setText("2000");
        }
        if (step <= 2) save->click();
        ++step;
    });
    poll.start(50);
    int w = 1024, h = 768;
    // False keeps the dialog open for another try; w and h supply the starting numbers and receive
    // the accepted ones.
    run_image_size_dialog(texts, w, h, [&](int sw, int sh) {
        saves.emplace_back(sw, sh);
        return sw == 3000 && sh == 2000;
    });
    poll.stop();
    EXPECT_TRUE(shown_numbers);
    EXPECT_TRUE(labels_shown);
    const std::vector<std::pair<int, int>> expected = {{0, 768}, {3000, 0}, {3000, 2000}};
    EXPECT_EQ(saves, expected);
    EXPECT_EQ(w, 3000);
    EXPECT_EQ(h, 2000);
    // The backend is global, so it is cleared for tests that run later in this process.
    set_image_size_dialog_backend(nullptr);
}

}  // namespace

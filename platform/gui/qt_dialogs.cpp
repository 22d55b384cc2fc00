/*
 * Shows a message box and a Save As dialog with Qt and hands the answers back as plain integers.
 * Both build and run their dialog inside on_main_thread, so they may be called from another
 * thread, which then blocks until the user has answered. install_qt_dialog_backends registers the
 * two functions, along with the image size dialog.
 */
#include "platform/gui/qt_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QThread>

#include "platform/dialogs.h"

namespace {

// Qt widgets live on the main thread; another thread waits there for the answer.
template <typename F>
int on_main_thread(F&& run) {
    // -1 stands for "never shown"; the save dialog returns the same value for a cancelled choice.
    if (!qApp) return -1;
    // Must be called directly here: a blocking queued call to the own thread would wait for itself
    // forever.
    if (QThread::currentThread() == qApp->thread()) return run();
    int result = -1;
    // Needs the main thread's event loop to be running. Capturing by reference works because the
    // caller's frame stays in place until run has returned.
    QMetaObject::invokeMethod(
        qApp, [&] { result = run(); }, Qt::BlockingQueuedConnection);
    return result;
}

int qt_message_box(void*, const std::string& caption, const std::string& text, unsigned style) {
    return on_main_thread([&] {
        QMessageBox box;
        box.setWindowTitle(QString::fromStdString(caption));
        box.setText(QString::fromStdString(text));
        // The style packs several choices: bits 4 to 7 pick the icon, bits 0 to 3 the set of
        // buttons.
        switch (style & 0xF0) {
            case mb_icon_error:
                box.setIcon(QMessageBox::Critical);
                break;
            case mb_icon_question:
                box.setIcon(QMessageBox::Question);
                break;
            case mb_icon_warning:
                box.setIcon(QMessageBox::Warning);
                break;
            case mb_icon_information:
                box.setIcon(QMessageBox::Information);
                break;
            default:
                break;
        }
        switch (style & 0xF) {
            case mb_yes_no:
                box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
                box.setDefaultButton(style & mb_def_button2 ? QMessageBox::No : QMessageBox::Yes);
                break;
            case mb_ok_cancel:
                box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
                box.setDefaultButton(style & mb_def_button2 ? QMessageBox::Cancel : QMessageBox::Ok);
                break;
            default:
                box.setStandardButtons(QMessageBox::Ok);
                break;
        }
        switch (box.exec()) {
            case QMessageBox::Yes:
                return static_cast<int>(mb_result_yes);
            case QMessageBox::No:
                return static_cast<int>(mb_result_no);
            case QMessageBox::Cancel:
                return static_cast<int>(mb_result_cancel);
            default:
                return static_cast<int>(mb_result_ok);
        }
    });
}

// path is both the suggested name and the result, and keeps its value on cancel. Returns the
// chosen filter counted from 1, or -1 when nothing was chosen.
int qt_save_dialog(std::string& path, const std::vector<file_filter>& filters,
                   const std::string& title) {
    return on_main_thread([&] {
        QStringList names;
        for (const auto& filter : filters) {
            QString pattern = QString::fromStdString(filter.pattern);
            // Qt separates patterns inside the brackets by spaces: "*.bmp;*.png" becomes "*.bmp
            // *.png".
            pattern.replace(';', ' ');
            names << QString::fromStdString(filter.description) + " (" + pattern + ")";
        }
        QString selected = names.isEmpty() ? QString() : names.front();
        const QString chosen =
            QFileDialog::getSaveFileName(nullptr, QString::fromStdString(title),
                                         QString::fromStdString(path), names.join(";;"), &selected);
        if (chosen.isEmpty()) return -1;
        path = chosen.toStdString();
        const int index = static_cast<int>(names.indexOf(selected));
        // Picking the second filter gives index 1 and so returns 2; a filter not in the list, as
        // when none were passed, counts as 1.
        return index < 0 ? 1 : index + 1;
    });
}

}  // namespace

void install_qt_dialog_backends() {
    set_message_box_backend(qt_message_box);
    set_save_dialog_backend(qt_save_dialog);
    install_qt_image_size_dialog();
}

/*
 * Asks for an image's width and height in a modal Qt dialog. Typing writes straight into the
 * caller's two integers, and the save button passes them to a callback that decides whether the
 * dialog may close. The function registers as the backend that the rest of the program calls.
 */
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/gui/qt_dialogs.h"
#include "platform/image_size_dialog.h"

namespace {

// Like reading a dialog's number: what is no number counts as 0.
int typed_number(const QLineEdit* edit) {
    // " 640 " gives 640, while "640px", an empty field or a number too large for int gives 0.
    bool ok = false;
    const int n = edit->text().trimmed().toInt(&ok);
    return ok ? n : 0;
}

// width and height follow the typing and are not restored on cancel, so the caller must use what
// on_save received, not what is left in them.
void qt_image_size_dialog(const image_size_dialog_texts& texts, int& width, int& height,
                          const std::function<bool(int, int)>& on_save) {
    QDialog dialog;
    dialog.setWindowTitle(QString::fromStdString(texts.title));
    auto* layout = new QGridLayout(&dialog);
    // Made without a parent; adding them to the layout hands them to the dialog, which deletes
    // them.
    auto* width_edit = new QLineEdit(QString::number(width));
    auto* height_edit = new QLineEdit(QString::number(height));
    width_edit->setObjectName("width");
    height_edit->setObjectName("height");
    layout->addWidget(new QLabel(QString::fromStdString(texts.width_label)), 0, 0);
    layout->addWidget(width_edit, 0, 1);
    layout->addWidget(new QLabel(QString::fromStdString(texts.max_width_label)), 0, 2);
    layout->addWidget(new QLabel(QString::fromStdString(texts.height_label)), 1, 0);
    layout->addWidget(height_edit, 1, 1);
    layout->addWidget(new QLabel(QString::fromStdString(texts.max_height_label)), 1, 2);
    auto* save = new QPushButton(QString::fromStdString(texts.save));
    auto* cancel = new QPushButton(QString::fromStdString(texts.cancel));
    save->setDefault(true);
    layout->addWidget(save, 2, 1);
    layout->addWidget(cancel, 2, 2);
    QObject::connect(width_edit, &QLineEdit::textChanged,
                     [&] { width = typed_number(width_edit); });
    QObject::connect(height_edit, &QLineEdit::textChanged,
                     [&] { height = typed_number(height_edit); });
    QObject::connect(save, &QPushButton::clicked, [&] {
        // A false answer keeps the dialog open with the typed values, so the user can correct
        // them.
        if (on_save(width, height)) dialog.accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, [&] { dialog.reject(); });
    dialog.exec();
}

}  // namespace

void install_qt_image_size_dialog() {
    set_image_size_dialog_backend(qt_image_size_dialog);
}

#pragma once
// Installs the Qt message box and Save As dialog as the backends of platform/dialogs.h.
void install_qt_dialog_backends();
// The dialog of platform/image_size_dialog.h.
void install_qt_image_size_dialog();

#pragma once
// Installs the Qt message box and Save As dialog as the backends of platform/dialogs.h.
void install_qt_dialog_backends();

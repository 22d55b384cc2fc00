#pragma once
// The one QApplication of the gui test run, made by the first test that needs a widget.
#include <QApplication>

#include <cstdlib>

inline QApplication* application() {
    static int argc = 1;
    static char name[] = "gui_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        // No session bus: the widgets need none, and libdbus keeps its buffers to the end.
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
        new QApplication(argc, argv);
    }
    return qobject_cast<QApplication*>(QCoreApplication::instance());
}

#pragma once
// What the other Qt pieces of the window layer reach of the main window.
#include <QMainWindow>
#include <QWindow>

#include "platform/window_system.h"

// nullptr in network mode (no frame) or before the window exists.
QMainWindow* qt_main_frame();
QWindow* qt_main_view();
int qt_requested_view_height();
// Into the queue the message loop takes from.
void queue_window_message(const window_message& message);
// Straight to the window procedure, inside the Qt event that caused it.
void send_window_message_now(const window_message& message);

void install_qt_window_menus();
// Detaches and deletes every menu and the Set Time dialog; the window is about to go.
void release_qt_window_menus();

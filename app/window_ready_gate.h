#pragma once
// The moment from which the main window and its GL context exist. A display machine's receive
// loop waits here before it applies anything that needs them, so that messages that arrive
// during start-up are applied in order once the window is there.
#include <atomic>

void open_window_ready_gate();
void close_window_ready_gate();  // at shutdown: waiters are released and told so
// True once the gate is open; false when it was closed first or stop became true. Polls stop
// every 50 ms.
bool wait_for_window_ready(const std::atomic<bool>& stop);
bool window_ready();

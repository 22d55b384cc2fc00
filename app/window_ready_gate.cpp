/*
 * Keeps a three-state gate under one mutex that threads can wait on. The state is stored, so a
 * thread that arrives after the change returns at once, and closed is final.
 */
#include "app/window_ready_gate.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

std::mutex gate_lock;
std::condition_variable gate_changed;
int gate_state = 0;  // 0 waiting, 1 open, 2 closed

}  // namespace

void open_window_ready_gate() {
    {
        std::lock_guard<std::mutex> hold(gate_lock);
        // Opens only from waiting, so a late open cannot undo a close.
        if (gate_state == 0) gate_state = 1;
    }
    gate_changed.notify_all();
}

void close_window_ready_gate() {
    {
        std::lock_guard<std::mutex> hold(gate_lock);
        gate_state = 2;
    }
    gate_changed.notify_all();
}

bool wait_for_window_ready(const std::atomic<bool>& stop) {
    std::unique_lock<std::mutex> hold(gate_lock);
    while (gate_state == 0 && !stop.load())
        gate_changed.wait_for(hold, std::chrono::milliseconds(50));
    return gate_state == 1 && !stop.load();
}

bool window_ready() {
    std::lock_guard<std::mutex> hold(gate_lock);
    return gate_state == 1;
}

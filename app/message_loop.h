#pragma once
// The main thread's message loops. They decide when a frame is drawn: on a paint message in a
// standalone window, on the draw request in network mode, back to back while a camera path is
// being recorded, and otherwise they sleep 1 ms between polls.
#include <atomic>
#include <functional>

#include "platform/window_system.h"

// What the loops need of the window system, so that tests can drive them with a fake.
struct message_source {
    std::function<bool(window_message&)> take;  // false when nothing waits
    std::function<void(const window_message&)> dispatch;
    std::function<void()> draw;       // one frame outside of a paint message
    std::function<void()> idle;       // sleep 1 ms
    std::function<bool()> recording;  // camera-path capture in progress
};

// Both return 0 when the quit message arrives.
int run_standalone_loop(const message_source& source);
// The draw request is cleared before the frame it asks for is drawn, so that a request raised
// during the frame gives one more frame.
int run_network_loop(const message_source& source, std::atomic<bool>& draw_request);

/*
 * Hands out window messages one at a time and considers drawing or sleeping only once none waits;
 * the quit message ends either loop without being dispatched.
 */
#include "app/message_loop.h"

int run_standalone_loop(const message_source& source) {
    window_message message;
    while (true) {
        if (source.take(message)) {
            if (message.kind == window_message_kind::quit) return 0;
            source.dispatch(message);
            continue;
        }
        if (source.recording())
            source.draw();
        else
            source.idle();
    }
}

int run_network_loop(const message_source& source, std::atomic<bool>& draw_request) {
    window_message message;
    while (true) {
        if (source.take(message)) {
            if (message.kind == window_message_kind::quit) return 0;
            source.dispatch(message);
            continue;
        }
        // A pending request is tested first, so one that arrives while recording is used up by the
        // same single frame.
        if (draw_request.exchange(false))
            source.draw();
        else if (source.recording())
            source.draw();
        else
            source.idle();
    }
}

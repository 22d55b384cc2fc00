#include "app/message_loop.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

namespace {

// A scripted window system: each poll either hands out the next message or reports none; the
// log records what the loop did, in order.
struct fake_events {
    // 'p' paint, 'c' close, 'q' quit, '.' nothing waiting, 'r' recording starts, 's' it stops,
    // 'd' raise the draw request before this poll.
    std::deque<char> script;
    std::string log;
    bool recording = false;
    std::atomic<bool>* draw_request = nullptr;
    bool raise_during_first_frame = false;

    message_source source() {
        message_source s;
        s.take = [this](window_message& m) {
            while (!script.empty()) {
                const char c = script.front();
                script.pop_front();
                switch (c) {
                    case 'r':
                        recording = true;
                        continue;
                    case 's':
                        recording = false;
                        continue;
                    case 'd':
                        draw_request->store(true);
                        continue;
                    case '.':
                        return false;
                    case 'p':
                        m.kind = window_message_kind::paint;
                        return true;
                    case 'c':
                        m.kind = window_message_kind::close;
                        return true;
                    default:
                        m.kind = window_message_kind::quit;
                        return true;
                }
            }
            m.kind = window_message_kind::quit;  // the script ran out: end the loop
            return true;
        };
        s.dispatch = [this](const window_message& m) {
            log += m.kind == window_message_kind::paint ? "P" : "M";
        };
        s.draw = [this] {
            log += "D";
            // A request raised while a frame is drawn must give one more frame.
            if (raise_during_first_frame && log.size() == 1) draw_request->store(true);
        };
        s.idle = [this] { log += "_"; };
        s.recording = [this] { return recording; };
        return s;
    }
};

}  // namespace

TEST(message_loop, standalone_table) {
    struct row {
        const char* script;
        const char* log;
    };
    const row rows[] = {
        {"q", ""},      {"p.q", "P_"},      // frames come from paint messages only; idle sleeps
        {"pcq", "PM"},                      // every waiting message is taken before anything else
        {"..q", "__"},  {"r..s.q", "DD_"},  // recording: frames back to back instead of sleeping
        {"rp.q", "PD"}, {"p.qp", "P_"},     // nothing after the quit message is taken
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.script);
        fake_events events;
        events.script.assign(r.script, r.script + std::string(r.script).size());
        EXPECT_EQ(run_standalone_loop(events.source()), 0);
        EXPECT_EQ(events.log, r.log);
    }
}

TEST(message_loop, network_table) {
    struct row {
        const char* script;
        bool raise_during_first_frame;
        const char* log;
    };
    const row rows[] = {
        {"p.q", false, "P_"},    // a paint message itself draws nothing in network mode
        {"d..q", false, "D_"},   // one request, one frame
        {"d..q", true, "DD"},    // cleared before the frame: a request raised during it counts
        {"r.s.q", false, "D_"},  // recording draws without a request
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.script);
        fake_events events;
        std::atomic<bool> draw_request{false};
        events.draw_request = &draw_request;
        events.raise_during_first_frame = r.raise_during_first_frame;
        events.script.assign(r.script, r.script + std::string(r.script).size());
        EXPECT_EQ(run_network_loop(events.source(), draw_request), 0);
        EXPECT_EQ(events.log, r.log);
    }
}

TEST(message_loop, network_request_is_cleared_by_the_frame) {
    fake_events events;
    std::atomic<bool> draw_request{true};
    events.script.assign({'.', '.', 'q'});
    EXPECT_EQ(run_network_loop(events.source(), draw_request), 0);
    EXPECT_EQ(events.log, "D_");
    EXPECT_FALSE(draw_request.load());
}

// Time from a setter's send on the controller to the value applied on 12 display machines, all
// on loopback in this process (each display a listener thread, as on a real display machine).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

#include <sys/socket.h>

#include "core/configuration.h"
#include "app/node_connections.h"
#include "core/node_messages.h"
#include "platform/net_socket.h"

namespace {

constexpr int display_count = 12;

struct loopback_show {
    std::atomic<long> applied{0};
    std::unique_ptr<node_listener> listeners[display_count];
    socket_handle stalled;  // accepted by the kernel, never read
    node_list saved;
    bool ready = false;

    // With a stalled display, the twelfth machine never reads.
    explicit loopback_show(bool with_stalled = false) {
        node_listener_hooks hooks;
        auto count = [this] { applied.fetch_add(1, std::memory_order_release); };
        hooks.receivers.apply_float_setting = [count](int, float) { count(); };
        hooks.receivers.set_camera_orientation = [count](const quatd&) { count(); };
        saved = display_nodes;
        display_nodes.nodes.clear();
        const int listening = with_stalled ? display_count - 1 : display_count;
        for (int i = 0; i < listening; ++i) {
            auto& l = listeners[i];
            l = std::make_unique<node_listener>();
            if (!start_node_listener(*l, 0, hooks)) return;
            display_nodes.nodes.push_back(node_entry{"127.0.0.1", l->port.load(), -1});
        }
        if (with_stalled) {
            std::string error;
            stalled = socket_handle(open_listen_socket(0, error));
            const int small = 4096;
            setsockopt(stalled.fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
            display_nodes.nodes.push_back(node_entry{"127.0.0.1", socket_port(stalled.fd), -1});
        }
        ready = connect_all_nodes(display_nodes, [] { return false; });
    }
    ~loopback_show() {
        close_all_nodes(display_nodes);
        for (auto& l : listeners)
            if (l) stop_node_listener(*l);
        display_nodes = saved;
    }
    void wait_for(long target) const {
        while (applied.load(std::memory_order_acquire) < target) std::this_thread::yield();
    }
};

template <class Send>
void run(benchmark::State& state, Send send, bool with_stalled = false) {
    loopback_show show(with_stalled);
    if (!show.ready) {
        state.SkipWithError("cannot set up the loopback displays");
        return;
    }
    const int reading = with_stalled ? display_count - 1 : display_count;
    long expected = 0;
    for (auto _ : state) {
        // A stalled display may be dropped on the way: that send reports it, the others go on.
        if (!send() && !with_stalled) {
            state.SkipWithError("a send failed");
            break;
        }
        expected += reading;
        show.wait_for(expected);
    }
    state.counters["displays"] = display_count;
}

void BM_float_setting_to_12_displays(benchmark::State& state) {
    float fade = 0;
    run(state, [&] { return send_float_setting(5, fade += 0.001f); });
}
BENCHMARK(BM_float_setting_to_12_displays)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_camera_record_to_12_displays(benchmark::State& state) {
    double angle = 0;
    run(state, [&] {
        angle += 1e-4;
        return send_camera_record(quatd{std::cos(angle), 0, std::sin(angle), 0});
    });
}
BENCHMARK(BM_camera_record_to_12_displays)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The same with one of the twelve never reading: the others must not wait for it.
void BM_float_setting_to_12_displays_one_stalled(benchmark::State& state) {
    float fade = 0;
    run(state, [&] { return send_float_setting(5, fade += 0.001f); }, true);
}
BENCHMARK(BM_float_setting_to_12_displays_one_stalled)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

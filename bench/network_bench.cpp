// Time from a setter's send on the controller to the value applied on 12 display machines, all
// on loopback in this process (each display a listener thread, as on a real display machine).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

#include "core/configuration.h"
#include "app/node_connections.h"
#include "core/node_messages.h"

namespace {

constexpr int display_count = 12;

struct loopback_show {
    std::atomic<long> applied{0};
    std::unique_ptr<node_listener> listeners[display_count];
    node_list saved;
    bool ready = false;

    loopback_show() {
        node_listener_hooks hooks;
        auto count = [this] { applied.fetch_add(1, std::memory_order_release); };
        hooks.receivers.apply_float_setting = [count](int, float) { count(); };
        hooks.receivers.set_camera_orientation = [count](const quatd&) { count(); };
        saved = display_nodes;
        display_nodes.nodes.clear();
        for (auto& l : listeners) {
            l = std::make_unique<node_listener>();
            if (!start_node_listener(*l, 0, hooks)) return;
            display_nodes.nodes.push_back(node_entry{"127.0.0.1", l->port.load(), -1});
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
void run(benchmark::State& state, Send send) {
    loopback_show show;
    if (!show.ready) {
        state.SkipWithError("cannot set up the loopback displays");
        return;
    }
    long expected = 0;
    for (auto _ : state) {
        if (!send()) {
            state.SkipWithError("a send failed");
            break;
        }
        expected += display_count;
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

}  // namespace

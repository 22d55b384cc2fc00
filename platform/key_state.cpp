/*
 * Packs held and newly pressed into one atomic word per key, so threads can set and query keys
 * without a lock.
 */
#include "platform/key_state.h"

#include <atomic>

namespace {

std::atomic<std::uint16_t> key_states[virtual_key_count];

}  // namespace

void set_key_down(int key, bool down) {
    if (key < 0 || key >= virtual_key_count) return;
    if (down) {
        // A key already held (auto-repeat) is not pressed again.
        std::uint16_t state = key_states[key].load();
        while (!(state & 0x8000) && !key_states[key].compare_exchange_weak(state, 0x8001)) {
        }
    } else {
        // Keeps the press bit, so a tap shorter than one polling interval is still reported.
        key_states[key].fetch_and(0x0001);
    }
}

std::uint16_t query_key_state(int key) {
    if (key < 0 || key >= virtual_key_count) return 0;
    return key_states[key].fetch_and(0x8000);
}

void release_all_keys() {
    for (auto& state : key_states) state.fetch_and(0x0001);
}

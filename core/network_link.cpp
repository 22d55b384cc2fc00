#include "core/network_link.h"

// Not built yet: each call does nothing.
void start_network() {}
void send_ready_command() {}
void send_start_julian_date(double julian_date) {
    (void)julian_date;
}
void send_media_entry(int list, int index) {
    (void)list;
    (void)index;
}
void stop_network() {}

std::atomic<bool> start_signal{false};
std::atomic<bool> node_draw_request{false};
std::mutex send_lock;

#pragma once
// The controller-to-display network link. Start-up calls these now; their bodies come with that
// work.
#include <atomic>
#include <mutex>
#include <string>

void start_network();
void send_ready_command();
void send_start_julian_date(double julian_date);
void send_media_entry(int list, int index);
void stop_network();

// Set by the controller after its start-up data is sent, and on a display machine by the
// receive loop when the ready command arrives.
extern std::atomic<bool> start_signal;
// Network mode: raised by request_redraw on a controller and by the receive loop on a display
// machine; the network loop clears it when it draws.
extern std::atomic<bool> node_draw_request;
// Serialises whole outgoing messages.
extern std::mutex send_lock;

#pragma once
// The controller-to-display network link: start-up and shutdown of either role, and the sends of
// the start-up exchange. The per-type senders are in core/node_messages.h.
//
// The protocol has no authentication: a display machine obeys whoever connects to its port.
#include <atomic>
#include <mutex>
#include <string>

// Controller: connects to every display machine of "servers.dat" (retrying until all have
// accepted). Display machine: clears the ready flag, then starts the listener thread.
void start_network();
// The start-up exchange; the caller holds send_lock.
void send_ready_command();
void send_start_julian_date(double julian_date);
// One type 14 message for entry index of media list 0 (movies), 1 (images) or 2 (audio); takes
// send_lock itself.
void send_media_entry(int list, int index);
// Controller: closes every connection. Display machine: wakes and joins the listener.
void stop_network();

// The host name read by start_network, for the waiting caption.
std::string network_host_name();

// The per-machine media paths: row i for display machine i in "servers.dat" order, the row
// after the last for the controller itself. Filled before a movie, audio file or image starts.
void set_node_media_path(int machine, const std::string& path);
std::string node_media_path(int machine);
// Types 12 (movie or audio) and 13 (image): each display machine receives its own row for the
// same media entry. Takes send_lock.
bool send_media_path_to_nodes(int type, int index);

// Set by the controller after its start-up data is sent, and on a display machine by the
// receive loop when the ready command arrives.
extern std::atomic<bool> start_signal;
// Network mode: raised by request_redraw on a controller and by the receive loop on a display
// machine; the network loop clears it when it draws.
extern std::atomic<bool> node_draw_request;
// Serialises whole outgoing messages.
extern std::mutex send_lock;

/*
 * Defines the link's shared flags and its send lock, beside senders that transmit nothing. Those
 * that return a result give true for any argument, so a caller that tests it carries on as after a
 * successful send.
 */
#include "core/network_link.h"

#include "core/node_messages.h"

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

// These flags and the lock are constant-initialised, so they are usable even from another file's
// static initialisers. Both flags start false: nobody is released from waiting and no draw is due
// until one is raised.
std::atomic<bool> start_signal{false};
std::atomic<bool> node_draw_request{false};
std::mutex send_lock;

bool send_command(int) {
    return true;
}
bool send_byte_setting(int, int) {
    return true;
}
bool send_body_display_flags(int, int) {
    return true;
}
bool send_int_setting(int, std::int32_t) {
    return true;
}
bool send_float_setting(int, float) {
    return true;
}
bool send_double_setting(int, double) {
    return true;
}
bool send_target_point(float, float, float) {
    return true;
}
bool send_movie_position(std::int64_t) {
    return true;
}
bool send_blob(int, const std::uint8_t*, std::size_t) {
    return true;
}
bool send_camera_record(const quatd&) {
    return true;
}
bool send_surface_view_angles(float, float) {
    return true;
}
bool send_media_list_entry(int, const std::string&, const std::string&) {
    return true;
}

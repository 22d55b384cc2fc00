/*
 * Defines the playback calls with bodies that have no effect, so that their callers can already be
 * linked and run. Arguments are discarded, and the calls with a result answer as if there were no
 * media: reading fails, lists are empty and the player holds nothing. No state is kept, so the
 * order of calls makes no difference.
 */
#include "presentation/media_playback.h"

// Not built yet: each call does nothing.
bool read_media_list(int list, const std::string& file_name) {
    (void)list;
    (void)file_name;
    return false;
}
int media_list_size(int list) {
    (void)list;
    return 0;
}
void arm_distance_triggers() {}
void fire_crossed_distance_trigger(double from_pc, double to_pc) {
    (void)from_pc;
    (void)to_pc;
}
bool player_holds_media() {
    return false;
}
void repaint_player() {}
void drain_player_events() {}
void close_movie() {}
void draw_image_display() {}
void play_movie(int entry) {
    (void)entry;
}
void show_image(int entry) {
    (void)entry;
}
void play_audio(int entry) {
    (void)entry;
}
void stop_media() {}
void resume_media() {}
void rewind_media() {}
void skip_media_to_end() {}
int image_display_return_mode() {
    return 0;
}
void start_player_file(const std::string& path) {
    (void)path;
}
void show_image_file(int index, const std::string& path) {
    (void)index;
    (void)path;
}
void add_image_entry(const std::string& title, const std::string& caption, int kind) {
    (void)title;
    (void)caption;
    (void)kind;
}
void add_movie_entry(const std::string& title, const std::string& caption) {
    (void)title;
    (void)caption;
}
void add_audio_entry(const std::string& title, const std::string& caption) {
    (void)title;
    (void)caption;
}
void seek_media(std::int64_t position) {
    (void)position;
}
void clear_media_lists() {}
bool media_list_entry(int list, int index, std::string& title, std::string& caption, int& kind) {
    (void)list;
    (void)index;
    (void)title;
    (void)caption;
    (void)kind;
    // The reference parameters are not written, so after false the caller still has its own
    // earlier values in title, caption and kind.
    return false;
}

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
void step_sequence(int countdown) {
    (void)countdown;
}

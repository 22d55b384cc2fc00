#pragma once
// Media lists, playback, image display and timed sequences. Start-up calls these now; their bodies
// come with that work.
#include <cstdint>
#include <string>

bool read_media_list(int list, const std::string& file_name);
int media_list_size(int list);
void arm_distance_triggers();
void fire_crossed_distance_trigger(double from_pc, double to_pc);
bool player_holds_media();
void repaint_player();
void drain_player_events();
void close_movie();
// Drawn in the frame; empty until that work comes.
void draw_image_display();
// Entries of the media lists, started on every machine.
void play_movie(int entry);
void show_image(int entry);
void play_audio(int entry);
void stop_media();
void resume_media();
void rewind_media();
void skip_media_to_end();
// The interaction mode that was in force when the image display opened.
int image_display_return_mode();

// What a display machine's receive loop hands over; empty until that work comes.
// Opens path (this machine's own file) in the player.
void start_player_file(const std::string& path);
void show_image_file(int index, const std::string& path);
// kind 0 or 1: the image entry's own kind.
void add_image_entry(const std::string& title, const std::string& caption, int kind);
void add_movie_entry(const std::string& title, const std::string& caption);
void add_audio_entry(const std::string& title, const std::string& caption);
void seek_media(std::int64_t position);
// Empties the three lists: a new controller sends them again.
void clear_media_lists();
// Entry index of list 0 (movies), 1 (images) or 2 (audio); false when there is none.
bool media_list_entry(int list, int index, std::string& title, std::string& caption, int& kind);

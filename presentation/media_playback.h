#pragma once
// Media lists, movie and audio playback with the player controls, the still-image display and
// the distance triggers. The controls run on the tick thread (standalone PC, controller) or the
// listener thread (display machine); the player itself is opened and drawn by the drawing
// thread, so no other thread ever waits for it.
#include <cstdint>
#include <string>

#include "presentation/media_lists.h"
#include "presentation/sequence_timer.h"

struct input_tables;

// Reads list 0 (movies), 1 (images) or 2 (audio) from the media directory; false when the file
// cannot be opened (the list stays as it was).
bool read_media_list(int list, const std::string& file_name);
int media_list_size(int list);
// Entry index of list 0, 1 or 2; false when there is none.
bool media_list_entry(int list, int index, std::string& title, std::string& caption, int& kind);
// The first or second list file of entry index into the path slots; false for an index
// outside the list or a file that cannot be opened.
bool read_media_paths(int index, int list, bool use_second_file);
// Empties the three lists: a new controller sends them again.
void clear_media_lists();
// What a display machine's receive loop hands over (type 14).
void add_image_entry(const std::string& title, const std::string& caption, int kind);
void add_movie_entry(const std::string& title, const std::string& caption);
void add_audio_entry(const std::string& title, const std::string& caption);

// In-scene commands 9, 11 and 10: every machine plays its own line of the entry's list file.
void play_movie(int entry);
void play_audio(int entry);
void show_image(int entry);
// This machine's file (type 12 and 13 on a display machine). Paths name files inside the
// media directory only.
void start_player_file(const std::string& path);
void show_image_file(int index, const std::string& path);

// True from a play request until stop_media (or a file that cannot be played): the frame then
// only repaints the player and the tick runs the media controls.
bool player_holds_media();
// 1 while running.
int media_state();
std::int64_t media_stop_position();
// Player controls; on a controller each is sent first, so that every machine does the same.
void stop_media();
void pause_media();
void resume_media();
void rewind_media();
void skip_media_to_end();
void seek_media(std::int64_t position);
// The tick's handler while the player holds media; true when it asked for a redraw.
bool handle_media_joystick(const input_tables& controls);

// Drawing thread: the player's events, and one frame of the player (opening a requested file
// first). Both make the GL context current themselves.
void drain_player_events();
void repaint_player();
// Stops what plays; release_media_player also frees the player (at shutdown).
void close_movie();
void release_media_player();

// Interaction mode 5.
void draw_image_display();
int image_display_return_mode();
bool image_display_full_screen();

// Distance triggers.
void arm_distance_triggers();
void fire_distance_trigger(int index);
// Fires the first armed trigger crossed between the two viewing distances.
void fire_crossed_distance_trigger(double from_pc, double to_pc);

#pragma once
// Media lists, playback, image display and timed sequences. Start-up calls these now; their bodies
// come with that work.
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
// One step of the timed sequence with the controller's countdown.
void step_sequence(int countdown);

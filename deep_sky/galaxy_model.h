#pragma once
// Model of our galaxy. Start-up calls these now; their bodies come with that work.

void read_galaxy_model();
void free_galaxy_buffers();

struct view_state;
// Drawn in the frame; empty until that work comes.
void draw_our_galaxy(const view_state& state);
void draw_our_galaxy_label(const view_state& state);

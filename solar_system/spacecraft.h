#pragma once
// The spacecraft on their trajectories.

// Moves every spacecraft to its position at jd; called by the time hub.
void update_spacecraft_positions(double jd);

// Start-up's loading step; its body comes with the spacecraft.
void load_spacecraft();

struct view_state;
// Drawn in the frame; empty until that work comes.
void draw_spacecraft_trajectories(const view_state& state);
void draw_spacecraft_models(const view_state& state);

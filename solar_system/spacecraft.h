#pragma once
// The spacecraft on their trajectories.

// Moves every spacecraft to its position at jd; called by the time hub.
void update_spacecraft_positions(double jd);

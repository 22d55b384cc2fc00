#pragma once
// Numbered minor planets and trans-Neptunian objects.

// Moves every minor body to its position at jd; called by the time hub.
void update_minor_planet_positions(double jd);

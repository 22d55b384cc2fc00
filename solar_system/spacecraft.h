#pragma once
// Spacecraft: trajectories and models. Start-up calls these now; their bodies come with that work.

void load_spacecraft();

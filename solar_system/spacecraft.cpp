#include "solar_system/spacecraft.h"

void update_spacecraft_positions(double) {}
void load_spacecraft() {}
void draw_spacecraft_trajectories(const view_state&) {}
void draw_spacecraft_models(const view_state&) {}

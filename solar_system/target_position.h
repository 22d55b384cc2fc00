#pragma once
// Where the current target is and how large it is drawn: the target point and view anchor for
// the current date, the radii and viewing distances of the targets, and the view distance that
// respects them. Runs under scene_lock with the time hub, which moves the target point.
#include "core/view_targets.h"

// Radius in km of planet i as drawn (with the size magnification in force for the view).
double planet_drawn_radius_km(int planet, bool surface_view);
// Semi-axis in km of satellite i as drawn; 0 for an index outside the table.
double satellite_radius_km(int satellite, bool surface_view);

// The current target's radius in parsecs (0 for kinds without one).
double target_radius();
// The recommended viewing distance of target id in parsecs; 0 for a free point or a bad id.
double target_viewing_distance(int id);

void update_view_anchor();
// Recomputes the target point for the current date, then the view anchor.
void update_target_position();

// Stores d, at most 2e13 pc and, for a planet target, at least 0.0005 x its radius; a value
// that is not finite or not positive is refused (false) and the distance stays.
bool set_view_distance(double d);

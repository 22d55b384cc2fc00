#pragma once
// The selectable view targets and the current target point.

// Moves the current target point and the view anchor to the target's new position.
void update_target_position();

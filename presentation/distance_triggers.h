#pragma once
// The two distance triggers: crossing a viewing distance, in either direction, shows an image
// once. Armed only in presentation program 1.

struct distance_trigger {
    bool armed = false;
    double distance_pc = 0;
    int action = 0;  // 1: show an image
    int image_index = 0;
};

inline constexpr int distance_trigger_count = 2;
// Trigger 0 at 10 au shows image 0, trigger 1 at 3 pc shows image 1; both disarmed.
void reset_distance_triggers(distance_trigger table[distance_trigger_count]);
void arm_distance_triggers(distance_trigger table[distance_trigger_count], bool armed);
// The first armed trigger whose distance lies between the two viewing distances; -1 when none.
int find_crossed_trigger(const distance_trigger table[distance_trigger_count], double previous_pc,
                         double current_pc);

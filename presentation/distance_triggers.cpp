/*
 * Fills, arms and tests a table owned by the caller; finding a crossing does not disarm the
 * trigger.
 */
#include "presentation/distance_triggers.h"

#include "foundation/units.h"

void reset_distance_triggers(distance_trigger table[distance_trigger_count]) {
    table[0] = distance_trigger{false, 10 * parsecs_per_au, 1, 0};
    table[1] = distance_trigger{false, 3.0, 1, 1};
}

void arm_distance_triggers(distance_trigger table[distance_trigger_count], bool armed) {
    for (int i = 0; i < distance_trigger_count; ++i) table[i].armed = armed;
}

int find_crossed_trigger(const distance_trigger table[distance_trigger_count], double previous_pc,
                         double current_pc) {
    for (int i = 0; i < distance_trigger_count; ++i) {
        const distance_trigger& t = table[i];
        // Crossed when the two distances fall on different sides. For 3.0, going from 2.9 to 3.0
        // counts, and staying at 3.0 afterwards does not.
        if (t.armed && (previous_pc < t.distance_pc) != (current_pc < t.distance_pc)) return i;
    }
    return -1;
}

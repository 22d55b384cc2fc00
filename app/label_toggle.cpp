/*
 * Switches the labels as one: if a checked label is off they all go on, and only when none is off
 * do they all go off. Surface view includes the ecliptic and the constellations, the other views
 * the scale circle.
 */
#include "app/key_commands.h"
#include "core/view_camera.h"
#include "core/view_targets.h"

namespace {

constexpr int star_proper_name_bit = 2;
constexpr int constellation_name_and_line_bits = 3;
constexpr int scale_circle_bit = 1;

int with_bit(int value, int bit, bool on) {
    // Other bits are kept: value 4 with bit 3 on gives 7, and 7 with bit 2 off gives 5.
    return on ? value | bit : value & ~bit;
}

}  // namespace

void toggle_labels(const label_switches& s) {
    const bool surface = s.view_mode() == surface_view;
    // Only body group 0 is asked, though the new state goes to every group.
    bool any_off = !s.date_shown() || !(s.star_bits() & star_proper_name_bit) ||
                   !(s.body_flags(0) & body_flag_name);
    // Constellations count as off only when both their names and their lines are off.
    if (surface) any_off = any_off || !(s.constellation_bits() & constellation_name_and_line_bits);
    const bool a = any_off;
    if (surface) s.set_ecliptic_display(a);
    s.set_date_display(a);
    for (int group = 0; group < body_flag_group_count; ++group)
        s.set_body_flags(group, with_bit(s.body_flags(group), body_flag_name, a));
    s.set_star_flags(with_bit(s.star_bits(), star_proper_name_bit, a));
    if (surface)
        s.set_constellation_flags(
            with_bit(s.constellation_bits(), constellation_name_and_line_bits, a));
    else
        s.set_scale_line_bits(with_bit(s.scale_line_bits(), scale_circle_bit, a));
    s.request_redraw();
}

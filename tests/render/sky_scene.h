#pragma once
// The surface view of the sky tests: standing on a target, looking along an azimuth and
// altitude with a field of view, and putting back what the tests change.
#include "core/display_settings.h"
#include "core/view_camera.h"
#include "core/view_targets.h"

struct sky_view_saved {
    int star_bits = 0, constellation_bits = 0, atmosphere = 0;
    bool equatorial = false, ecliptic = false, horizontal = false, galactic = false, ngc = false;
    bool date = true;
    int planet_flags = 0, satellite_flags = 0;
};

inline sky_view_saved save_sky_settings() {
    sky_view_saved s;
    s.star_bits = settings.star_display_bits;
    s.constellation_bits = settings.constellation_display_bits;
    s.atmosphere = settings.atmosphere_mode;
    s.equatorial = settings.equatorial_grid_shown;
    s.ecliptic = settings.ecliptic_shown;
    s.horizontal = settings.horizontal_grid_shown;
    s.galactic = settings.galactic_grid_shown;
    s.ngc = settings.ngc_shown;
    s.date = settings.date_shown;
    s.planet_flags = body_display_flags_value(0);
    s.satellite_flags = body_display_flags_value(1);
    return s;
}

inline void restore_sky_settings(const sky_view_saved& s) {
    settings.star_display_bits = s.star_bits;
    settings.constellation_display_bits = s.constellation_bits;
    settings.atmosphere_mode = s.atmosphere;
    settings.equatorial_grid_shown = s.equatorial;
    settings.ecliptic_shown = s.ecliptic;
    settings.horizontal_grid_shown = s.horizontal;
    settings.galactic_grid_shown = s.galactic;
    settings.ngc_shown = s.ngc;
    settings.date_shown = s.date;
    set_body_display_flags_value(0, s.planet_flags);
    set_body_display_flags_value(1, s.satellite_flags);
    view_mode = space_view;
    set_current_target_id(0);
    set_target_point({});
    surface_azimuth = 180.0f;
    surface_altitude = 22.5f;
    set_field_of_view(45.0f);
}

// Surface view on target id, the anchor at anchor_pc from the Sun.
inline void stand_on(int target, double anchor_pc, float azimuth, float altitude, float fov) {
    view_mode = surface_view;
    set_current_target_id(target);
    set_target_point({anchor_pc, 0, 0});
    surface_azimuth = azimuth;
    surface_altitude = altitude;
    set_field_of_view(fov);
    settings.date_shown = false;
}

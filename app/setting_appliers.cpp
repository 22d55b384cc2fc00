/*
 * Turns received messages into stored settings, with one function per message type. Each takes an
 * id or kind and a raw value, drops what it does not know or cannot accept, and passes the rest to
 * a setter or stores it directly. The appliers return nothing, so a dropped value shows only as an
 * unchanged setting.
 */
#include "app/replicated_settings.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/configuration.h"
#include "core/display_settings.h"
#include "presentation/media_playback.h"
#include "presentation/sequence_timer.h"
#include "presentation/menu_tree.h"
#include "presentation/sequence_timer.h"
#include "solar_system/time_hub.h"

namespace {

// The count is exclusive: in_range(2, 3) holds, in_range(3, 3) does not.
bool in_range(int value, int count) {
    return value >= 0 && value < count;
}
bool is_byte(int value) {
    return value >= 0 && value <= 255;
}

}  // namespace

// Appliers of a display machine: each id runs its setter, which checks the value.

void apply_remote_setting(int id, int value) {
    // On/off settings take any non-zero value as on, so 2 works like 1 and no range check is
    // needed. Cases with a mode, an index or a bit set use the value itself instead.
    const bool on = value != 0;
    switch (id) {
        case byte_stereo_mode:
            // Stored without a setter, so the range is checked here: 0 to 2 pass, while 3 or a
            // negative value leaves the old mode. The eclipse bits, galaxy bits and time step
            // below are handled the same way with their own ranges.
            if (in_range(value, 3)) settings.stereo_mode.store(value);
            return;
        case byte_step_panel_kind:
            return set_step_panel_kind(value);
        case byte_presentation_program:
            return set_program(value);
        case byte_current_target:
            return set_target(value);
        case byte_eclipse_bits:
            if (is_byte(value)) settings.eclipse_bits.store(value);
            return;
        case byte_star_display_bits:
            return set_star_flags(value);
        case byte_constellation_display_bits:
            return set_constellation_flags(value);
        case byte_galaxy_display_bits:
            if (is_byte(value)) settings.galaxy_display_bits.store(value);
            return;
        case byte_star_mark_mode:
            return set_star_mark(value);
        case byte_atmosphere_mode:
            return set_atmosphere_mode(value);
        case byte_magnification_index:
            return set_magnification(value);
        case byte_topography_index:
            return set_topography_factor(value);
        case byte_landing_mode:
            return set_landing_mode(value);
        case byte_oort_cloud_shown:
            return set_oort_cloud(on);
        case byte_virgo_mark:
            return set_virgo_mark(on);
        case byte_milky_way_mode:
            return set_milky_way_mode(value);
        case byte_equatorial_grid_shown:
            return set_equatorial_grid(on);
        case byte_ecliptic_shown:
            return set_ecliptic_display(on);
        case byte_horizontal_grid_shown:
            return set_horizontal_grid(on);
        case byte_galactic_grid_shown:
            return set_galactic_grid(on);
        case byte_scale_line_bits:
            return set_scale_lines(value);
        case byte_ngc_shown:
            return set_ngc_display(on);
        case byte_headlight_on:
            return set_headlight_display(on);
        case byte_surface_pointer_shown:
            return set_surface_pointer(on);
        case byte_ui_language:
            return set_language(value);
        case byte_date_shown:
            return set_date_display(on);
        case byte_time_step:
            if (in_range(value, time_step_count)) settings.time_step.store(value);
            return;
        case byte_realtime_mode:
            return set_realtime_mode(on);
        case byte_chart_index:
            return open_size_chart(value);
        case byte_orbit_camera_mode:
            return set_orbit_camera_mode(on);
        case byte_subtitles_shown:
            return set_subtitle_display(on);
        case byte_title_shown:
            return set_title_display(on);
        case byte_version_info_shown:
            return set_version_info_display(on);
        case byte_debug_info_shown:
            return set_debug_info_display(on);
        case byte_key_help_shown:
            return set_key_help_display(on);
        case byte_right_eye_only:
            return set_right_eye_only(on);
        case byte_path_info_shown:
            return set_path_info_display(on);
        case byte_sequence_mode:
            return set_sequence_mode(value);
        case byte_title_mode:
            return set_title_mode(on);
        case byte_title_page:
            return select_title_page(value);
        case byte_menu_cursor:
            // Sent as a signed byte.
            return set_menu_cursor(static_cast<std::int8_t>(value & 0xff));
        default:
            // 28, 39 and above 44 name nothing; 31 and 36 are the controller's own.
            return;
    }
}

void apply_int_setting(int id, std::int32_t value) {
    switch (id) {
        case int_sequence_interval:
            if (value >= 0) settings.sequence_interval.store(value);
            return;
        case int_sequence_countdown:
            if (value < 0) return;
            // The countdown is stored before step_sequence runs, so whatever reads the setting
            // during that step finds the new value. Unlike the other two ids, this one also sets
            // off an action; 0 is accepted.
            settings.sequence_countdown.store(value);
            step_sequence(value);
            return;
        case int_current_image_index:
            // The caption overlay bounds it by its own list; a negative index is never one.
            if (value >= 0) settings.current_image_index.store(value);
            return;
        default:
            return;
    }
}

void apply_float_setting(int id, float value) {
    // NaN and infinity are stopped here for every id, before any comparison. Infinity would
    // otherwise pass the test value > 0 of the text size.
    if (!finite(value)) return;
    switch (id) {
        case float_l_ref:
            return set_star_brightness(value);
        case float_surface_field_of_view:
            return set_surface_field_of_view(value);
        case float_menu_ring_angle:
            return set_menu_ring_angle(value);
        case float_menu_fade:
            return set_menu_fade(value);
        case float_title_fade:
            return set_title_fade(value);
        case float_global_fade:
            return set_global_fade(value);
        case float_text_size:
            // The text size is kept in config rather than in settings and is written without a
            // setter, so the check stands here; zero and negative values keep the old size.
            if (value > 0) config.text_size = value;
            return;
        case float_eye_separation:
            return set_eye_separation(value);
        default:
            return;
    }
}

void apply_double_setting(int id, double value) {
    if (!std::isfinite(value)) return;
    switch (id) {
        case double_view_distance:
            return change_view_distance(value);
        case double_pending_date:
            return set_time(value);
        default:
            return;
    }
}

void apply_blob(int kind, const std::uint8_t* data, std::size_t length) {
    if (data == nullptr) return;
    switch (kind) {
        case blob_orbit_camera: {
            // Three floats take 12 bytes; a longer blob is accepted and its rest ignored. memcpy
            // is used because a byte pointer promises no alignment for float. It takes the bytes
            // in this machine's order, so the sender must use the same order.
            if (length < 12) return;
            float v[3];
            std::memcpy(v, data, sizeof v);
            return set_orbit_camera(v[0], v[1], v[2]);
        }
        case blob_trajectory_switch:
            // The first byte is the spacecraft number, the second its switch, where any non-zero
            // value means shown.
            if (length < 2) return;
            return set_trajectory_display(data[0], data[1] != 0);
        case blob_start_orientation: {
            if (length < 32) return;
            double v[4];
            std::memcpy(v, data, sizeof v);
            // One component that is not finite drops the whole orientation, so the start
            // orientation is never replaced by a partly valid one.
            for (double x : v)
                if (!std::isfinite(x)) return;
            // Four zeros describe no rotation and cannot be scaled to unit length.
            if (v[0] == 0 && v[1] == 0 && v[2] == 0 && v[3] == 0) return;
            return restore_base_orientation({v[0], v[1], v[2], v[3]});
        }
        default:
            return;
    }
}

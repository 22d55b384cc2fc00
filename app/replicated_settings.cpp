/*
 * Changes the shared display settings and, on the controller, sends the new values to the display
 * machines through outgoing. A typical setter drops a bad argument silently, stores the value,
 * sends it and then redoes what depends on it, such as labels or the view anchor. Sending is gated
 * by is_controller, so the same setter run on a display machine or a stand-alone one changes local
 * state only. Most values live in atomics, while the kept start orientation has its own mutex.
 */
#include "app/replicated_settings.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>

#include "core/configuration.h"
#include "app/control_commands.h"
#include "core/display_settings.h"
#include "core/node_messages.h"
#include "app/node_trace.h"
#include "core/screen_geometry.h"
#include "core/view_camera.h"
#include "core/view_targets.h"
#include "deep_sky/celestial_grids.h"
#include "deep_sky/star_catalogue.h"
#include "foundation/outline_font.h"
#include "foundation/units.h"
#include "platform/trace.h"
#include "presentation/title_pages.h"
#include "presentation/media_playback.h"
#include "presentation/menu_tree.h"
#include "presentation/window_menus.h"
#include "solar_system/body_shapes.h"
#include "solar_system/orbit_lines.h"
#include "solar_system/target_position.h"
#include "solar_system/time_hub.h"
#include "solar_system/topography.h"

namespace {

// Together 62. A change in one of these star bits means that the labels must be rebuilt.
constexpr int star_label_bits = 2 | 4 | 8 | 16 | 32;
constexpr int constellation_boundary_bit = 8;

// The distance before the last accepted change, in parsecs.
std::atomic<double> previous_distance_pc{0.0};

// The start orientation: the first restore_base_orientation keeps it for good.
std::mutex start_orientation_lock;
// While false, the next restore_base_orientation call decides the start orientation.
bool start_orientation_kept = false;
quatd start_orientation_copy;

// The upper end is excluded: with a count of 3, the values 0, 1 and 2 pass.
bool in_range(int value, int count) {
    return value >= 0 && value < count;
}
bool is_byte(int value) {
    return value >= 0 && value <= 255;
}

// A display machine that runs a setter sends nothing back, so a change cannot echo between
// machines.
void send_byte(int id, int value) {
    if (is_controller()) outgoing.byte_setting(id, value);
}
void send_float(int id, float value) {
    if (is_controller()) outgoing.float_setting(id, value);
}
void send_double(int id, double value) {
    if (is_controller()) outgoing.double_setting(id, value);
}

// The int goes out as it was given, so callers check its range first. A bool arrives here as 0 or
// 1.
template <typename T>
void store_and_send(std::atomic<T>& setting, int id, int value) {
    setting.store(static_cast<T>(value));
    send_byte(id, value);
}

void rebuild_labels() {
    rebuild_star_labels(settings.star_display_bits.load(),
                        settings.constellation_display_bits.load(), config.ui_language);
}

void send_orbit_camera() {
    if (!is_controller()) return;
    const float values[3] = {settings.orbit_camera_yaw.load(), settings.orbit_camera_pitch.load(),
                             settings.orbit_camera_distance.load()};
    // Three 4-byte floats in the order yaw, pitch, distance, copied in this machine's own byte
    // order.
    std::uint8_t data[12];
    std::memcpy(data, values, sizeof data);
    outgoing.blob(blob_orbit_camera, data, sizeof data);
}

bool finite(float v) {
    return std::isfinite(v);
}

// The system clock as a Julian date: Unix time / 86400 + 2440587.5 (the Unix epoch as a JD).
double julian_date_now() {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(since_epoch).count() / 86400.0 + 2440587.5;
}

}  // namespace

// Without network mode both this and is_display_machine are false, so one is not the negation of
// the other.
bool is_controller() {
    return config.network_mode && config.controller;
}
bool is_display_machine() {
    return config.network_mode && !config.controller;
}

// Byte setters.

void set_stereo_mode(int mode) {
    if (!in_range(mode, 3)) return;
    store_and_send(settings.stereo_mode, byte_stereo_mode, mode);
}

void set_step_panel_kind(int kind) {
    if (!in_range(kind, 3)) return;
    store_and_send(settings.step_panel_kind, byte_step_panel_kind, kind);
}

void set_program(int program) {
    if (!in_range(program, program_count)) return;
    settings.presentation_program.store(program);
    build_main_menu();
    // Sent before the reset below, so that a display machine has the program before values that
    // the reset sends.
    send_byte(byte_presentation_program, program);
    // A display machine receives the controller's reset values instead.
    if (!is_display_machine()) reset_view_settings();
}

void set_target(int id) {
    if (!in_range(id, target_count)) return;
    // Goes out before the selection, so that whatever selecting the target may send comes after
    // it.
    send_byte(byte_current_target, id);
    select_target(id);
}

void set_star_flags(int bits) {
    if (!is_byte(bits)) return;
    // The exclusive or leaves just the bits that differ. Going from 6 to 7 gives 1, which is no
    // label bit, so no rebuild; going from 5 to 6 gives 3, which contains 2, so the labels are
    // rebuilt.
    const int changed = settings.star_display_bits.exchange(bits) ^ bits;
    send_byte(byte_star_display_bits, bits);
    if (changed & star_label_bits) rebuild_labels();
}

void set_constellation_flags(int bits) {
    if (!is_byte(bits)) return;
    // Here just the boundary bit matters to the labels; other changes are stored and sent without
    // a rebuild.
    const int changed = settings.constellation_display_bits.exchange(bits) ^ bits;
    send_byte(byte_constellation_display_bits, bits);
    if (changed & constellation_boundary_bit) rebuild_labels();
}

void set_star_mark(int mode) {
    if (!in_range(mode, 3)) return;
    store_and_send(settings.star_mark_mode, byte_star_mark_mode, mode);
}

void set_atmosphere_mode(int mode) {
    if (!in_range(mode, 3)) return;
    store_and_send(settings.atmosphere_mode, byte_atmosphere_mode, mode);
}

void set_magnification(int index) {
    if (!in_range(index, magnification_row_count)) return;
    send_byte(byte_magnification_index, index);
    // Stored before the updates below, which run again for an unchanged date because the
    // magnification is new.
    settings.magnification_index.store(index);
    const double jd = current_julian_date();
    update_time(jd, true, true);
    update_satellite_orbits(jd);
    zoom_out_to_target();
}

void set_topography_factor(int index) {
    if (!in_range(index, topography_index_count)) return;
    store_and_send(settings.topography_index, byte_topography_index, index);
    // The relief scales are set from the stored index, so the store has to come first.
    set_relief_scale_from_setting(planet_earth);
    set_relief_scale_from_setting(planet_mars);
}

void set_landing_mode(int mode) {
    if (!in_range(mode, 2)) return;
    store_and_send(settings.landing_mode, byte_landing_mode, mode);
}

void set_oort_cloud(bool shown) {
    store_and_send(settings.oort_cloud_shown, byte_oort_cloud_shown, shown);
}
void set_virgo_mark(bool shown) {
    store_and_send(settings.virgo_mark, byte_virgo_mark, shown);
}

void set_milky_way_mode(int mode) {
    // An unchanged mode stops here as well, which spares the texture from being cleared and sends
    // no message.
    if (!in_range(mode, 4) || mode == settings.milky_way_mode.load()) return;
    store_and_send(settings.milky_way_mode, byte_milky_way_mode, mode);
    clear_milky_way_texture();
}

void set_equatorial_grid(bool shown) {
    store_and_send(settings.equatorial_grid_shown, byte_equatorial_grid_shown, shown);
}
void set_ecliptic_display(bool shown) {
    store_and_send(settings.ecliptic_shown, byte_ecliptic_shown, shown);
}
void set_horizontal_grid(bool shown) {
    store_and_send(settings.horizontal_grid_shown, byte_horizontal_grid_shown, shown);
}
void set_galactic_grid(bool shown) {
    store_and_send(settings.galactic_grid_shown, byte_galactic_grid_shown, shown);
}
void set_scale_lines(int bits) {
    if (!is_byte(bits)) return;
    store_and_send(settings.scale_line_bits, byte_scale_line_bits, bits);
}
void set_ngc_display(bool shown) {
    store_and_send(settings.ngc_shown, byte_ngc_shown, shown);
}
void set_headlight_display(bool on) {
    store_and_send(settings.headlight_on, byte_headlight_on, on);
}
void set_surface_pointer(bool shown) {
    store_and_send(settings.surface_pointer_shown, byte_surface_pointer_shown, shown);
}

void set_language(int language) {
    if (!in_range(language, language_count)) return;
    // Set before the labels are rebuilt, because rebuild_labels reads the language from config.
    config.ui_language = language;
    text_font.ui_language = language;
    send_byte(byte_ui_language, language);
    rebuild_labels();
    // The language menu is selected only on a machine outside network mode.
    if (!config.network_mode) {
        select_language_menu(language);
    }
}

void set_date_display(bool shown) {
    store_and_send(settings.date_shown, byte_date_shown, shown);
}

void set_time_step(int index) {
    if (!in_range(index, time_step_count)) return;
    store_and_send(settings.time_step, byte_time_step, index);
}

void set_realtime_mode(bool on) {
    store_and_send(settings.realtime_mode, byte_realtime_mode, on);
}

void open_size_chart(int chart) {
    if (!in_range(chart, chart_count)) return;
    // The interaction mode is stored locally; the message carries the chart index alone.
    settings.interaction_mode.store(6);
    store_and_send(settings.chart_index, byte_chart_index, chart);
}

void set_orbit_camera_mode(bool on) {
    settings.interaction_mode.store(on ? 3 : 0);
    // Turning the mode on starts from zero angles at the configured screen distance. On the
    // controller that camera goes out before the mode byte. Turning it off leaves the camera
    // values as they are.
    if (on) set_orbit_camera(0, 0, config.screen_z);
    send_byte(byte_orbit_camera_mode, on);
}

void set_subtitle_display(bool shown) {
    store_and_send(settings.subtitles_shown, byte_subtitles_shown, shown);
}
void set_title_display(bool shown) {
    store_and_send(settings.title_shown, byte_title_shown, shown);
}
void set_version_info_display(bool shown) {
    store_and_send(settings.version_info_shown, byte_version_info_shown, shown);
}
void set_debug_info_display(bool shown) {
    store_and_send(settings.debug_info_shown, byte_debug_info_shown, shown);
}
void set_view_info_display(bool shown) {
    store_and_send(settings.view_info_shown, byte_view_info_shown, shown);
}
void set_key_help_display(bool shown) {
    store_and_send(settings.key_help_shown, byte_key_help_shown, shown);
}
void set_right_eye_only(bool on) {
    store_and_send(settings.right_eye_only, byte_right_eye_only, on);
}
void set_path_info_display(bool shown) {
    store_and_send(settings.path_info_shown, byte_path_info_shown, shown);
}
void set_sequence_mode(int mode) {
    if (!is_byte(mode)) return;
    store_and_send(settings.sequence_mode, byte_sequence_mode, mode);
}

void set_title_mode(bool on) {
    // A mode without its pages would hold the controls with nothing to leave it by.
    if (on && !title_pages_available()) return;
    settings.interaction_mode.store(on ? 4 : 0);
    send_byte(byte_title_mode, on);
}

void select_title_page(int page) {
    if (!in_range(page, title_page_count)) return;
    store_and_send(settings.title_page, byte_title_page, page);
}

void set_menu_cursor(int row) {
    // Nothing to move with an empty stack or a row the top menu does not have.
    if (menu_stack_depth() == 0) return;
    // A row that was refused is not sent either, so the display machines keep their cursor too.
    if (!set_top_menu_cursor(row)) return;
    send_byte(byte_menu_cursor, row);
}

// Sends the stored value again without changing it, as do the three functions that follow.
void send_stereo_mode() {
    send_byte(byte_stereo_mode, settings.stereo_mode.load());
}
void send_eclipse_flags() {
    send_byte(byte_eclipse_bits, settings.eclipse_bits.load());
}
void send_galaxy_flags() {
    send_byte(byte_galaxy_display_bits, settings.galaxy_display_bits.load());
}
void send_time_step() {
    send_byte(byte_time_step, settings.time_step.load());
}

namespace {

// Sets or clears the given bits and keeps the result within a byte. With value 5, turning on 2
// gives 7 and turning off 4 gives 1.
int with_bits(int value, int bits, bool on) {
    return (on ? value | bits : value & ~bits) & 0xff;
}

}  // namespace

void set_eclipse_bit(int bits, bool on) {
    settings.eclipse_bits.store(with_bits(settings.eclipse_bits.load(), bits, on));
    send_eclipse_flags();
}
void set_galaxy_bit(int bits, bool on) {
    settings.galaxy_display_bits.store(with_bits(settings.galaxy_display_bits.load(), bits, on));
    send_galaxy_flags();
}
// Goes through set_star_flags, and so gets its label rebuild and its message.
void set_star_bit(int bits, bool on) {
    set_star_flags(with_bits(settings.star_display_bits.load(), bits, on));
}
void set_constellation_bit(int bits, bool on) {
    set_constellation_flags(with_bits(settings.constellation_display_bits.load(), bits, on));
}
void set_scale_line_bit(int bits, bool on) {
    set_scale_lines(with_bits(settings.scale_line_bits.load(), bits, on));
}

// Body display flags.

void set_body_display_flags(int group, int flags) {
    if (!in_range(group, body_flag_group_count) || !is_byte(flags)) return;
    // Reached only with a valid group and a byte value, so an invalid pair is neither sent nor
    // stored.
    if (is_controller()) outgoing.body_display_flags(group, flags);
    set_body_display_flags_value(group, flags);
}

void toggle_body_display_flag(int group, int bits) {
    if (!in_range(group, body_flag_group_count)) return;
    // The mask keeps a stray high bit from making set_body_display_flags reject the whole change.
    set_body_display_flags(group, (body_display_flags_value(group) ^ bits) & 0xff);
}

void set_body_display_bit(int bits, int group, bool on) {
    if (!in_range(group, body_flag_group_count)) return;
    set_body_display_flags(group, with_bits(body_display_flags_value(group), bits, on));
}

// Float setters.

void set_star_brightness(float l_ref) {
    // The star drawers divide by it.
    if (!finite(l_ref) || !(l_ref > 0)) return;
    settings.l_ref.store(l_ref);
    send_float(float_l_ref, l_ref);
}

// A factor of zero, a negative one or a NaN leaves the brightness unchanged, because the setter
// rejects the product.
void scale_star_brightness(float factor) {
    set_star_brightness(settings.l_ref.load() * factor);
}

void set_surface_field_of_view(float degrees) {
    if (!finite(degrees) || degrees < 0.01f || degrees > 180.0f) return;
    // The sky sphere's radius and the eye offset follow the field.
    set_field_of_view(degrees);
    send_float(float_surface_field_of_view, degrees);
}

void reset_view_angle() {
    // Does nothing outside the surface view.
    if (view_mode == surface_view) set_surface_field_of_view(45.0f);
}

void set_menu_ring_angle(float degrees) {
    if (!finite(degrees)) return;
    // At most one turn is added or taken off: -10 becomes 350 and 370 becomes 10, while exactly
    // 360 stays.
    if (degrees < 0) degrees += 360;
    if (degrees > 360) degrees -= 360;
    settings.menu_ring_angle.store(degrees);
    send_float(float_menu_ring_angle, degrees);
}

namespace {

void set_fade(std::atomic<float>& fade, int id, float value) {
    // A value outside 0 to 1 is ignored and not clamped, so a step to 1.02 leaves the last fade in
    // place. Callers that need the end value must pass it exactly.
    if (!finite(value) || value < 0 || value > 1) return;
    fade.store(value);
    send_float(id, value);
}

}  // namespace

void set_menu_fade(float fade) {
    set_fade(settings.menu_fade, float_menu_fade, fade);
}
void set_title_fade(float fade) {
    set_fade(settings.title_fade, float_title_fade, fade);
}
void set_global_fade(float fade) {
    set_fade(settings.global_fade, float_global_fade, fade);
}

// An index outside the table gives 0, which is none of the presets.
float text_size_preset(int index) {
    constexpr float sizes[text_size_preset_count] = {3.0f, 2.0f, 1.4f, 1.0f, 0.6f};
    return in_range(index, text_size_preset_count) ? sizes[index] : 0.0f;
}

void set_text_size_preset(int index) {
    if (!in_range(index, text_size_preset_count)) return;
    config.text_size = text_size_preset(index);
    send_text_size();
}

void send_text_size() {
    send_float(float_text_size, config.text_size);
}

void set_eye_separation(float separation) {
    if (!finite(separation)) return;
    // Only the separation changes; the other eye parameter is passed back as configured.
    set_eye(config.eye_clr, separation);
    send_float(float_eye_separation, separation);
}

// Double setters.

void change_view_distance(double distance_pc) {
    // Read before the change, which overwrites it. A refused distance returns early, leaving the
    // remembered one untouched and sending nothing.
    const double before = view_distance();
    if (!set_view_distance(distance_pc)) return;
    previous_distance_pc.store(before);
    update_view_anchor();
    // Reads the distance back, so the display machines receive what was stored and not what was
    // asked for.
    send_double(double_view_distance, view_distance());
}

void scale_view_distance(double factor) {
    change_view_distance(view_distance() * factor);
}

// Gives a length in parsecs. Index 0 is 10 million km; 1 to 5 are 1 to 10,000 au in powers of ten;
// 6 to 16 are 1 to 10 billion light years. Index 3, for example, is 10 to the power 2, or 100 au.
// Other indices give 0.
double scale_preset_length(int index) {
    if (!in_range(index, 17)) return 0;
    if (index == 0) return 1e7 / km_per_parsec;
    if (index <= 5) return std::pow(10.0, index - 1) / au_per_parsec;
    return std::pow(10.0, index - 6) * km_per_light_year / km_per_parsec;
}

void select_scale_preset(int index) {
    if (!in_range(index, 17)) return;
    // The view is placed at ten times the preset length, so index 1 (1 au) views from 10 au.
    change_view_distance(10 * scale_preset_length(index));
}

void move_to_target() {
    const int id = current_target_id();
    // Id 0 stands for no listed target, as set_free_target_point leaves it, so there is no viewing
    // distance to look up.
    if (id == 0) return;
    change_view_distance(target_viewing_distance(id));
}

double previous_view_distance() {
    return previous_distance_pc.load();
}

void set_time(double julian_date) {
    if (!std::isfinite(julian_date)) return;
    send_double(double_pending_date, julian_date);
    // The date is stored before its flag is raised: a frame never takes a half-written date.
    set_pending_time(julian_date);
}

void set_time_to_now() {
    // A display machine's own clock may differ from the controller's, so it does not set the date
    // from it.
    if (is_display_machine()) return;
    set_time(julian_date_now());
}

void set_time_to_tonight() {
    set_time(start_julian_date(current_julian_date(), config.time_zone_dt));
}

// Int routines.

void send_sequence_interval() {
    if (is_controller()) outgoing.int_setting(int_sequence_interval, settings.sequence_interval);
}

// Blob setters.

void set_orbit_camera(float yaw, float pitch, float distance) {
    // One bad value rejects all three, so the camera never mixes new and old values because of a
    // failed check.
    if (!finite(yaw) || !finite(pitch) || !finite(distance)) return;
    settings.orbit_camera_yaw.store(yaw);
    settings.orbit_camera_pitch.store(pitch);
    settings.orbit_camera_distance.store(distance);
    send_orbit_camera();
}

void set_trajectory_display(int spacecraft, bool shown) {
    if (!in_range(spacecraft, spacecraft_count)) return;
    settings.trajectory_shown[static_cast<std::size_t>(spacecraft)].store(shown);
    if (is_controller()) {
        // Two bytes: the spacecraft index, then 1 for shown or 0 for hidden.
        const std::uint8_t data[2] = {static_cast<std::uint8_t>(spacecraft),
                                      static_cast<std::uint8_t>(shown ? 1 : 0)};
        outgoing.blob(blob_trajectory_switch, data, sizeof data);
    }
}

// The argument counts only when no start orientation is kept; later calls ignore it and go back to
// the kept one. That kept orientation is also what gets sent, so the display machines end with the
// same one as the controller.
void restore_base_orientation(const quatd& orientation) {
    quatd q;
    {
        // The lock covers just the check and the copy. Setting and sending work on the local q
        // after it is released.
        std::lock_guard<std::mutex> hold(start_orientation_lock);
        if (!start_orientation_kept) {
            start_orientation_copy = orientation;
            start_orientation_kept = true;
        }
        q = start_orientation_copy;
    }
    set_base_orientation(q);
    if (is_controller()) {
        // Four 8-byte doubles, w first, fill the 32 bytes.
        const double values[4] = {q.w, q.x, q.y, q.z};
        std::uint8_t data[32];
        std::memcpy(data, values, sizeof data);
        outgoing.blob(blob_start_orientation, data, sizeof data);
    }
}

void forget_start_orientation() {
    std::lock_guard<std::mutex> hold(start_orientation_lock);
    // The old copy stays in memory but is overwritten by the next restore_base_orientation call.
    start_orientation_kept = false;
}

// Camera and view.

void camera_changed() {
    // To be called after current_camera has changed: the anchor is brought up to date first, then
    // the new orientation is sent.
    update_view_anchor();
    if (is_controller()) outgoing.camera_record(camera_orientation(current_camera));
}

void send_surface_view_angles_now() {
    if (is_controller()) outgoing.surface_view_angles(surface_azimuth, surface_altitude);
}

void set_free_target_point(double x, double y, double z) {
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return;
    set_target_point({x, y, z});
    if (is_controller()) {
        // Read after the target point is set. The anchor's position is what goes out, narrowed to
        // floats, and not the arguments themselves.
        const vec3d a = view_anchor_position();
        outgoing.target_point(static_cast<float>(a.x), static_cast<float>(a.y),
                              static_cast<float>(a.z));
    }
    // A free point is no listed target, so the id is cleared last; move_to_target then does
    // nothing until a target is chosen.
    set_current_target_id(0);
}

/*
 * Carries out compound commands: each one chains setters and direct state changes, and the
 * controller also sends a numeric code so that its display machines run the same step. Menu
 * choices enter through run_menu_item and run_menu_command; codes that arrive from the controller
 * enter through run_remote_command and reach the same functions. Landing and take-off change
 * view_mode before they move the view anchor and recompute positions, and both use the landing
 * place kept in config. What is drawn next is asked for separately, by the redraw requests, which
 * raise node_draw_request.
 */
#include "app/control_commands.h"

#include <cmath>
#include <csignal>

#include "app/view_placement.h"
#include "core/configuration.h"
#include "app/control_tick.h"
#include "core/display_settings.h"
#include "app/key_commands.h"
#include "app/network_link.h"
#include "core/node_messages.h"
#include "app/replicated_settings.h"
#include "core/view_camera.h"
#include "core/view_targets.h"
#include "foundation/astro.h"
#include "foundation/math3d.h"
#include "foundation/units.h"
#include "presentation/camera_path.h"
#include "presentation/image_saving.h"
#include "presentation/media_playback.h"
#include "presentation/menu_tree.h"
#include "presentation/path_playback.h"
#include "solar_system/body_shapes.h"
#include "solar_system/orbit_lines.h"
#include "solar_system/orientations.h"
#include "solar_system/target_position.h"
#include "solar_system/time_hub.h"

// Not every executable that runs commands links the window system (the render tests, the
// tools): the repaint is asked for only where it is.
[[gnu::weak]] void invalidate_main_window();

namespace {

// Radians in one degree: 20 * degrees is about 0.349.
constexpr double degrees = 3.14159265358979323846 / 180.0;

// Command 18's target rows: the Earth, the fifth spacecraft, the third star, M13, the
// Galactic Center, the Virgo cluster.
constexpr int redirection_table[6] = {4, 19, 22, 24, 25, 28};

// The codes sent here are the case labels of run_remote_command, so a new code needs a case there.
// The controller test keeps a machine that is carrying out a received command from sending it on
// again.
void send_command_code(int code) {
    if (is_controller()) outgoing.command(code);
}

// The window system's termination request ends in a close message on the main thread, the one
// way to close the window from the tick or the listener thread.
void raise_close_request() {
    // Without an installed handler SIGTERM's default action ends the process, so the handler has
    // to be in place before this can run.
    std::raise(SIGTERM);
}

// Distance from the view anchor to the camera as place_camera puts it (parsecs).
double camera_distance_from_anchor() {
    // The factor divides: with obj_z 2 and a view distance of 3, a factor of 1 gives 6 and a
    // factor of 2 gives 3.
    return config.obj_z * view_distance() / field_of_view_factor();
}

// Outside the space view the camera stands at the anchor itself. In the space view the position is
// worked out on a copy, so that asking for it does not move current_camera.
vec3d camera_position_now() {
    if (view_mode != space_view) return view_anchor_position();
    camera_record camera = current_camera;
    set_camera_back_from(camera, view_anchor_position(), camera_distance_from_anchor());
    return camera.position;
}

// The Julian date is read once, so that both updates work from the same instant even if the clock
// advances between them.
void recompute_positions_now() {
    const double jd = current_julian_date();
    update_time(jd, true, true);
    update_satellite_orbits(jd);
}

// Callers may pass rounded components, which are scaled to unit length here: the first preset's
// have a length of about 0.9997. At least one component must be non-zero, or the division has no
// meaning.
void set_camera_to(const quatd& q) {
    const double n = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    set_camera_orientation({q.w / n, q.x / n, q.y / n, q.z / n});
    camera_changed();
}

void show_all_trajectories(bool shown) {
    for (int i = 0; i < spacecraft_count; ++i) set_trajectory_display(i, shown);
}

// A ui_language of 2 is kept whatever language the presentation program asks for.
void set_language_unless_english(int language) {
    if (config.ui_language != 2) set_language(language);
}

// The fade starts at 0 and is left to animation_step, which adds menu_fade_speed * control_dt on
// each tick until it passes 1. A duration of 0.5 gives a speed of 2. Code 9 names no item: the
// receiver opens the child under its own cursor.
void open_child_menu() {
    push_child_menu_under_cursor();
    set_menu_fade(0);
    control.menu_fade_speed = 1.0f / control.menu_fading_duration;
    send_command_code(9);
}

}  // namespace

void (*close_main_window)() = raise_close_request;

// Redraws.

void request_still_frame() {
    send_command_code(4);
    // The kind of frame is stored before the request is raised, so that whoever sees the request
    // also finds the right kind.
    settings.moving_frame.store(false);
    node_draw_request.store(true);
}

void request_moving_frame() {
    send_command_code(3);
    settings.moving_frame.store(true);
    node_draw_request.store(true);
}

void request_redraw() {
    // A display machine leaves here: its frames are asked for by codes 3 and 4, which call the two
    // frame requests directly.
    if (is_display_machine()) return;
    if (control.moving)
        request_moving_frame();
    else
        request_still_frame();
    // A weak function that is not linked in has a null address, so the name is tested before it is
    // called.
    if (!config.network_mode && invalidate_main_window) invalidate_main_window();
}

void redraw_command() {
    request_redraw();
}

// Mode commands.

void open_step_panel() {
    send_command_code(5);
    // Kind 0 lasts until step_panel_tick sets 1 for a time step change or 2 for an eye separation
    // change.
    settings.step_panel_kind.store(0);
    settings.interaction_mode.store(mode_step_panel);
}

void close_step_panel() {
    send_command_code(6);
    settings.step_panel_kind.store(0);
    settings.interaction_mode.store(mode_navigate);
}

// The code goes out before the depth is looked at, so each machine applies the rule to its own
// stack. Depth 3 pops to 2 and stays in the menu; depth 1 clears the stack and returns to
// navigation; depth 0 changes nothing here.
void close_menu_level() {
    send_command_code(8);
    const int depth = menu_stack_depth();
    if (depth == 0) return;
    if (depth == 1) {
        clear_menu_stack();
        settings.interaction_mode.store(mode_navigate);
    } else {
        pop_menu();
    }
}

void close_image_display() {
    send_command_code(14);
    settings.interaction_mode.store(image_display_return_mode());
}

// A closed chart goes back to the menu, whereas a closed image goes to whatever
// image_display_return_mode() gives.
void close_chart() {
    settings.interaction_mode.store(mode_menu);
    send_command_code(15);
}

// The code is sent first, while this machine is still running normally; closing comes after it.
void quit_all() {
    send_command_code(2);
    close_main_window();
}

void signal_ready() {
    start_signal.store(true);
    send_command_code(1);
}

// Targets.

bool select_target(int id) {
    if (!set_current_target_id(id)) return false;
    // The target has to be set and its position brought up to date before the zoom rule runs,
    // since that rule reads the current target.
    update_target_position();
    zoom_out_to_target();
    return true;
}

void zoom_out_to_target() {
    // A nearer target never pulls the camera in.
    const double d = target_viewing_distance(current_target_id());
    if (d > view_distance()) change_view_distance(d);
}

int select_target_command(int id) {
    if (view_mode != space_view) return id;
    set_target(id);
    return 0;
}

int redirected_target(int argument) {
    if (argument < 0 || argument >= 6) return -1;
    return redirection_table[argument];
}

// Landing and take-off.

void camera_lon_lat_over_target(float& longitude, float& latitude) {
    const vec3d camera = camera_position_now();
    const vec3d target = target_position();
    double lon = 0, lat = 0;
    // The vector runs from the target to the camera; reversed, it would name the point on the far
    // side of the planet. The target must be a planet, which land() checks first through
    // landing_allowed().
    body_longitude_latitude(current_target_planet(),
                            {camera.x - target.x, camera.y - target.y, camera.z - target.z}, lon,
                            lat);
    longitude = static_cast<float>(lon);
    latitude = static_cast<float>(lat);
}

void take_off() {
    send_command_code(17);
    view_mode = space_view;
    // A target that is not a planet has no surface frame or radius to start from, so the
    // orientation and view distance stay as they were.
    if (current_target_is_planet()) {
        const int planet = current_target_planet();
        // Builds the orientation from the landing place and the current azimuth, so the camera
        // leaves facing the way the surface view faced.
        set_camera_orientation(surface_heading_frame(
            config.landing_latitude, config.landing_longitude, planet, surface_azimuth));
        // Five hundredths of the radius, turned from kilometres into parsecs: a body of 6400 km
        // gives 320 km.
        set_view_distance(0.05 * body_radius(planet, false) / km_per_parsec);
    }
    update_view_anchor();
    recompute_positions_now();
    // Every machine runs this command: no messages.
    settings.constellation_display_bits.store(0);
    settings.ecliptic_shown.store(false);
    // The other machines take the camera and the surface angles from the controller's messages, so
    // only the controller sends them.
    if (is_controller()) {
        camera_changed();
        send_surface_view_angles_now();
    }
}

void land_at(float longitude, float latitude) {
    // Stored in config because take_off reads the place back from there to build its orientation.
    config.landing_longitude = longitude;
    config.landing_latitude = latitude;
    // Taken before the mode and the anchor change, because the azimuth below is derived from the
    // direction the camera had in space.
    const quatd before = camera_orientation(current_camera);
    view_mode = surface_view;
    update_view_anchor();
    if (current_target_is_planet()) {
        surface_altitude = 5.0f;
        surface_azimuth = static_cast<float>(view_azimuth_on_body(current_target_planet(), before));
        set_field_of_view(45.0f);  // the sky sphere is fitted to the field again
    }
    recompute_positions_now();
    if (is_controller()) {
        camera_changed();
        send_surface_view_angles_now();
    }
}

// Both lengths are turned into metres, so their ratio is R / d without a unit. The limit tan(20
// degrees) is about 0.364: a planet of 6400 km can be landed on from about 17,600 km or nearer,
// measured from the anchor.
bool landing_allowed() {
    if (!current_target_is_planet()) return false;
    const double radius_m = body_radius(current_target_planet(), false) * 1000.0;
    const double distance_m = camera_distance_from_anchor() * km_per_parsec * 1000.0;
    // The negated form refuses a NaN distance as well as zero and negative ones.
    if (!(distance_m > 0)) return false;
    // The planet fills at least a 20 degree half-angle: atan(R / d) >= 20 degrees.
    return radius_m / distance_m >= static_cast<float>(std::tan(20.0 * degrees));
}

void land() {
    // A refused landing returns before the code is sent, so the display machines stay in space
    // too.
    if (!landing_allowed()) return;
    send_command_code(18);
    float longitude = 0, latitude = 0;
    // Has to come before land_at, which switches to the surface view; from then on
    // camera_position_now gives the anchor instead of the place in space.
    camera_lon_lat_over_target(longitude, latitude);
    land_at(longitude, latitude);
}

void land_at_home() {
    // Set before the landing, so that land_at recomputes the positions for the new time.
    set_time_to_tonight();
    send_command_code(19);
    // land_at works on the current target, so the Earth has to be selected before it is called.
    select_target(target_earth);
    land_at(config.home_longitude, config.home_latitude);
}

// Presets and programs.

void go_to_preset_view(int preset) {
    // The presets set the orientation and view distance of the space camera, so they are refused
    // on a surface. Numbers other than 0 and 2 change nothing.
    if (view_mode != space_view) return;
    if (preset == 0) {
        set_camera_to({-0.349, -0.935, -0.0534, 0.0231});
        change_view_distance(0.00204);
        set_target(target_earth);
    } else if (preset == 2) {
        set_time(julian_date_from_calendar(1972, 3, 3, 0, 0, 0.0));
        set_time_step(6);
        set_camera_to({-0.423, -0.824, 0.334, -0.173});
        change_view_distance(0.00019);
        set_target(1);
        set_magnification(1);
        show_all_trajectories(true);
    }
}

void reset_view_settings() {
    // Comes first because land_at sets its own azimuth, an altitude of 5 and the field of view;
    // the azimuth and altitude assigned below have to replace those values.
    land_at_home();
    surface_azimuth = 0.0f;
    surface_altitude = 22.5f;
    camera_changed();
    send_surface_view_angles_now();
    move_to_target();
    set_surface_field_of_view(45.0f);
    set_star_brightness(1.0f);
    set_date_display(false);
    set_ecliptic_display(false);
    set_equatorial_grid(false);
    set_time_to_tonight();
    set_time_step(2);
    // Group 0 gets the cloud flag and no selected-only limit; the groups from 1 up get names as
    // well, with the selected-only flag set.
    set_body_display_flags(0, body_flag_display | body_flag_orbit | body_flag_clouds);
    for (int group = 1; group < body_flag_group_count; ++group)
        set_body_display_flags(
            group, body_flag_display | body_flag_name | body_flag_orbit | body_flag_selected_only);
    set_atmosphere_mode(2);
    set_star_flags(5);
    set_constellation_flags(0);
    // 31 is 1 + 2 + 4 + 8 + 16, five bits on. Program 1 below clears 8 and 16, which leaves 7. The
    // value is stored directly, so it needs the send that follows.
    settings.galaxy_display_bits.store(31);
    send_galaxy_flags();
    set_star_mark(0);
    set_virgo_mark(false);
    set_magnification(0);
    set_oort_cloud(true);
    set_milky_way_mode(1);
    set_scale_lines(1);
    show_all_trajectories(false);
    // Display machines never reset: they take the index from this message.
    settings.current_image_index.store(0);
    if (is_controller()) outgoing.int_setting(int_current_image_index, 0);
    set_subtitle_display(false);
    // Runs after the common settings because it overrides some of them: program 1 ends with
    // magnification 2 and no Oort cloud, program 4 with time step 4 instead of 2. A program
    // without a case keeps the common values.
    switch (settings.presentation_program.load()) {
        case 0:
            set_language_unless_english(1);
            set_magnification(1);
            break;
        case 1:
            set_language_unless_english(0);
            set_magnification(2);
            set_oort_cloud(false);
            set_galaxy_bit(8, false);
            set_galaxy_bit(16, false);
            break;
        case 2:
            set_language_unless_english(1);
            set_magnification(1);
            set_oort_cloud(false);
            break;
        case 4:
            set_language_unless_english(1);
            set_magnification(1);
            set_time_step(4);
            break;
        default:
            break;
    }
    arm_distance_triggers();
    request_redraw();
}

// The in-scene menu.

bool play_path_command(int argument) {
    (void)argument;
    // When playback does not start, false is returned and no message goes out, so the display
    // machines do not enter it alone.
    if (!start_path_playback()) return false;
    // Display machines ignore it: they follow the view distance and the sequence steps.
    if (is_controller()) outgoing.byte_setting(byte_path_playback_start, 1);
    return true;
}

void run_menu_command(int id, int argument) {
    switch (id) {
        case 0:
            return close_menu_level();
        case 1:
            return quit_all();
        case 2:
            // 10^-0.2 is about 0.631 and the 10^0.2 of the next command about 1.585. Their product
            // is 1, so one step up undoes one step down, and five steps make a factor of 10.
            return scale_star_brightness(static_cast<float>(std::pow(10.0, -0.2)));
        case 3:
            return scale_star_brightness(static_cast<float>(std::pow(10.0, 0.2)));
        case 4:
            return set_star_brightness(1.0f);
        case 5:
            return land_at_home();
        case 6:
            return move_to_target();
        case 7:
            return set_time_to_now();
        case 8:
            return reset_view_angle();
        case 9:
            return play_movie(argument);
        case 10:
            return show_image(argument);
        case 11:
            return play_audio(argument);
        case 12:
            return open_size_chart(argument);
        case 13:
            return go_to_preset_view(argument);
        case 14:
            play_path_command(argument);
            return;
        case 15:
            write_path_file();
            return;
        case 16:
            read_path_file();
            return;
        case 17:
            return clear_path();
        case 18: {
            // Argument 1 gives row 19, which is also moved to below; argument 6 gives -1 and
            // changes nothing.
            const int target = redirected_target(argument);
            if (target < 0) return;
            if (target == target_earth) set_time_to_tonight();
            set_target(target);
            if (target == 19) move_to_target();
            return;
        }
        case 19:
            return set_milky_way_mode(1);
        case 20:
            return set_milky_way_mode(2);
        default:
            return;
    }
}

void run_menu_item() {
    menu_item_ref item;
    // With no item under the cursor there is nothing to run. Of the kinds, 2 is the one that uses
    // the item's command and argument; 1 and 3 act on the cursor's place instead.
    if (!item_under_cursor(item)) return;
    switch (item.kind) {
        case 1:
            return open_child_menu();
        case 2:
            return run_menu_command(item.command, item.argument);
        case 3:
            return run_check_item_under_cursor();
        default:
            return;
    }
}

// A display machine's commands.

void run_remote_command(int code) {
    // Each code runs the function that sends it on the controller, or for a landing the part after
    // the test. Codes without a case are ignored.
    switch (code) {
        case 1:
            return signal_ready();
        case 2:
            return quit_all();
        case 3:
            return request_moving_frame();
        case 4:
            return request_still_frame();
        case 5:
            return open_step_panel();
        case 6:
            return close_step_panel();
        case 7:
            return open_main_menu();
        case 8:
            return close_menu_level();
        case 9: {
            // Only opens a child menu: commands and check items arrive as their own messages.
            menu_item_ref item;
            if (item_under_cursor(item) && item.kind == 1) open_child_menu();
            return;
        }
        case 10:
            return stop_media();
        case 11:
            return resume_media();
        case 12:
            return rewind_media();
        case 13:
            return skip_media_to_end();
        case 14:
            return close_image_display();
        case 15:
            return close_chart();
        case 16:
            return save_capture_png();
        case 17:
            return take_off();
        case 18: {
            // The controller made the landing test.
            float longitude = 0, latitude = 0;
            // The place is worked out from this machine's own camera, since code 18 carries no
            // coordinates; that camera therefore has to agree with the controller's beforehand.
            camera_lon_lat_over_target(longitude, latitude);
            return land_at(longitude, latitude);
        }
        case 19:
            return land_at_home();
        default:
            return;
    }
}

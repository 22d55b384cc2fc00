#pragma once
// Compound commands: redraw requests, targets, landing and take-off, preset viewpoints, the
// reset of a presentation program, the in-scene menu's commands and the commands a display
// machine receives. Each changes state through the replicated setters or sends its own command,
// so that it runs the same way on a controller, its display machines and a standalone PC.
// Callers hold scene_lock, as for the setters.
#include <atomic>

// Redraws. request_redraw asks for a moving frame while the tick's moving flag is set, else a
// still one; a standalone window is invalidated, a display machine draws only when told.
void request_redraw();
void request_still_frame();
void request_moving_frame();
void redraw_command();

// Targets.
// Makes id the current target, follows it, and zooms out to its viewing distance when that is
// larger than the current view distance (as change_view_distance: sent to the display
// machines). False (nothing changes) for an id outside 0..29.
bool select_target(int id);
// The zoom-out rule alone, for the current target.
void zoom_out_to_target();
// The window menu's target item: only in the space view; 0 when it acted, else id.
int select_target_command(int id);
// Command 18's redirection table: argument 0..5 to a target row; -1 outside.
int redirected_target(int argument);

// Landing and take-off. The landing place is config.landing_longitude/latitude, the home one
// config.home_longitude/latitude.
void take_off();
void land_at(float longitude, float latitude);
void land();
void land_at_home();
// Whether land() would land now: a planet target filling at least a 20 degree half-angle,
// atan(R / d) with d the distance from the view anchor to the camera.
bool landing_allowed();
// The point of the target planet under the camera (degrees, longitude -180..180).
void camera_lon_lat_over_target(float& longitude, float& latitude);

// Presets and programs.
void go_to_preset_view(int preset);
void reset_view_settings();

// The in-scene menu.
void run_menu_item();
// One in-scene command (ids 0..20) with its argument; other ids do nothing.
void run_menu_command(int id, int argument);

// Closes the main window from any thread (the window system turns it into a close message on
// the main thread). Tests replace it.
extern void (*close_main_window)();

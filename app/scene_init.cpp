/*
 * Prepares the scene in a fixed order: window geometry and display defaults, then images and
 * catalogues, then input and scripts, and last the target and the start time. The start time goes
 * into both start_julian_date_value and the simulation clock before positions are computed from
 * it.
 */
#include "app/scene_init.h"

#include <mutex>

#include "app/control_commands.h"
#include "core/configuration.h"
#include "app/input_bindings.h"
#include "app/main_window.h"
#include "core/view_targets.h"
#include "foundation/astro.h"
#include "foundation/data_files.h"
#include "foundation/gl_texture.h"
#include "platform/trace.h"
#include "presentation/camera_path.h"
#include "presentation/media_playback.h"
#include "solar_system/body_drawing.h"
#include "presentation/title_pages.h"
#include "solar_system/orbit_lines.h"
#include "solar_system/time_hub.h"

double start_julian_date_value = 0;

namespace {

bool credit_scripts_loaded_once = false;

}  // namespace

void init_scene() {
    compute_window_geometry();
    set_body_display_defaults(config.city_lights);
    // The planets' images decode while the catalogues are read and the window is made.
    main_textures.set_directory(data_directory(data_dir_textures).directory);
    prefetch_planet_textures();
    trace_line("reading the catalogues " + time_since_start());
    load_catalogues();
    trace_line("catalogues read " + time_since_start());
    set_default_gamepad_map();
    reset_path_intervals();
    if (!credit_scripts_loaded_once) {
        // Set before the load, so a second init_scene runs the other steps again but not this one.
        credit_scripts_loaded_once = true;
        load_credit_scripts();
    }
    select_target(4);  // the Earth
    start_julian_date_value = start_julian_date(julian_date_now(), config.time_zone_dt);
    simulation_time.current_jd.store(start_julian_date_value);
    {
        // Positions and orbit lines change under one hold of scene_lock, so no other holder sees
        // new positions with old lines.
        std::lock_guard<std::mutex> hold(scene_lock);
        update_time(start_julian_date_value, true);
        rebuild_orbit_lines();
    }
    arm_distance_triggers();
}

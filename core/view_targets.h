#pragma once
// The selectable view targets, the target point the camera follows, the view anchor it is
// placed from, and the display flags of the bodies.
//
// Locking: the target point and the anchor are written by update_target_position (the time hub)
// and read by the frame; both run under scene_lock (core/scene_lock.h).
#include <array>
#include <cstdint>

#include "foundation/math_types.h"

enum target_kind_value : std::uint8_t {
    target_free_point = 0,
    target_sun = 1,
    target_planet = 2,
    target_satellite = 3,
    target_minor_body = 4,
    target_spacecraft = 6,
    target_star = 7,
    target_deep_sky = 8,
};

struct target_record {
    std::uint8_t target_kind = target_free_point;
    int a = 0;                    // object index: satellite, minor body number, spacecraft, point
    int b = 0;                    // planet index 0 Mercury .. 8 Pluto
    int c = 0;                    // HIP number
    double viewing_distance = 1;  // parsecs; used by kinds 5 to 8
};

constexpr int target_count = 30;
constexpr int target_earth = 4;
constexpr int target_m13 = 24;
extern const std::array<target_record, target_count> target_table;

// The deep-sky viewpoints: 0 M13, 1 Galactic Center, 2 Our Galaxy, 3 Andromeda, 4 Virgo,
// 5 Large Scale Structure (parsecs, scene frame).
constexpr int deep_sky_point_count = 6;
vec3d deep_sky_point(int index);
// Catalogue readers move a viewpoint onto the object they found; an index outside 0..5 is
// ignored.
void set_deep_sky_point(int index, const vec3d& position_pc);
void set_galactic_center_viewpoint(const vec3d& position_pc);

// Whether target id can be selected: a spacecraft only once its trajectory has samples (the
// spacecraft loader says so); every other row always, whatever is set. False for an id outside
// 0..29.
bool target_available(int id);
void set_target_available(int id, bool available);

// The current target id (replicated). Ids outside 0..29, and a row that is not available, are
// ignored: the target stays.
int current_target_id();
bool set_current_target_id(int id);
const target_record& current_target_record();
bool current_target_is_planet();
// The planet of the current target (0 Mercury .. 8 Pluto); 2 (the Earth) when it is none.
int current_target_planet();

// The planet that target record t names (0 Mercury .. 8 Pluto); the Earth for a bad index.
int target_planet_of(const target_record& t);

// Sets the target point and the view anchor with it.
void set_target_point(const vec3d& p);
void set_view_anchor(const vec3d& p);
vec3d target_position();
vec3d view_anchor_position();

// The positions of the four star targets (rows 20 to 23, by their index b), filled when the
// star catalogue is read; an index outside 0..3 is ignored.
constexpr int star_point_count = 4;
vec3d star_point(int index);
void set_star_point(int index, const vec3d& position_pc);

// Landing mode: 0 Horizontal (the view pitches toward the horizon near a planet), 1 SurfaceView.
int landing_mode();

// Body display flags: groups 0 planets, 1 satellites, 2 minor planets, 3 trans-Neptunian objects.
enum body_flag_bits : std::uint8_t {
    body_flag_display = 0x01,
    body_flag_name = 0x02,
    body_flag_orbit = 0x04,
    body_flag_selected_only = 0x08,
    body_flag_rotation_axis = 0x10,
    body_flag_clouds = 0x20,
    body_flag_city_lights = 0x40,
};
constexpr int body_flag_group_count = 4;
// A group outside 0..3 has no flags set and cannot be changed.
bool body_display_flag_set(int group, int mask);
int body_display_flags_value(int group);
void set_body_display_flags_value(int group, int value);
void reset_body_display_flags();
// The defaults with the city lights of the Earth as given.
void set_body_display_defaults(bool city_lights);


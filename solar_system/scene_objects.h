#pragma once
// The scene object list: the solar system's bodies, the Oort cloud and every solar-system label,
// culled against the view volume, sorted by depth and drawn back to front in each depth layer.
#include <atomic>
#include <functional>
#include <vector>

#include "foundation/math_types.h"
#include "solar_system/body_shapes.h"

// Not the view targets' kinds.
enum object_kind : int {
    object_sun = 1,
    object_planet = 2,
    object_satellite = 3,
    object_minor_planet = 4,
    object_star = 5,
    object_galaxy = 6,
    object_spacecraft = 8,
    object_oort_cloud = 9,
    object_marker = 10,
    object_distance_circle = 11,
    object_label = 12,
};

struct object_ref {
    int kind = 0;
    int index = 0;
    float depth_bias = 0;  // eye units added to the sort key
};

struct draw_order_entry {
    int list_position = 0;
    float key = 0;  // larger is farther
};

// Filled at start-up and never shrunk; draw_order is reused every frame.
extern std::vector<object_ref> object_list;
extern std::vector<draw_order_entry> draw_order;

// The camera values culling needs: world to eye (rotation already carries the camera scale).
struct cull_camera {
    mat3d rotation;
    vec3d translation;
    view_frustum frustum;
    double camera_scale = 1;
    bool near_layer = true;  // only the near layer tests the far plane
};

// What the caller knows of one entry: where it is, how big its sphere is before the camera
// scale, and whether its display switch lets it through.
struct cull_sphere {
    vec3d position;
    double radius = 0;
    bool displayed = true;
};
using cull_resolver = std::function<cull_sphere(const object_ref&)>;

// Culls every entry of list, keys the kept ones (depth bias minus eye z) and sorts them by key,
// nearest first. order is grown to the list's length, never shrunk; returns the count in use.
int build_draw_order(const std::vector<object_ref>& list, const cull_camera& camera,
                     const cull_resolver& resolve, std::vector<draw_order_entry>& order);

// Culling radii in parsecs.
double sun_cull_radius(double glare_size, const magnification_values& row);
// Ringed planets use the drawn ring's outer edge: two radii would cut Saturn's rings at the
// frame's edge.
double planet_cull_radius(int planet, const magnification_values& row);
// first_semi_axis_km as the satellites give it (the Moon's already carries its magnification).
double satellite_cull_radius(double first_semi_axis_km);
double minor_planet_cull_radius();
double oort_cloud_cull_radius(double middle_radius);
// d the distance from the camera to the label, size the label size, characters its length in
// the language in force.
double label_cull_radius(double distance, double size, double screen_z, double screen_w,
                         int characters);
double default_cull_radius();

// The far layer pulls objects beyond 0.8 FarZ eye units in along the line of sight and draws
// them that many times smaller; the near layer draws everything at 1.
double far_layer_factor(double distance, double camera_scale, double far_z, bool near_layer);

// Scene position of an entry by kind: the Sun and the Oort cloud at the origin, planets and
// satellites where the clock put them; kinds whose tables are not here yet yield the origin.
vec3d object_position(const object_ref& ref);
// The display switches of the body groups; distance circles are never drawn through the list.
bool object_displayed(const object_ref& ref);
// Whether the Oort cloud is shown.
extern std::atomic<bool>& oort_cloud_shown;  // settings.oort_cloud_shown

struct view_state;
cull_camera cull_camera_of(const view_state& state);
// The entry's culling sphere for the current magnification row and [Sun] GlareSize.
cull_sphere scene_cull_sphere(const object_ref& ref);

// Start-up calls these.
void build_oort_cloud();
void create_oort_cloud_label();

// Culls, sorts and draws the list back to front in the layer of state. Large bodies and labels
// draw nothing yet.
void draw_solar_system_objects(const view_state& state);
// One entry, at its position relative to the camera (pulled in by the far-layer factor).
void draw_scene_object(const view_state& state, const object_ref& ref);
// The cloud around origin (relative to the camera), points faded by distance ratio to L.
void draw_oort_points(const view_state& state, const vec3d& origin, double L);

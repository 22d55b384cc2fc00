/*
 * Decides which entries of the solar system's object list are drawn and in what order. For each
 * entry scene_cull_sphere combines position, display switch and a radius chosen by kind;
 * build_draw_order takes such spheres through its resolver, drops what is hidden or out of view
 * and sorts the rest by eye depth. Positions, magnification and camera are read from shared state,
 * so they must be up to date first. At start-up the Oort cloud has to be built before its label.
 */
#include "solar_system/scene_objects.h"

#include <algorithm>
#include <cmath>

#include "core/configuration.h"
#include "core/display_settings.h"
#include "core/view_camera.h"
#include "core/view_targets.h"
#include "foundation/astro.h"
#include "foundation/math3d.h"
#include "foundation/units.h"
#include "solar_system/annotations.h"
#include "solar_system/labels.h"
#include "solar_system/minor_planets.h"
#include "solar_system/oort_cloud.h"
#include "solar_system/planets.h"
#include "solar_system/satellites.h"

std::vector<object_ref> object_list;
std::vector<draw_order_entry> draw_order;
// An alias of the setting, not a copy: a store through either name is seen through the other.
std::atomic<bool>& oort_cloud_shown = settings.oort_cloud_shown;

namespace {

// The negated test catches a NaN length as well as zero, and both give the zero vector instead of
// a division.
vec3d unit(double x, double y, double z) {
    const double l = std::sqrt(x * x + y * y + z * z);
    if (!(l > 0)) return {0, 0, 0};
    return {x / l, y / l, z / l};
}

}  // namespace

int build_draw_order(const std::vector<object_ref>& list, const cull_camera& camera,
                     const cull_resolver& resolve, std::vector<draw_order_entry>& order) {
    // Entries past the returned count are left over from earlier calls and must not be read.
    // list_position indexes list, so list has to keep its order until the result has been used.
    if (order.size() < list.size()) order.resize(list.size());
    const view_frustum& f = camera.frustum;
    const double n = f.near;
    // Unit normals of the left, right, top and bottom planes through the eye, pointing out of the
    // view; the eye looks along -z. With near = 1 and right = 1 the right normal is (0.707, 0,
    // 0.707), and a point at (0, 0, -10) gives -7.07, which is inside.
    const vec3d planes[4] = {
        unit(-n, 0, -f.left),
        unit(n, 0, f.right),
        unit(0, n, f.top),
        unit(0, -n, -f.bottom),
    };
    int used = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const cull_sphere s = resolve(list[i]);
        if (!s.displayed) continue;
        // The rotation already scales positions into eye units, but a radius never passes through
        // it and needs the scale applied separately.
        const double r = s.radius * camera.camera_scale;
        if (!sphere_in_view(s.position, camera.rotation, camera.translation, f, r, planes,
                            camera.near_layer))
            continue;
        const vec3d rotated = mat3d_mul_vec3d(camera.rotation, s.position);
        const double eye_z = rotated.z + camera.translation.z;
        order[static_cast<std::size_t>(used)] = {static_cast<int>(i),
                                                 static_cast<float>(list[i].depth_bias - eye_z)};
        ++used;
    }
    // Only the part in use is sorted. Equal keys may come out in either order; depth_bias is what
    // separates entries at the same depth.
    std::sort(order.begin(), order.begin() + used,
              [](const draw_order_entry& a, const draw_order_entry& b) { return a.key < b.key; });
    return used;
}

double sun_cull_radius(double glare_size, const magnification_values& row) {
    return glare_size * sun_radius_km * parsecs_per_km * row[1];
}

// Reach is in equatorial radii and never below 2, so a planet whose ring value is smaller still
// gets a margin around its disc.
double planet_cull_radius(int planet, const magnification_values& row) {
    const double reach = std::max(2.0, drawn_ring_outer_radius(planet));
    return reach * planet_equatorial_radius(planet) * row[0] * parsecs_per_km;
}

double satellite_cull_radius(double first_semi_axis_km) {
    return first_semi_axis_km * parsecs_per_km;
}

double minor_planet_cull_radius() {
    return 1000 * parsecs_per_km;
}

double oort_cloud_cull_radius(double middle_radius) {
    return 1.1 * middle_radius;
}

// Grows in proportion to distance, as a label of constant apparent size must, and to text length.
// Distance 10, size 18, screen_z 2, screen_w 1 and 5 characters give 2.5. A zero screen_z yields 0
// rather than a division by zero.
double label_cull_radius(double distance, double size, double screen_z, double screen_w,
                         int characters) {
    if (!(screen_z != 0)) return 0;
    return distance * size / screen_z * screen_w / 180 * characters;
}

double default_cull_radius() {
    return 100 * parsecs_per_km;
}

// Scaling position and size by the same factor keeps the apparent size. With far_z = 100 an object
// at 200 eye units gets 0.4 and lands at 80; one at 50 would get 1.6 and is held at 1. A zero
// distance also gives 1.
double far_layer_factor(double distance, double camera_scale, double far_z, bool near_layer) {
    if (near_layer) return 1;
    const double eye_distance = distance * camera_scale;
    if (!(eye_distance > 0)) return 1;
    const double f = 0.8 * far_z / eye_distance;
    return f < 1 ? f : 1;
}

vec3d object_position(const object_ref& ref) {
    switch (ref.kind) {
        case object_planet:
            return ref.index >= 0 && ref.index < planet_count ? planet_position(ref.index)
                                                              : vec3d{};
        case object_satellite:
            return ref.index >= 0 && ref.index < satellite_count ? satellite_position(ref.index)
                                                                 : vec3d{};
        case object_minor_planet:
            return minor_planet_position(ref.index);
        case object_marker:
            return marker_position(ref.index);
        case object_distance_circle:
            return distance_circle_position(ref.index);
        case object_label:
            return label_position(ref.index);
        default:
            return {};
    }
}

bool object_displayed(const object_ref& ref) {
    switch (ref.kind) {
        case object_planet:
            // Planet 8, Pluto, answers to switch group 3, which trans-Neptunian minor planets
            // share, and not to the planets' group 0.
            return body_display_flag_set(ref.index == 8 ? 3 : 0, body_flag_display);
        case object_satellite:
            return body_display_flag_set(1, body_flag_display);
        case object_minor_planet:
            return body_display_flag_set(is_trans_neptunian(ref.index) ? 3 : 2, body_flag_display);
        case object_oort_cloud:
            return oort_cloud_shown.load();
        case object_distance_circle:
            return false;
        default:
            return true;
    }
}

cull_camera cull_camera_of(const view_state& state) {
    cull_camera c;
    c.rotation = state.rotation;
    c.translation = state.translation;
    c.frustum = state.frustum;
    c.camera_scale = state.camera_scale;
    c.near_layer = state.near_layer;
    return c;
}

// The satellite radius uses the space view axes, and label radii use the global current_camera, so
// that camera must be set before culling.
cull_sphere scene_cull_sphere(const object_ref& ref) {
    cull_sphere s;
    s.position = object_position(ref);
    s.displayed = object_displayed(ref);
    const magnification_values& row = magnification_row();
    switch (ref.kind) {
        case object_sun:
            s.radius = sun_cull_radius(config.glare_size, row);
            break;
        case object_planet:
            s.radius = planet_cull_radius(ref.index, row);
            break;
        case object_satellite:
            s.radius = satellite_cull_radius(satellite_semi_axes(ref.index, false).x);
            break;
        case object_minor_planet:
            s.radius = minor_planet_cull_radius();
            break;
        case object_oort_cloud:
            s.radius = oort_cloud_cull_radius(oort_cloud_radii.middle);
            break;
        case object_label:
            s.radius = label_cull_radius_of(ref.index, current_camera.position);
            break;
        default:
            s.radius = default_cull_radius();
            break;
    }
    return s;
}

// The radii are stored first because the points are generated from them and the label and culling
// read them later.
void build_oort_cloud() {
    oort_cloud_radii = default_oort_radii();
    oort_points = make_oort_points(oort_cloud_radii, oort_point_count);
}

// Run after build_oort_cloud, since the label's offset of 1.1 middle radii is fixed here. Cloud
// and label are separate list entries, each culled and sorted by itself. The bias of -0.1 makes
// the cloud sort as slightly nearer: at eye z -5 its key is 4.9, not 5.
void create_oort_cloud_label() {
    const object_ref cloud{object_oort_cloud, 0, -0.1f};
    object_list.push_back(cloud);
    const int label =
        create_label("Oort Cloud", "オールトの{雲|くも}", cloud, color_name_object, 1,
                     config.object_name_size, static_cast<float>(1.1 * oort_cloud_radii.middle));
    object_list.push_back({object_label, label, 0});
}

#pragma once
// The local sky of the landing place: the horizon frame, the sky dome, the ground with its
// compass and the horizontal grid. The arithmetic is in plain functions; the GL pieces draw
// in the celestial-sphere pass's frame (the unit sky sphere) with a context current.
//
// Horizon frame: +z the zenith, +x the south, +y the east, so an angle about +z counted from
// +x is an azimuth from the south through the east.
#include <array>
#include <string_view>
#include <vector>

#include "core/view_targets.h"
#include "foundation/math_types.h"

struct view_state;

struct compass_label {
    std::string_view english;
    std::string_view japanese;  // with its ruby reading
};
// Direction i lies at 45 i degrees from the south through the east.
extern const std::array<compass_label, 8> compass_labels;
// English for language 2, else Japanese; an index outside 0..7 gives "".
std::string_view compass_text(int index, int language);

// Whether the horizontal grid belongs to this target (a planet or a satellite).
bool horizontal_grid_target(const target_record& target);
// The planet whose surface the horizon frame stands on: the target's own planet index for a
// planet (out of range: the Earth), else the Earth, as the surface camera does.
int horizon_frame_planet(const target_record& target);

// Horizon frame to body-fixed frame at the landing place: rotation by the longitude about z
// after a rotation by 90 - latitude about y (degrees).
mat3d horizon_to_body(double longitude, double latitude);
// The unit vector to the Sun in the horizon frame. planet_position is the planet's scene
// position, body_frame its orientation (rows are the body axes in scene coordinates).
vec3d sun_direction_in_horizon(const vec3d& planet_position, const mat3d& body_frame,
                               double longitude, double latitude);

// The air of the sky dome in metres: m is the planets' size factor in the surface view.
struct sky_air {
    double ground_radius = 0;  // Rp
    double top_radius = 0;     // Rt = Rp + 20 Hs
    double scale_height = 0;   // Hs
    double density = 0;        // N0, per cubic metre
    double intensity = 0;
    double observer_radius = 0;  // Ro = Rp + terrain height
    double magnification = 1;    // m
};
sky_air earth_sky_air(double earth_radius_km, double magnification, double intensity,
                      double terrain_height_m);
// True when the Sun lies deeper below the horizon than twice the angle from the zenith at
// which the top of the air meets the ground horizon: no twilight is left.
bool sky_is_night(const vec3d& sun, const sky_air& air);

// The field of view (degrees) across the longer side of the frustum for field of view fov
// (degrees) across its shorter side.
double longer_side_field_of_view(const view_frustum& frustum, double fov);
// The dome follows the screen while that field is under 90 degrees, else it is the upper
// hemisphere. A field within a millionth of a degree of 90 counts as 90: tan and atan round.
bool dome_follows_screen(const view_frustum& frustum, double fov);

constexpr int dome_grid_size = 31;
// What the screen-following grid is cast from: the eye's axes in the horizon frame (rows of the
// modelview's rotation), the sky sphere's radius and the eye offset along the line of sight.
struct dome_view {
    view_frustum frustum;
    double field_of_view = 45;  // degrees, across the shorter side
    vec3d axis_x{1, 0, 0}, axis_y{0, 1, 0}, axis_z{0, 0, 1};
    double radius = 1;
    double eye_offset = 0;
};
// The 31 x 31 vertex directions, row i at [i * 31 + j], each unit length and above the horizon.
// Screen grid: the eye ray through (i / 30, j / 30) of the frustum, hit on the sphere of 0.95
// radius; hemisphere: polar angle i x 3 degrees, azimuth j x 12 degrees.
std::vector<vec3d> sky_dome_directions(const dome_view& view);

struct dome_colour {
    float r = 0, g = 0, b = 0, a = 0;
};
// A linear colour to sRGB, with alpha min(1, 14 x its brightest sRGB channel).
dome_colour dome_vertex_colour(const vec3f& linear);

// A wide field puts the eye behind the sphere's centre and, above 90 degrees, outside the
// sphere, where its rays would meet the near side first and show what lies behind the viewer.
// The plane (a, b, c, d), in the pass's unit-sphere frame (directions from the centre), keeps a x +
// b y + c z + d >= 0: the half in front of the centre along the line of sight. Active only while
// the eye is outside.
struct sky_clip_plane {
    bool active = false;
    double plane[4] = {0, 0, 0, 0};
};
sky_clip_plane behind_viewer_clip(const vec3d& forward, float radius, float eye_offset);

// GL pieces, drawn only by the celestial-sphere pass.
void apply_horizon_frame(const view_state& state);
void draw_horizontal_grid(const view_state& state);
void draw_horizon_grid_labels(float radius, float scale);
void draw_surface_sky(const view_state& state);
void draw_sky_dome(const view_state& state, const vec3d& sun, bool air_colour);
void draw_ground_and_compass(const view_state& state);

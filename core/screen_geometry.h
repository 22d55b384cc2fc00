#pragma once
// This machine's screen placement, the stereo eye set-up and the start orientation.
// Units are those of [Configuration] ScreenW, ScreenZ, NearZ, MidZ and FarZ.
#include <cstdio>
#include <string_view>

#include "foundation/math_types.h"

// The start orientation shared by all machines ("base.cfg"); identity unless given.
extern quatd start_orientation;

// Reads a screen file ("camera_<computer>.cfg" or "camera.cfg") and poses the screen with it;
// false when there is no file.
bool read_camera_config(std::FILE* file);
// The same for the file's text.
void read_camera_config_text(std::string_view text);

// Reads "base.cfg": w x y z, normalised into the start orientation. False when fewer than four
// numbers convert or they give no rotation (all zero, or not finite); the identity stays then.
bool read_base_orientation(std::FILE* file);

// The screen pose: orientation (screen axes to viewer axes) and translation (the eye's shift
// relative to the screen); both matrices are rebuilt.
void set_screen_pose(const quatd& orientation, const vec3d& translation);
void set_screen_translation(const vec3d& translation);
// Turns the screen by -angle degrees about Y and shifts the eye by offset along the screen's
// horizontal axis, which becomes the eye axis.
void set_view_angle(float angle_degrees, float offset);
// Eye letter 'L', 'R' or anything else (centre) with the separation s: the eye moves s / 2 along
// the eye axis and the eye offset (config.eye_offset) follows.
void set_eye(char letter, float separation);
void set_eye_shift(float distance);

// The eye set-up that the stereo passes change; saved before them and restored after, so that a
// stereo frame leaves the screen file's translation and the separation as they were.
struct eye_setup {
    vec3d translation;
    float separation = 6.4f;
    float offset = 0.0f;
};
eye_setup save_eye_setup();
void restore_eye_setup(const eye_setup& setup);

// The off-axis frustum of an eye displaced by eye_offset along the screen's horizontal axis, for
// a viewport of width x height pixels (a zero size counts as one pixel); the shorter side spans
// ScreenW at ScreenZ.
view_frustum compute_eye_frustum(int width, int height, float near_plane, float far_plane,
                                 float eye_offset);

quatd base_orientation();
void set_base_orientation(const quatd& orientation);
quatd screen_orientation();
vec3d screen_translation();
vec3d eye_axis();
float eye_separation();
// True when the screen file gave a Frustum line; the fixed frustums then replace the computed.
bool custom_frustum_enabled();
view_frustum fixed_near_frustum();
view_frustum fixed_far_frustum();
// Screen matrix (loaded at the start of every modelview) and its forward counterpart, in OpenGL
// column order.
mat4d screen_matrix();
mat4d forward_screen_matrix();
// The screen matrix's last column: the reference eye point of the billboards.
vec3d reference_eye_point();
// The screen matrix's second column: the screen's up axis.
vec3d screen_up_axis();

// Back to the start-up state (identity pose, no fixed frustums, separation 6.4); for tests.
void reset_screen_geometry();

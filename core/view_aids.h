#pragma once
// Small view services of the drawers: fade ramps, billboards and labels in the current
// modelview, the headlight and the ecliptic marker. The GL aids need a current context.
#include "core/view_camera.h"
#include "foundation/math_types.h"
#include "foundation/text_batch.h"

// Fades; every result lies in [0, 1].
// 1 while a / b is under 0.2, falling to 0 at a / b = 1.
float fade_below_ratio(double a, double b);
// 0 up to a / b = 1, rising to 1 at a / b = 5.
float fade_above_ratio(double a, double b);
// 1 while the angular diameter 2r / |p| is at least FadeAngleFactor x x, else its cube ratio.
float apparent_size_fade(const vec3d& p, double r, double x);
// 1 - (b - c) / (b - a) once b passes c.
float fade_past_limit(double a, double b, double c);
// 0 outside [a, b]; fades in over 0.02 d above a and out over 0.3 d below b (at most 0.9).
float label_alpha_in_range(double a, double b, double value, double d);

// Billboards: turn the modelview's rotation to face the eye, keeping its translation.
float face_viewer();
float face_viewer_at(const vec3d& p);
// What face_viewer_at loads, from a modelview already moved to the label's point (column-major):
// the facing matrix (its columns 0-2 the label's axes in eye space, column 3 the point) and the
// distance it returns.
mat4d facing_matrix_at(const mat4d& modelview, const vec3d& p, float& distance);
// For batched labels: the frame face_viewer_at gives a label at `point` of a layer drawn with
// `modelview` (p as there), in eye space; draw the batch with an identity modelview.
text_frame facing_text_frame(const mat4d& modelview, const vec3d& point, const vec3d& p,
                             float& distance);
float face_viewer_keep_scale();
void place_marker_label(const vec3d& p, float offset, float size, float scale,
                        float reference_distance, bool scale_offset, bool flip);
void place_label(float offset, float angle_degrees, float size, float offset_scale,
                 bool scale_offset);
void load_overlay_modelview();

// Culling of labels that face the viewer. A label placed at modelview point p with
// face_viewer_at stays within reach x |p in eye space + reference eye| / ScreenZ of p's eye
// position (reach: its text's size factor times its extent in font units, plus any offset).
// Such a label is skipped only when that ball lies wholly beyond a side of the projection, so
// nothing that could touch the view is lost.
struct label_view {
    double modelview[16] = {};
    double planes[4][4] = {};  // eye space, unit normals pointing inside
    vec3d eye_point;
};
// The loaded modelview and projection and the reference eye point.
label_view read_label_view();
label_view make_label_view(const double modelview[16], const double projection[16],
                           const vec3d& eye_point);
// extra: a further radius in eye units (an offset or a body drawn with the label).
bool label_may_show(const label_view& view, const vec3d& p, double reach, double extra = 0);

void set_headlight(const view_state& state);
void draw_ecliptic_plane(const view_state& state);

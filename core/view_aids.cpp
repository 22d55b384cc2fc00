/*
 * Computes fade factors, turns modelview matrices into billboards facing the reference eye point,
 * culls labels beyond the side planes, and sets up the headlight and the ecliptic marker. The face
 * and place functions read the current modelview, replace its rotation through turn_to_face and
 * load the result without pushing the matrix, so the caller has to save and restore it.
 * facing_matrix_at does the same work on a matrix it is handed, without GL calls, and
 * facing_text_frame builds on it for batched labels.
 */
#include "core/view_aids.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/configuration.h"
#include "core/screen_geometry.h"
#include "foundation/math3d.h"
#include "foundation/units.h"

namespace {

constexpr double hundred_au = 100.0 * parsecs_per_au;

float unit_clamp(double v) {
    // Written as a negated comparison so that NaN also ends up as 0.
    if (!(v > 0)) return 0.0f;
    return v >= 1 ? 1.0f : static_cast<float>(v);
}

vec3d cross(const vec3d& a, const vec3d& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

struct modelview_matrix {
    double m[16];
    vec3d column(int c) const { return {m[4 * c], m[4 * c + 1], m[4 * c + 2]}; }
};

modelview_matrix read_modelview() {
    modelview_matrix mv{};
    glGetDoublev(GL_MODELVIEW_MATRIX, mv.m);
    return mv;
}

// Loads the modelview with its rotation turned so that +z points along z_axis (toward the eye)
// and +y as near the screen's up as possible; the translation stays. A view straight along
// the up axis takes any perpendicular instead of a NaN.
void turn_to_face(modelview_matrix& mv, const vec3d& toward_eye, double scale) {
    vec3d z = normalize_vec3d(toward_eye);
    // A point lying exactly on the eye has no direction; eye-space +z stands in for it.
    if (length_vec3d(z) == 0) z = {0, 0, 1};
    vec3d x = normalize_vec3d(cross(screen_up_axis(), z));
    if (length_vec3d(x) == 0) x = perpendicular_vec3d(z);
    // z and x are perpendicular unit vectors, so y has unit length without normalising.
    const vec3d y = cross(z, x);
    const vec3d axes[3] = {x, y, z};
    for (int c = 0; c < 3; ++c) {
        // Only columns 0 to 2 are overwritten. Elements 12 to 15 hold the translation, which keeps
        // the label at its place.
        mv.m[4 * c] = axes[c].x * scale;
        mv.m[4 * c + 1] = axes[c].y * scale;
        mv.m[4 * c + 2] = axes[c].z * scale;
        mv.m[4 * c + 3] = 0;
    }
}

void load_facing(modelview_matrix mv, const vec3d& toward_eye, double scale) {
    turn_to_face(mv, toward_eye, scale);
    glLoadMatrixd(mv.m);
}

}  // namespace

// A ratio of 0.6 gives 1 - 0.4 / 0.8 = 0.5. With b zero the ratio counts as infinite for a
// positive a, hence 0, and as small otherwise, hence 1.
float fade_below_ratio(double a, double b) {
    if (b == 0) return a > 0 ? 0.0f : 1.0f;
    const double r = a / b;
    if (r > 1) return 0.0f;
    if (r < 0.2) return 1.0f;
    return unit_clamp(1 - (r - 0.2) / 0.8);
}

// A ratio of 3 gives 1 - 2 x 0.25 = 0.5. A zero b is treated as in fade_below_ratio, with the
// results swapped.
float fade_above_ratio(double a, double b) {
    if (b == 0) return a > 0 ? 1.0f : 0.0f;
    const double r = a / b;
    if (r < 1) return 0.0f;
    if (r > 5) return 1.0f;
    return unit_clamp(1 - (5 - r) * 0.25);
}

// The angular diameter is the small-angle value 2r / distance. At half the threshold the result is
// 0.5 cubed, 0.125. A zero or NaN distance gives full strength.
float apparent_size_fade(const vec3d& p, double r, double x) {
    const double g = fade_angle_factor() * x;
    const double distance = length_vec3d(p);
    if (!(distance > 0)) return 1.0f;
    const double f = 2 * r / distance;
    if (g <= f) return 1.0f;
    return unit_clamp(std::pow(f / g, 3));
}

// With a = 0 and c = 5, b = 10 gives 0.5 and b = 50 gives 0.1. The case b == a is answered before
// it can divide by zero.
float fade_past_limit(double a, double b, double c) {
    if (!(b > c)) return 1.0f;
    if (b == a) return 0.0f;
    return unit_clamp(1 - (b - c) / (b - a));
}

// With a = 0, b = 100 and d = 100, the value 1 lies halfway up the 2-wide entry ramp and gives
// 0.45; 85 lies halfway down the 30-wide exit ramp and also gives 0.45. Where the ramps overlap
// the exit ramp decides, because it returns first. A NaN value gives 0.
float label_alpha_in_range(double a, double b, double value, double d) {
    if (!(value >= a) || value > b) return 0.0f;
    const double in = 0.02 * d, out = 0.3 * d;
    double l = 1;
    if (value < a + in) l = in > 0 ? std::fabs(value - a) / in : 1;
    if (value > b - out) return unit_clamp(out > 0 ? 0.9 * std::fabs(value - b) / out : 0.9);
    return unit_clamp(0.9 * l);
}

// Resets the scale to 1 and returns the distance between the modelview's origin and the reference
// eye point, which place_label uses for sizing.
float face_viewer() {
    const modelview_matrix mv = read_modelview();
    const vec3d t = mv.column(3), e = reference_eye_point();
    const vec3d d{t.x - e.x, t.y - e.y, t.z - e.z};
    load_facing(mv, {-d.x, -d.y, -d.z}, 1);
    return static_cast<float>(length_vec3d(d));
}

mat4d facing_matrix_at(const mat4d& modelview, const vec3d& p, float& distance) {
    // p is the caller's modelview translation before it moved to the object.
    modelview_matrix mv{};
    std::copy(modelview.m, modelview.m + 16, mv.m);
    const vec3d t = mv.column(3), e = reference_eye_point();
    const vec3d te{t.x + e.x, t.y + e.y, t.z + e.z};
    const vec3d d{te.x - p.x, te.y - p.y, te.z - p.z};
    // The rotation follows the vector with p taken off, while the returned distance is measured
    // without p.
    turn_to_face(mv, {-d.x, -d.y, -d.z}, 1);
    distance = static_cast<float>(length_vec3d(te));
    mat4d out;
    std::copy(mv.m, mv.m + 16, out.m);
    return out;
}

text_frame facing_text_frame(const mat4d& modelview, const vec3d& point, const vec3d& p,
                             float& distance) {
    mat4d moved = modelview;
    const double* m = modelview.m;
    // Moves the origin to the point as glTranslated would; only the translation column changes.
    for (int r = 0; r < 3; ++r)
        moved.m[12 + r] = m[r] * point.x + m[4 + r] * point.y + m[8 + r] * point.z + m[12 + r];
    const mat4d f = facing_matrix_at(moved, p, distance);
    text_frame frame;
    frame.x_axis = {f.m[0], f.m[1], f.m[2]};
    frame.y_axis = {f.m[4], f.m[5], f.m[6]};
    frame.origin = {f.m[12], f.m[13], f.m[14]};
    return frame;
}

float face_viewer_at(const vec3d& p) {
    mat4d mv;
    glGetDoublev(GL_MODELVIEW_MATRIX, mv.m);
    float distance = 0;
    const mat4d facing = facing_matrix_at(mv, p, distance);
    glLoadMatrixd(facing.m);
    return distance;
}

// The length of column 0 is taken as the scale of all three axes, so a non-uniform scale does not
// survive.
float face_viewer_keep_scale() {
    const modelview_matrix mv = read_modelview();
    const vec3d t = mv.column(3), e = reference_eye_point();
    const vec3d d{t.x - e.x, t.y - e.y, t.z - e.z};
    load_facing(mv, {-d.x, -d.y, -d.z}, length_vec3d(mv.column(0)));
    return static_cast<float>(length_vec3d(d));
}

void place_label(float offset, float angle_degrees, float size, float offset_scale,
                 bool scale_offset) {
    // face_viewer has to run first, since the shift and scale below act in the axes it loads. The
    // factor grows with distance and so cancels the perspective: at twice ScreenZ it is 2, and the
    // label keeps its size on the screen.
    const double f = face_viewer() / config.screen_z;
    double o = static_cast<double>(offset) * offset_scale;
    if (scale_offset) o *= f;
    const double b = angle_degrees * std::numbers::pi / 180.0;
    // Shifted before scaling, so that the text size does not multiply the offset.
    glTranslated(o * std::cos(b), o * std::sin(b), 0);
    const double s = f * size * config.screen_w / 180.0;
    glScaled(s, s, s);
}

void place_marker_label(const vec3d& p, float offset, float size, float scale,
                        float reference_distance, bool scale_offset, bool flip) {
    const double f = face_viewer_at(p);
    // Half a turn about the label's own up axis; the sideways part of the offset below then goes
    // to the other side.
    if (flip) glRotated(180, 0, 1, 0);
    // A reference distance of 0 gives ratio 0, which shrinks the text to a point.
    const double ratio = reference_distance != 0 ? f / reference_distance : 0;
    // Dividing by the root of 2 makes the diagonal shift as long as the offset: 10 becomes about
    // 7.07 on each axis.
    double g = offset / 1.4142;
    if (scale_offset) g *= ratio;
    glTranslated(g, g, 0);
    const double s = ratio * size * scale / 180.0;
    glScaled(s, s, s);
}

label_view make_label_view(const double modelview[16], const double projection[16],
                           const vec3d& eye_point) {
    label_view v;
    std::copy(modelview, modelview + 16, v.modelview);
    v.eye_point = eye_point;
    // The side planes are row 4 plus or minus rows 1 and 2 of the projection.
    for (int side = 0; side < 4; ++side) {
        // Sides 0 and 1 take the x row with plus and minus, for left and right; sides 2 and 3 take
        // the y row, for bottom and top. Near and far planes are left out.
        const int row = side / 2;
        const double sign = side % 2 == 0 ? 1.0 : -1.0;
        double* q = v.planes[side];
        for (int c = 0; c < 4; ++c) q[c] = projection[4 * c + 3] + sign * projection[4 * c + row];
        // Dividing all four terms by the normal's length turns the plane value into a distance in
        // eye units, which label_may_show compares with a radius.
        const double n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
        if (n > 0)
            for (int c = 0; c < 4; ++c) q[c] /= n;
    }
    return v;
}

// A snapshot: take a new one whenever the modelview or projection changes.
label_view read_label_view() {
    double modelview[16], projection[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    return make_label_view(modelview, projection, reference_eye_point());
}

bool label_may_show(const label_view& view, const vec3d& p, double reach, double extra) {
    const double* m = view.modelview;
    const vec3d e{m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
                  m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                  m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
    const vec3d te = add_vec3d(e, view.eye_point);
    // A reach of 2 at ten times ScreenZ gives a radius of 20, plus the extra. The radius grows
    // with distance because the labels are scaled that way.
    const double radius = std::abs(reach) * length_vec3d(te) / config.screen_z + std::abs(extra);
    for (const auto& q : view.planes)
        if (q[0] * e.x + q[1] * e.y + q[2] * e.z + q[3] < -radius) return false;
    // NaN anywhere keeps the label, as before.
    return true;
}

// Vertices are first pushed back by ScreenZ, then turned by the base orientation and last posed by
// the screen matrix, so z = 0 lies in the screen plane.
void load_overlay_modelview() {
    glLoadIdentity();
    const mat4d screen = screen_matrix();
    glMultMatrixd(screen.m);
    const mat4d base = quatd_to_gl_matrix(base_orientation());
    glMultMatrixd(base.m);
    glTranslated(0, 0, -config.screen_z);
}

void set_headlight(const view_state& state) {
    const vec3d& x = state.current_camera.right;
    const vec3d& f = state.current_camera.forward;
    // Points behind the camera and to its right, about 31 degrees off the viewing axis. The fourth
    // component 0 below makes the light directional; GL transforms it by the modelview loaded at
    // the time of the call.
    const vec3d d = normalize_vec3d({0.6 * x.x - f.x, 0.6 * x.y - f.y, 0.6 * x.z - f.z});
    const GLfloat position[4] = {static_cast<GLfloat>(d.x), static_cast<GLfloat>(d.y),
                                 static_cast<GLfloat>(d.z), 0.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, position);
}

void draw_ecliptic_plane(const view_state& state) {
    glEnable(GL_DEPTH_TEST);
    if (view_mode == surface_view) {
        glColor3f(1, 1, 0);
        glBegin(GL_LINE_LOOP);
        // A unit circle of 72 segments in the z = 0 plane; the caller's modelview gives it its
        // size.
        for (int a = 0; a < 360; a += 5) {
            const double r = a * std::numbers::pi / 180.0;
            glVertex3d(std::cos(r), std::sin(r), 0);
        }
        glEnd();
        return;
    }
    if (!(state.view_distance > 0)) return;
    // The marker is gone beyond 1000 AU of view distance and full from 200 AU inward; at 400 AU
    // the ratio 0.25 gives a strength of 0.375.
    const double g = hundred_au / state.view_distance;
    if (g < 0.1) return;
    const float h = g < 0.5 ? static_cast<float>((g - 0.1) / 0.4) : 1.0f;
    // The depth test was switched on before this push, so it stays on after the pop.
    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_CURRENT_BIT);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glPushMatrix();
    const vec3d& p = state.effective_camera.position;
    glTranslated(-p.x, -p.y, -p.z);
    // The line width covers a fixed angle: a pixel angle of 0.001 gives 2 pixels, and 4 for the +x
    // axis, which is drawn twice as wide.
    const float w = state.pixel_angle > 0 ? 0.002f / state.pixel_angle : 1.0f;
    const double a = hundred_au;
    glColor4f(0.8f, 0.8f, 0, h);
    glLineWidth(2 * w);
    glBegin(GL_LINES);
    glVertex3d(0, 0, 0);
    glVertex3d(a, 0, 0);
    glEnd();
    glLineWidth(w);
    glBegin(GL_LINES);
    for (const vec3d& end : {vec3d{-a, 0, 0}, vec3d{0, a, 0}, vec3d{0, -a, 0}}) {
        glVertex3d(0, 0, 0);
        glVertex3d(end.x, end.y, end.z);
    }
    glEnd();
    glColor4f(1, 1, 0, 0.1f * h);
    glBegin(GL_QUADS);
    glVertex3d(-a, -a, 0);
    glVertex3d(a, -a, 0);
    glVertex3d(a, a, 0);
    glVertex3d(-a, a, 0);
    glEnd();
    glPopMatrix();
    glPopAttrib();
}

/*
 * Turns recorded key frames into a continuous camera flight and edits the list they live in. The
 * editing functions work on path_pool and path_edit, mostly copying between the pool and the live
 * view. prepare_path then takes a snapshot of the pool with times, arc lengths, slopes and spline
 * coefficients, and interpolate_path reads that snapshot without going back to the pool. An edit
 * therefore has no effect on the interpolated view until prepare_path runs again. Pool entries at
 * count and beyond are spare room, not part of the path.
 */
#include "presentation/camera_path.h"

#include <algorithm>
#include <cmath>

#include "app/control_commands.h"
#include "app/replicated_settings.h"
#include "core/configuration.h"
#include "core/display_settings.h"
#include "core/view_camera.h"
#include "foundation/math3d.h"
#include "solar_system/target_position.h"

key_frame_pool path_pool;
path_edit_state path_edit;

namespace {

prepared_path prepared;

vec3d along(const vec3d& p, const vec3d& d, double s) {
    return {p.x + d.x * s, p.y + d.y * s, p.z + d.z * s};
}
vec3d mix(const vec3d& a, const vec3d& b, double u) {
    return {(1 - u) * a.x + u * b.x, (1 - u) * a.y + u * b.y, (1 - u) * a.z + u * b.z};
}
double distance(const vec3d& a, const vec3d& b) {
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The weighted tangent at an inner key frame; two segments of no length have no weights, and
// then the mean of the slopes (the straight direction) stands in.
double inner_tangent(double a, double b, double e_before, double e_after) {
    // Each slope is weighted by the length of the other segment, so the shorter segment counts
    // more. Lengths 1 and 3 with slopes 2 and 6 give (3 * 2 + 1 * 6) / 4 = 3, where the plain mean
    // would be 4.
    const double w = a + b;
    if (!(std::fabs(w) > 0)) return 0.5 * (e_before + e_after);
    return (b * e_before + a * e_after) / w;
}

// Hermite progress through (0, v0) .. (dT, v1); a segment the camera does not move along
// (no change of v) advances evenly in time instead of dividing by zero.
double hermite_progress(double v0, double v1, double g0, double g1, double dT, double m) {
    const double delta = v1 - v0;
    if (!(std::fabs(delta) > 1e-300)) return m / dT;
    const double c3 = (g1 + g0 - 2 * delta / dT) / (dT * dT);
    const double c2 = (3 * delta / dT - g1 - 2 * g0) / dT;
    // The cubic gives the distance covered since v0; dividing by delta makes it a fraction. With v
    // from 0 to 10 over dT 10, g0 = 0.5 and g1 = 1.5, c3 is 0 and c2 is 0.05, so m = 5 gives 3.75
    // / 10 = 0.375: a slow start.
    return (c3 * m * m * m + c2 * m * m + g0 * m) / delta;
}

bool path_editing_on() {
    return settings.path_info_shown.load();
}

}  // namespace

double object_distance(double sc) {
    // Linear in sc, which is why the path arithmetic can take object_distance(1) once as d1 and
    // multiply it by any sc.
    return config.obj_z * sc / field_of_view_factor();
}

vec3d forward_of(const quatd& orientation) {
    camera_record c;
    set_camera_orientation(orientation, c);
    return c.forward;
}

quatd slerp_quaternions(const quatd& q0, quatd q1, double t) {
    double c = q0.w * q1.w + q0.x * q1.x + q0.y * q1.y + q0.z * q1.z;
    // q and -q are the same rotation; flipping one when the dot product is negative takes the
    // shorter way round.
    if (c < 0) {
        q1 = {-q1.w, -q1.x, -q1.y, -q1.z};
        c = -c;
    }
    // Rounding can push the dot product of unit quaternions just above 1, where acos gives NaN.
    c = std::min(c, 1.0);
    const double theta = std::acos(c);
    // For nearly equal orientations sin(theta) is close to 0, so plain mixing replaces the
    // division by it.
    if (std::fabs(theta) < 1e-7)
        return {(1 - t) * q0.w + t * q1.w, (1 - t) * q0.x + t * q1.x, (1 - t) * q0.y + t * q1.y,
                (1 - t) * q0.z + t * q1.z};
    const double s = std::sin(theta);
    const double a = std::sin((1 - t) * theta) / s, b = std::sin(t * theta) / s;
    return {a * q0.w + b * q1.w, a * q0.x + b * q1.x, a * q0.y + b * q1.y, a * q0.z + b * q1.z};
}

// Solves the tridiagonal system in two passes: forward elimination leaves factors in y2 and
// right-hand sides in u, then back substitution runs from the end. The zeros at both ends make the
// spline natural. T must grow strictly, which prepare_path ensures.
std::vector<double> setup_spline(const std::vector<double>& T, const std::vector<double>& y) {
    const std::size_t n = T.size();
    std::vector<double> y2(n, 0.0), u(n, 0.0);
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const double sig = (T[i] - T[i - 1]) / (T[i + 1] - T[i - 1]);
        const double p = sig * y2[i - 1] + 2;
        y2[i] = (sig - 1) / p;
        u[i] = (6 * ((y[i + 1] - y[i]) / (T[i + 1] - T[i]) - (y[i] - y[i - 1]) / (T[i] - T[i - 1])) /
                    (T[i + 1] - T[i - 1]) -
                sig * u[i - 1]) /
               p;
    }
    if (n > 0) y2[n - 1] = 0;
    for (std::size_t k = n - 1; k-- > 0;) y2[k] = y2[k] * y2[k + 1] + u[k];
    return y2;
}

double evaluate_spline(const std::vector<double>& T, const std::vector<double>& y,
                       const std::vector<double>& y2, double x) {
    if (T.size() < 2) return y.empty() ? 0 : y[0];
    std::size_t lo = 0, hi = T.size() - 1;
    // Bisects to the segment holding x; a knot belongs to the segment on its right. Nothing clamps
    // x, so outside the knots the first or last cubic is continued.
    while (hi - lo > 1) {
        const std::size_t k = (hi + lo) / 2;
        if (T[k] > x)
            hi = k;
        else
            lo = k;
    }
    const double h = T[hi] - T[lo];
    if (h == 0) return 0;
    const double A = (T[hi] - x) / h, B = (x - T[lo]) / h;
    return A * y[lo] + B * y[hi] + ((A * A * A - A) * y2[lo] + (B * B * B - B) * y2[hi]) * h * h / 6;
}

void prepare_path(const std::vector<key_frame>& frames, int n, double d1, prepared_path& out) {
    n = std::min<int>(n, static_cast<int>(frames.size()));
    if (n < 2) {
        out = {};
        return;
    }
    const std::size_t N = static_cast<std::size_t>(n);
    out.frames.assign(frames.begin(), frames.begin() + n);
    out.T.assign(N, 0);
    out.S.assign(N, 0);
    out.L.assign(N, 0);
    out.y.assign(N, 0);
    out.eS.assign(N - 1, 0);
    out.eL.assign(N - 1, 0);
    out.gS.assign(N, 0);
    out.gL.assign(N, 0);
    for (std::size_t i = 0; i < N; ++i) {
        key_frame& f = out.frames[i];
        // An interval below 1 counts as 1, so no segment has zero duration to divide by later.
        // Intervals 50 and 100 give T = 0, 50, 150; the last frame's own interval is not used.
        if (i > 0) out.T[i] = out.T[i - 1] + std::max(1, out.frames[i - 1].it);
        f.start_frame = static_cast<std::int32_t>(out.T[i]);
        f.cm = along(f.tp, forward_of(f.orientation), -d1 * f.sc);
    }
    // Arc lengths in double: in single precision they jitter visibly at 1 AU from the Sun.
    for (std::size_t i = 1; i < N; ++i)
        out.S[i] = out.S[i - 1] + distance(out.frames[i].cm, out.frames[i - 1].cm);
    // Adding 1 keeps the logarithm finite at the start, where S is 0.
    for (std::size_t i = 0; i < N; ++i) out.L[i] = std::log(out.S[i] + 1);
    for (std::size_t i = 0; i + 1 < N; ++i) {
        const double dT = out.T[i + 1] - out.T[i];
        out.eS[i] = (out.S[i + 1] - out.S[i]) / dT;
        out.eL[i] = (out.L[i + 1] - out.L[i]) / dT;
    }
    // Inner key frames get one tangent shared by both neighbouring segments, so speed does not
    // jump there. With two frames this loop is skipped and both ends take the single slope, which
    // makes the cubic types advance evenly.
    for (std::size_t i = 1; i + 1 < N; ++i) {
        out.gS[i] = inner_tangent(out.S[i] - out.S[i - 1], out.S[i + 1] - out.S[i], out.eS[i - 1],
                                  out.eS[i]);
        out.gL[i] = inner_tangent(out.L[i] - out.L[i - 1], out.L[i + 1] - out.L[i], out.eL[i - 1],
                                  out.eL[i]);
    }
    out.gS[0] = out.eS[0];
    out.gL[0] = out.eL[0];
    out.gS[N - 1] = out.eS[N - 2];
    out.gL[N - 1] = out.eL[N - 2];
    // Brightness is splined as a logarithm, so the value raised back to a power of ten stays
    // positive; Lr has to be above 0.
    for (std::size_t i = 0; i < N; ++i) out.y[i] = std::log10(out.frames[i].Lr);
    out.y2 = setup_spline(out.T, out.y);
}

path_view interpolate_path(const prepared_path& p, double x, double d1) {
    path_view v;
    const std::size_t N = p.frames.size();
    if (N < 2) return N == 1 ? p.frames[0] : v;
    // Finds the first key frame later than x, stopping at the last. With T = 0, 50, 150, x = 50
    // already belongs to the second segment, and x = 150 stays in it with u = 1.
    std::size_t b = 1;
    while (b + 1 < N && !(p.T[b] > x)) ++b;
    const std::size_t a = b - 1;
    const key_frame& A = p.frames[a];
    const key_frame& B = p.frames[b];
    const double dT = p.T[b] - p.T[a];
    // Times before the first or after the last key frame hold the end position.
    const double m = std::clamp(x - p.T[a], 0.0, dT);
    double u;
    switch (A.ty) {
        case 2:
            u = hermite_progress(p.L[a], p.L[b], p.gL[a], p.gL[b], dT, m);
            break;
        case 1:
            u = hermite_progress(p.S[a], p.S[b], p.gS[a], p.gS[b], dT, m);
            break;
        // Also takes any type value other than 1 and 2.
        default:
            u = m / dT;
            break;
    }
    if (!std::isfinite(u)) u = m / dT;
    u = std::clamp(u, 0.0, 1.0);
    v.orientation = slerp_quaternions(A.orientation, B.orientation, u);
    // Distance changes by equal ratios: from 1 to 100 parsecs, u = 0.5 gives 10, not 50.5.
    v.sc = static_cast<float>(
        std::pow(10.0, (1 - u) * std::log10(double(A.sc)) + u * std::log10(double(B.sc))));
    // Brightness follows the path time x rather than u, so the interpolation type does not affect
    // it.
    v.Lr = static_cast<float>(std::pow(10.0, evaluate_spline(p.T, p.y, p.y2, x)));
    const vec3d forward = forward_of(v.orientation);
    // With the camera fixed, it stays at A's place for the whole segment and the target swings in
    // front of it; B supplies just orientation and distance. Otherwise the target moves from A to
    // B and the camera is placed behind it.
    if (A.fx == 1) {
        const vec3d camera = along(A.tp, forward_of(A.orientation), -d1 * A.sc);
        v.tp = along(camera, forward, d1 * v.sc);
        v.cm = camera;
    } else {
        v.tp = mix(A.tp, B.tp, u);
        v.cm = along(v.tp, forward, -d1 * v.sc);
    }
    v.it = A.it;
    v.ty = A.ty;
    v.fx = A.fx;
    v.start_frame = static_cast<std::int32_t>(x);
    return v;
}

bool prepare_path() {
    // On failure the previously prepared path stays as it was.
    if (path_pool.count < 2) return false;
    prepare_path(path_pool.entries, path_pool.count, object_distance(1), prepared);
    // Copies the computed times and camera positions back, so the pool agrees with the snapshot.
    for (int i = 0; i < path_pool.count; ++i) {
        path_pool.entries[i].start_frame = prepared.frames[i].start_frame;
        path_pool.entries[i].cm = prepared.frames[i].cm;
    }
    return true;
}

const prepared_path& current_prepared_path() {
    return prepared;
}

// Needs a prior prepare_path, repeated when the object distance changes: the arc lengths keep the
// value of that time, while this call reads the current one.
path_view interpolate_path(double x) {
    return interpolate_path(prepared, x, object_distance(1));
}

int path_length_frames() {
    return prepared.T.empty() ? 0 : static_cast<int>(prepared.T.back());
}

// Editing.

key_frame key_frame_from_live_view() {
    key_frame f;
    f.tp = view_anchor_position();
    f.orientation = current_camera.orientation;
    f.sc = static_cast<float>(view_distance());
    f.cm = along(f.tp, forward_of(f.orientation), -object_distance(f.sc));
    f.Lr = settings.l_ref.load();
    f.it = path_edit.interval;
    f.ty = path_edit.type;
    f.fx = path_edit.fix;
    return f;
}

// The target goes in before the distance, whose clamp depends on it.
void apply_key_frame(const key_frame& f) {
    set_target_point(f.tp);
    set_camera_orientation(f.orientation);
    settings.l_ref.store(f.Lr);
    // Stores the previous distance, clamps for the target, moves the anchor and, on a
    // controller, sends the distance.
    change_view_distance(f.sc);
}

namespace {

void ensure_entry(std::size_t index) {
    // May reallocate the pool, so references into it do not survive this call. It never shrinks.
    if (path_pool.entries.size() <= index) path_pool.entries.resize(index + 1);
}

}  // namespace

void store_key_frame() {
    if (!path_editing_on()) return;
    const int k = path_pool.current;
    // Makes room for the entry after current too, since appending writes both.
    ensure_entry(static_cast<std::size_t>(k) + 1);
    path_pool.entries[k] = key_frame_from_live_view();
    if (k == path_pool.count) {
        path_pool.count = k + 1;
        path_pool.current = k + 1;
        // The new append position starts as a copy, so go_to_key_frame there returns to the view
        // just stored.
        path_pool.entries[k + 1] = path_pool.entries[k];
        path_edit.interval = 50;
    } else {
        // Overwriting an existing key frame steps to the next one and moves the live view there,
        // ready for correcting a path frame by frame.
        const int n = k + 1;
        if (n >= 0 && n <= path_pool.count) {
            path_pool.current = n;
            path_edit.interval = path_pool.entries[n].it;
        }
        apply_key_frame(path_pool.entries[path_pool.current]);
    }
    request_redraw();
}

void change_interval(int delta) {
    if (!path_editing_on()) return;
    // A step that would go below 1 is refused whole: 5 with delta -10 stays 5. Stored key frames
    // keep their interval until stored again.
    if (path_edit.interval + delta >= 1) path_edit.interval += delta;
    request_redraw();
}

void cycle_interpolation_type() {
    if (!path_editing_on()) return;
    path_edit.type = (path_edit.type + 1) % 3;
    request_redraw();
}

void select_key_frame(int n) {
    if (!path_editing_on()) return;
    if (n >= 0 && n <= path_pool.count) {
        ensure_entry(static_cast<std::size_t>(n));
        path_pool.current = n;
        // The interval is loaded from the chosen entry; the editor's type and fix stay as they
        // are.
        path_edit.interval = path_pool.entries[n].it;
    }
    request_redraw();
}

void go_to_key_frame() {
    if (!path_editing_on()) return;
    ensure_entry(static_cast<std::size_t>(path_pool.current));
    apply_key_frame(path_pool.entries[path_pool.current]);
    request_redraw();
}

void insert_key_frame() {
    if (!path_editing_on()) return;
    const int k = std::clamp(path_pool.current, 0, path_pool.count);
    // The new frame goes before the current one and current does not move, so it now selects the
    // new frame. At the append position this extends the path.
    path_pool.entries.insert(path_pool.entries.begin() + k, key_frame_from_live_view());
    path_pool.count += 1;
    request_redraw();
}

void delete_key_frame() {
    if (!path_editing_on()) return;
    const int k = path_pool.current;
    if (k >= 0 && k < path_pool.count) {
        path_pool.entries.erase(path_pool.entries.begin() + k);
        // current stays put and so selects the frame that followed, or the append position after
        // the last one was deleted.
        path_pool.count -= 1;
        ensure_entry(static_cast<std::size_t>(path_pool.count) + 1);
    }
    request_redraw();
}

void reset_path_intervals() {
    // Covers the spare entries past count as well.
    for (key_frame& f : path_pool.entries) f.it = 50;
}

void clear_path() {
    // The entries keep their contents; only the count makes them a path.
    path_pool.count = 0;
    path_pool.current = 0;
    if (!is_display_machine()) request_redraw();
}

/*
 * Works out the shadow one body casts on another and turns it into triangles and border lines in
 * the receiver's own frame. plan_body_shadow first rejects receivers that are too small or outside
 * the shadow, then has build_penumbra_grid sample the eclipsed fraction over the surface and
 * triangulate the samples, and lastly traces the edges of umbra and penumbra. Samples and
 * triangulation points live in shared storage that each build overwrites, so results must be read
 * before the next build, and builds must not overlap between threads.
 */
#include "solar_system/eclipse_shadows.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "core/screen_geometry.h"
#include "core/view_camera.h"
#include "foundation/delaunay.h"
#include "foundation/math3d.h"

namespace {

constexpr double pi = std::numbers::pi;

// Rounding can carry a dot product of unit vectors past 1 and a difference of squares below 0.
double safe_sqrt(double x) {
    return std::sqrt(std::max(0.0, x));
}
double safe_acos(double x) {
    return std::acos(std::clamp(x, -1.0, 1.0));
}

vec3d combine(double a, const vec3d& x, double b, const vec3d& y) {
    return {a * x.x + b * y.x, a * x.y + b * y.y, a * x.z + b * y.z};
}

// The receiver's coordinates with the component along the pole stretched back to a sphere.
vec3d unsquash(const shadow_receiver& body, const vec3d& v) {
    // With flattening f the pole end lies at (1 - f) r, and the factor 1 / (1 - f) brings it back
    // to r. For 0.108, k is about 0.121. The pole must be a unit vector and f below 1.
    const double k = 1 / (1 - body.flattening) - 1;
    return add_vec3d(v, scale_vec3d(body.pole, k * dot_vec3d(v, body.pole)));
}

// Entry i belongs to triangulation point i, which is how triangle corners find their surface point
// and fraction. Both lists must be emptied and extended together.
std::array<shadow_sample, shadow_sample_capacity> sample_table;
std::size_t sample_count = 0;

void add_sample(const vec3d& x, double fraction, double px, double py) {
    // A full table drops the sample before the triangulation sees it, so the two lists stay in
    // step.
    if (sample_count >= shadow_sample_capacity) return;
    sample_table[sample_count++] = {x, static_cast<float>(fraction)};
    add_triangulation_point(static_cast<float>(px), static_cast<float>(py));
}

// True when from lies above the tangent plane at x. Only the sign counts, so the normal need not
// have unit length, and a point exactly on the horizon counts as facing away.
bool faces(const shadow_receiver& body, const vec3d& x, const vec3d& from) {
    return dot_vec3d(receiver_normal(body, x), subtract_vec3d(from, x)) > 0;
}

// A border vertex, or none where the line misses the receiver or the point faces away from
// the eye (the border lines would otherwise show on the far side wherever the depth test
// cannot hide them).
struct border_point {
    bool shown = false;
    vec3d body_point;
};

border_point border_vertex(const shadow_receiver& body, const mat3d& B, const vec3d& E,
                           const vec3d& x) {
    if (!faces(body, x, E)) return {};
    // Lengths become receiver radii. The extra 0.4 % lifts the line off the shadow triangles,
    // which use plain 1 / radius.
    const vec3d local = scale_vec3d(subtract_vec3d(x, body.centre), 1.004 / body.radius);
    return {true, mat3d_mul_vec3d(B, local)};
}

// Runs of shown points as strips, or successive shown pairs as dashes.
void add_border(const std::vector<border_point>& points, bool dashed,
                std::vector<shadow_polyline>& out) {
    if (dashed) {
        shadow_polyline line;
        line.dashed = true;
        // Points are used in pairs and the gaps between pairs stay open: 51 points give dashes
        // 0-1, 2-3 up to 48-49, and point 50, a repeat of point 0, is left over.
        for (std::size_t k = 0; k + 1 < points.size(); k += 2)
            if (points[k].shown && points[k + 1].shown) {
                line.points.push_back(points[k].body_point);
                line.points.push_back(points[k + 1].body_point);
            }
        if (!line.points.empty()) out.push_back(std::move(line));
        return;
    }
    shadow_polyline run;
    for (const border_point& p : points) {
        if (p.shown) {
            run.points.push_back(p.body_point);
            continue;
        }
        // A lone point makes no line and is dropped. A visible arc that crosses the start of the
        // circle comes out as two strips, which meet because the last point repeats the first.
        if (run.points.size() >= 2) out.push_back(run);
        run.points.clear();
    }
    if (run.points.size() >= 2) out.push_back(std::move(run));
}

}  // namespace

// Fraction of the Sun's disc covered, where a is the caster's apparent radius and b the distance
// between the centres, both in Sun radii. A caster half as wide and centred (0.5, 0) covers 0.25;
// one larger than the Sun covers all of it while b < a - 1.
double eclipse_fraction(double a, double b) {
    if (!std::isfinite(a) || !std::isfinite(b) || a <= 0) return 0;
    b = std::fabs(b);
    if (a > 1) {
        if (b < a - 1) return 1;
        if (b > a + 1) return 0;
    } else {
        if (b > a + 1) return 0;
        if (b < 1 - a) return a * a;
    }
    // Concentric equal discs: the lens formula divides by b.
    if (b <= 0) return std::min(1.0, a * a);
    // e and g are the distances from the caster's and the Sun's centre to the chord through the
    // two crossing points, so e + g = b. Either is negative when the chord lies beyond that
    // centre.
    const double e = (a * a + b * b - 1) / (2 * b);
    const double g = (b * b - a * a + 1) / (2 * b);
    const double sg = safe_sqrt(1 - g * g), se = safe_sqrt(a * a - e * e);
    // The covered lens is two circular segments, each a sector less its triangle. atan2 keeps the
    // half angle right past 90 degrees, where g or e is negative. For a = b = 1 the result is
    // about 0.39.
    const double lens = std::atan2(sg, g) - g * sg + a * a * std::atan2(se, e) - e * se;
    return std::clamp(lens / pi, 0.0, 1.0);
}

// Builds the cones for Sun S, caster C and receiver R. The valid flag is set last, after every
// rejection, so callers must test it before using the other fields.
shadow_cone_geometry shadow_cone(const vec3d& S, const vec3d& C, const vec3d& R, double r_R,
                                 double r_C, double r_S) {
    shadow_cone_geometry cone;
    const vec3d axis = subtract_vec3d(C, S);
    const double A = length_vec3d(axis);
    if (!(A > 0) || !(r_S > 0) || !(r_C > 0) || !(r_R > 0)) return cone;
    // A receiver no farther from the Sun than the caster cannot lie in its shadow.
    if (length_vec3d(subtract_vec3d(R, S)) <= A) return cone;
    cone.u = scale_vec3d(axis, 1 / A);

    // Umbra: the lines tangent to the Sun and the caster on the same side. Only a caster
    // smaller than the Sun closes it at an apex; the magnified bodies can be larger.
    cone.umbra_sine = std::clamp((r_S - r_C) / A, -1.0, 1.0);
    cone.umbra_cosine = safe_sqrt(1 - cone.umbra_sine * cone.umbra_sine);
    // With r_S = 100, r_C = 1 and A = 990 the apex lies 990 / 99 = 10 beyond the caster. When the
    // umbra does not close, umbra_apex is merely C and marks no apex.
    cone.umbra_closes = r_S > r_C;
    cone.umbra_apex =
        cone.umbra_closes ? add_vec3d(C, scale_vec3d(cone.u, A * r_C / (r_S - r_C))) : C;

    // Penumbra: the crossed tangents, meeting between the Sun and the caster.
    const double F = A / (r_C / r_S + 1);
    cone.penumbra_apex = add_vec3d(S, scale_vec3d(cone.u, F));
    // With r_S = 3, r_C = 1 and A = 8, F is 6, so the apex is 2 from the caster and the sine is 1
    // / 2, the same as 3 / 6 on the Sun's side.
    cone.penumbra_sine = r_C / (A - F);
    // A caster overlapping the Sun has no cone.
    if (!(cone.penumbra_sine < 1)) return cone;
    cone.penumbra_cosine = safe_sqrt(1 - cone.penumbra_sine * cone.penumbra_sine);

    const vec3d w = subtract_vec3d(R, cone.penumbra_apex);
    const double J = dot_vec3d(w, cone.u);
    const double K = safe_sqrt(dot_vec3d(w, w) - J * J);
    // J runs along the axis and K away from it, so this is the distance of the receiver's centre
    // outside the cone's side, negative inside. Beyond one radius the body misses the penumbra
    // altogether.
    if (K * cone.penumbra_cosine - J * cone.penumbra_sine > r_R) return cone;

    cone.valid = 1;
    cone.p = perpendicular_vec3d(cone.u);
    cone.q = cross_vec3d(cone.u, cone.p);
    return cone;
}

// Stretching is linear, so solving against a sphere gives parameters that hold on the original
// line too. The direction need not be a unit vector. Either parameter can be negative, meaning
// behind the origin, and a line that just touches counts as a miss.
bool receiver_intersections(const shadow_receiver& body, const vec3d& origin,
                            const vec3d& direction, double& t_near, double& t_far) {
    const vec3d o = unsquash(body, subtract_vec3d(origin, body.centre));
    const vec3d d = unsquash(body, direction);
    const double a = dot_vec3d(d, d);
    if (!(a > 0)) return false;
    const double b = dot_vec3d(o, d);
    const double c = dot_vec3d(o, o) - body.radius * body.radius;
    const double discriminant = b * b - a * c;
    if (!(discriminant > 0)) return false;
    const double root = std::sqrt(discriminant);
    t_near = (-b - root) / a;
    t_far = (-b + root) / a;
    return true;
}

vec3d receiver_normal(const shadow_receiver& body, const vec3d& point) {
    // The gradient of |unsquash(v)|^2: the pole component stretched twice.
    return unsquash(body, unsquash(body, subtract_vec3d(point, body.centre)));
}

double shadow_fraction_at(const vec3d& x, const vec3d& C, double r_C, const vec3d& S, double r_S) {
    const vec3d to_sun = subtract_vec3d(S, x), to_caster = subtract_vec3d(C, x);
    const double sun_distance = length_vec3d(to_sun), caster_distance = length_vec3d(to_caster);
    if (!(sun_distance > 0) || !(caster_distance > 0)) return 0;
    const double s = std::atan(r_S / sun_distance);
    const double d = safe_acos(dot_vec3d(to_caster, to_sun) / (caster_distance * sun_distance));
    const double c = std::atan(r_C / caster_distance);
    // Dividing by the Sun's angular radius gives the units eclipse_fraction expects. The Sun's
    // radius must be above 0, which shadow_cone has already checked for the grid.
    return eclipse_fraction(c / s, d / s);
}

// Samples the eclipsed fraction on the receiver and triangulates in the plane of directions seen
// from the penumbra's apex. Returns the number of triangles, whose corners index shadow_samples(),
// or 0 if there is no shadow.
int build_penumbra_grid(const vec3d& R, double r_R, const vec3d& n, double f, const vec3d& C,
                        double r_C, const vec3d& S, double r_S) {
    reset_triangulation_points();
    sample_count = 0;
    const shadow_cone_geometry cone = shadow_cone(S, C, R, r_R, r_C, r_S);
    if (!cone.valid) return 0;
    const shadow_receiver body{R, r_R, n, f};
    const double t = cone.penumbra_sine / cone.penumbra_cosine;

    // Rings round the axis, closer near it where the fraction changes fastest.
    for (int j = 0; j < 30; ++j) {
        // Squaring crowds the rings towards the axis: ring 15 of 29 lies at only 0.27 of the edge,
        // and ring 29 on it.
        const double a = (j / 29.0) * (j / 29.0) * t;
        // Ring 0 has no radius, so more than one angle would only repeat the same point.
        const int angles = j == 0 ? 1 : 30;
        for (int k = 0; k < angles; ++k) {
            const double th = 2 * pi * k / 30 + 0.00001;
            const double x2 = a * std::cos(th), y2 = a * std::sin(th);
            const vec3d direction = add_vec3d(cone.u, combine(x2, cone.p, y2, cone.q));
            double near = 0, far = 0;
            if (!receiver_intersections(body, cone.penumbra_apex, direction, near, far) ||
                !(near > 0))
                continue;
            const vec3d x = add_vec3d(cone.penumbra_apex, scale_vec3d(direction, near));
            const double fraction = shadow_fraction_at(x, C, r_C, S, r_S);
            if (fraction > 0) add_sample(x, fraction, x2, y2);
        }
    }

    // The sunlit cap, so the penumbra's edge on the receiver is sampled too.
    const vec3d to_sun = subtract_vec3d(S, R);
    const double sun_distance = length_vec3d(to_sun);
    const vec3d ws = scale_vec3d(to_sun, 1 / sun_distance);
    const vec3d ps = perpendicular_vec3d(ws), qs = cross_vec3d(ws, ps);
    // Angle from the point below the Sun to where the Sun's centre is on the horizon: 60 degrees
    // for a Sun two radii away, nearly 90 for a distant one.
    const double g = safe_acos(r_R / sun_distance);
    for (int j = 0; j < 20; ++j) {
        const double al = j / 19.0 * g;
        const int angles = j == 0 ? 1 : 60;
        for (int k = 0; k < angles; ++k) {
            const double th = 2 * pi * k / 60 + 0.00001;
            const vec3d P = scale_vec3d(
                add_vec3d(combine(std::sin(al) * std::cos(th), ps, std::sin(al) * std::sin(th), qs),
                          scale_vec3d(ws, std::cos(al))),
                r_R);
            // Takes the fraction f off the component along the pole, which is the inverse of
            // unsquash, so the sphere point lands on the flattened surface.
            const vec3d x = add_vec3d(R, subtract_vec3d(P, scale_vec3d(n, f * dot_vec3d(P, n))));
            // Points behind the receiver's horizon as seen from the apex would fold onto the
            // near side in the apex's angular plane and join it in triangles through the body.
            if (!faces(body, x, cone.penumbra_apex)) continue;
            const vec3d v = subtract_vec3d(x, cone.penumbra_apex);
            const double along = dot_vec3d(v, cone.u);
            // The division by along projects the point into the same plane as the ring samples,
            // and that works only ahead of the apex.
            if (!(along > 0)) continue;
            const double fraction = shadow_fraction_at(x, C, r_C, S, r_S);
            if (fraction > 0)
                add_sample(x, fraction, dot_vec3d(v, cone.p) / along, dot_vec3d(v, cone.q) / along);
        }
    }

    if (sample_count < 3) return 0;
    // A negative result from the triangulation is passed on as no triangles.
    return std::max(0, triangulate_points());
}

// A view of the shared table, not a copy: the next build overwrites what it shows.
std::span<const shadow_sample> shadow_samples() {
    return {sample_table.data(), sample_count};
}

void body_shadow_plan::clear() {
    triangles.clear();
    umbra_border.clear();
    penumbra_border.clear();
    // The centre itself keeps its old value, so it may be read only while centre_shown is set.
    centre_shown = false;
}

vec3d viewer_eye_point(const view_state& state) {
    vec3d right, up, forward;
    quatd_to_axes(quatd_mul(base_orientation(), state.current_camera.orientation), right, up,
                  forward);
    const vec3d e = reference_eye_point();
    // The reference eye point is given along the camera's right, up and backward axes, hence the
    // minus on z. Dividing by the scale brings it to scene units; without a positive scale the
    // camera position serves.
    const vec3d offset = add_vec3d(combine(e.x, right, e.y, up), scale_vec3d(forward, -e.z));
    const double scale = state.effective_camera.scale;
    if (!(scale > 0)) return state.effective_camera.position;
    return add_vec3d(state.effective_camera.position, scale_vec3d(offset, 1 / scale));
}

// E is the eye and B turns scene axes into the receiver's frame, in which all output is given in
// receiver radii. A false return leaves the plan empty; true means the shadow cone reaches the
// body, though nothing of it need be visible.
bool plan_body_shadow(const vec3d& E, const shadow_receiver& body, const vec3d& C, double r_C,
                      const vec3d& S, double r_S, const mat3d& B, double pixel_angle, bool shading,
                      bool borders, body_shadow_plan& plan) {
    plan.clear();
    const double eye_distance = length_vec3d(subtract_vec3d(E, body.centre));
    // Gives up when the eye is within the receiver's radius or the receiver's angular radius is
    // below one pixel.
    if (!(eye_distance > body.radius) || std::atan(body.radius / eye_distance) < pixel_angle)
        return false;
    const shadow_cone_geometry cone = shadow_cone(S, C, body.centre, body.radius, r_C, r_S);
    if (!cone.valid) return false;

    if (shading) {
        const int n = build_penumbra_grid(body.centre, body.radius, body.pole, body.flattening, C,
                                          r_C, S, r_S);
        const std::span<const shadow_sample> samples = shadow_samples();
        const std::vector<delaunay_triple>& triples = triangulation_triangles();
        for (int k = 0; k < n && k < static_cast<int>(triples.size()); ++k) {
            const std::int32_t corner[3] = {triples[k].a, triples[k].b, triples[k].c};
            bool in_range = true;
            for (std::int32_t i : corner)
                in_range = in_range && i >= 0 && static_cast<std::size_t>(i) < samples.size();
            if (!in_range) continue;
            const vec3d& x0 = samples[corner[0]].point;
            const vec3d& x1 = samples[corner[1]].point;
            const vec3d& x2 = samples[corner[2]].point;
            const vec3d centroid = scale_vec3d(add_vec3d(add_vec3d(x0, x1), x2), 1.0 / 3);
            // Visibility is decided once per triangle, at its centroid, so a triangle on the limb
            // is kept or dropped whole.
            if (!faces(body, centroid, E)) continue;
            for (std::int32_t i : corner) {
                const vec3d local =
                    scale_vec3d(subtract_vec3d(samples[i].point, body.centre), 1 / body.radius);
                plan.triangles.push_back({mat3d_mul_vec3d(B, local), samples[i].fraction});
            }
        }
    }

    if (borders) {
        // A caster wider than the receiver throws a border of which only a part lands, so the
        // steps grow with the ratio: 3.7 gives m = 3, hence 150 and 300 steps.
        const int m = r_C < body.radius ? 1 : static_cast<int>(r_C / body.radius);
        const int umbra_steps = 50 * m, penumbra_steps = 100 * m;
        std::vector<border_point> points;

        // Umbra: each tangent line touches the caster at T and runs on along d; where it meets
        // the receiver first is the face towards the caster. Past the apex the same lines
        // bound the antumbra of an annular eclipse, drawn dashed.
        const double su = cone.umbra_sine, cu = cone.umbra_cosine;
        points.assign(static_cast<std::size_t>(umbra_steps) + 1, {});
        for (int k = 0; k <= umbra_steps; ++k) {
            const double th = 2 * pi * k / umbra_steps;
            const vec3d w = combine(std::cos(th), cone.p, std::sin(th), cone.q);
            // T lies on the caster along cu * w + su * u and d is at right angles to that, so the
            // line grazes the caster and closes in on the axis while su is positive.
            const vec3d T = add_vec3d(C, scale_vec3d(combine(cu, w, su, cone.u), r_C));
            const vec3d d = combine(cu, cone.u, -su, w);
            double near = 0, far = 0;
            if (receiver_intersections(body, T, d, near, far))
                points[k] = border_vertex(body, B, E, add_vec3d(T, scale_vec3d(d, near)));
        }
        // The umbra counts as reaching the receiver until the centre is a full radius past the
        // apex; from there on the border is dashed.
        const bool reaches =
            !cone.umbra_closes ||
            dot_vec3d(subtract_vec3d(body.centre, cone.umbra_apex), cone.u) < body.radius;
        add_border(points, !reaches, plan.umbra_border);

        // The same slope as the grid's outermost ring, so the border runs where the shading fades
        // to 0.
        const double tp = cone.penumbra_sine / cone.penumbra_cosine;
        points.assign(static_cast<std::size_t>(penumbra_steps) + 1, {});
        for (int k = 0; k <= penumbra_steps; ++k) {
            const double th = 2 * pi * k / penumbra_steps;
            const vec3d d =
                add_vec3d(cone.u, combine(tp * std::cos(th), cone.p, tp * std::sin(th), cone.q));
            double near = 0, far = 0;
            if (receiver_intersections(body, cone.penumbra_apex, d, near, far) && near > 0)
                points[k] =
                    border_vertex(body, B, E, add_vec3d(cone.penumbra_apex, scale_vec3d(d, near)));
        }
        add_border(points, false, plan.penumbra_border);

        double near = 0, far = 0;
        // The shadow's centre is where the axis first enters the receiver. If the axis misses the
        // body or that point faces away from the eye, centre_shown stays false.
        if (receiver_intersections(body, cone.penumbra_apex, cone.u, near, far) && near > 0) {
            const border_point c =
                border_vertex(body, B, E, add_vec3d(cone.penumbra_apex, scale_vec3d(cone.u, near)));
            plan.centre_shown = c.shown;
            plan.centre = c.body_point;
        }
    }
    return true;
}

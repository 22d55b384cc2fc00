/*
 * A mission's launch, planet encounters and final asymptote or orbit become a timed list of
 * heliocentric positions, in astronomical units and days in the J2000 ecliptic frame.
 * build_trajectory joins the planets' positions with Lambert arcs, then adds an escape hyperbola
 * or a capture orbit after the last encounter. Around each encounter it blends in a planet-centred
 * conic, so the path really passes at the given distance. The resulting position function is
 * sampled with steps that shrink near the bodies, and write_trajectory_file stores the samples.
 * All conics, heliocentric or planet-centred, go through frame_of and conic_position, so mu must
 * be in AU^3/day^2 throughout.
 */
#include "tools/lib/trajectory_builder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "foundation/astro.h"
#include "foundation/math3d.h"
#include "foundation/record_bytes.h"
#include "foundation/units.h"

namespace {

constexpr double pi = std::numbers::pi;
constexpr double seconds_per_day = 86400.0;
// J2000 obliquity (IAU 2006), the ecliptic frame of the planet positions.
constexpr double obliquity_rad = 23.439291111111114 * pi / 180;

// Seconds squared go to days squared and cubic kilometres to cubic AU; the Sun's value becomes
// about 2.959e-4.
double mu_from_km3_s2(double mu) {
    return mu * seconds_per_day * seconds_per_day / (km_per_au * km_per_au * km_per_au);
}

// GM in km^3/s^2: the Sun (IAU 2015 nominal), the planets with their satellites from JPL
// DE440 (Park et al. 2021); the Earth alone, as a launch and flyby happen close to it.
constexpr double sun_mu_km3_s2 = 1.3271244e11;
// Indexed by the planet number used throughout, counted from 0 at Mercury, so 2 is the Earth and 4
// is Jupiter. Reordering the array would silently change every pass.
constexpr std::array<double, 9> planet_mu_km3_s2 = {22031.868551, 324858.592,    398600.435507,
                                                    42828.375816, 126712764.1,   37940584.8418,
                                                    5794556.4,    6836527.10058, 975.5};

vec3d add(const vec3d& a, const vec3d& b) {
    return add_vec3d(a, b);
}
vec3d sub(const vec3d& a, const vec3d& b) {
    return subtract_vec3d(a, b);
}
vec3d mul(const vec3d& v, double s) {
    return scale_vec3d(v, s);
}
double dot(const vec3d& a, const vec3d& b) {
    return dot_vec3d(a, b);
}
double norm(const vec3d& v) {
    return length_vec3d(v);
}
vec3d unit(const vec3d& v) {
    return normalize_vec3d(v);
}

// One function covers both conic types: z > 0 is an ellipse, z < 0 a hyperbola. Close to zero both
// closed forms tend to 0/0, so the first series terms take over, with the limit 1/2 here and 1/6
// in stumpff_s.
double stumpff_c(double z) {
    if (z > 1e-8) return (1 - std::cos(std::sqrt(z))) / z;
    if (z < -1e-8) return (std::cosh(std::sqrt(-z)) - 1) / -z;
    return 0.5 - z / 24;
}

double stumpff_s(double z) {
    if (z > 1e-8) {
        const double s = std::sqrt(z);
        return (s - std::sin(s)) / (s * s * s);
    }
    if (z < -1e-8) {
        const double s = std::sqrt(-z);
        return (std::sinh(s) - s) / (s * s * s);
    }
    return 1.0 / 6 - z / 120;
}

struct conic_frame {
    // a is negative on a hyperbola, and the formulas in frame_of and conic_position count on that
    // sign.
    double a = 0, e = 0;
    vec3d p, q;  // unit: toward periapsis, and 90 degrees on in the direction of motion
    double mean_anomaly = 0;  // at the state's time
    double mean_motion = 0;   // radians per day
};

// Turns a position and velocity into orbit elements. r0 and v0 must not be zero or parallel, as
// their cross product fixes the orbit plane.
conic_frame frame_of(const vec3d& r0, const vec3d& v0, double mu) {
    conic_frame f;
    const double r = norm(r0);
    const double v2 = dot(v0, v0);
    const vec3d h = cross_vec3d(r0, v0);
    // The eccentricity vector: it points to periapsis and its length is e.
    const vec3d ev = mul(sub(mul(r0, v2 - mu / r), mul(v0, dot(r0, v0))), 1 / mu);
    f.e = norm(ev);
    // A parabola has no mean motion; nudge it into a hyperbola.
    if (std::fabs(f.e - 1) < 1e-9) f.e = 1 + 1e-9;
    f.a = 1 / (2 / r - v2 / mu);
    // A circle has no periapsis and the tiny ev would point at random, so the current position
    // stands in for it and the anomaly starts at 0.
    f.p = f.e > 1e-10 ? mul(ev, 1 / f.e) : mul(r0, 1 / r);
    f.q = cross_vec3d(unit(h), f.p);
    // atan2 keeps the sign, so a state before periapsis gets a negative anomaly and time runs
    // through zero at periapsis.
    const double nu = std::atan2(dot(r0, f.q), dot(r0, f.p));
    if (f.e < 1) {
        // Both arguments lack the common divisor 1 + e cos(nu), which is positive on an ellipse
        // and so doesn't change the quadrant.
        const double E = std::atan2(std::sqrt(1 - f.e * f.e) * std::sin(nu), f.e + std::cos(nu));
        f.mean_anomaly = E - f.e * std::sin(E);
        f.mean_motion = std::sqrt(mu / (f.a * f.a * f.a));
    } else {
        const double H =
            std::asinh(std::sqrt(f.e * f.e - 1) * std::sin(nu) / (1 + f.e * std::cos(nu)));
        f.mean_anomaly = f.e * std::sinh(H) - H;
        // a is negative here, so the minus sign makes the root real.
        f.mean_motion = std::sqrt(mu / -(f.a * f.a * f.a));
    }
    return f;
}

// Newton's method on Kepler's equation E - e sin E = M. M is first brought into [-pi, pi], which
// changes nothing because the position repeats each turn.
double solve_elliptic(double e, double M) {
    M = std::remainder(M, 2 * pi);
    // On a long ellipse the slope 1 - e cos E is nearly zero around periapsis and a start there
    // can overshoot wildly; starting from pi avoids that.
    double E = e > 0.8 ? pi * (M < 0 ? -1 : 1) : M;
    for (int i = 0; i < 100; ++i) {
        const double d = (E - e * std::sin(E) - M) / (1 - e * std::cos(E));
        E -= d;
        if (std::fabs(d) < 1e-14) break;
    }
    return E;
}

double solve_hyperbolic(double e, double M) {
    // For large M, e sinh H is about e/2 times exp(H), hence the logarithm. The 1.8 keeps it
    // finite at M = 0, where the start is about 0.59.
    double H = (M < 0 ? -1 : 1) * std::log(2 * std::fabs(M) / e + 1.8);
    for (int i = 0; i < 200; ++i) {
        const double d = (e * std::sinh(H) - H - M) / (e * std::cosh(H) - 1);
        H -= d;
        // H can be large far out, so the tolerance scales with it; a fixed 1e-14 could lie below
        // its rounding error.
        if (std::fabs(d) < 1e-14 * std::max(1.0, std::fabs(H))) break;
    }
    return H;
}

// dt counts in days from the state given to frame_of and may be negative. The result is relative
// to the attracting body, at the focus.
vec3d conic_position(const conic_frame& f, double dt) {
    const double M = f.mean_anomaly + f.mean_motion * dt;
    double x = 0, y = 0;
    if (f.e < 1) {
        const double E = solve_elliptic(f.e, M);
        x = f.a * (std::cos(E) - f.e);
        y = f.a * std::sqrt(1 - f.e * f.e) * std::sin(E);
    } else {
        const double H = solve_hyperbolic(f.e, M);
        // With a negative, this is positive at periapsis: a = -2 and e = 1.5 give x = -2 * (1 -
        // 1.5) = 1 at H = 0. The minus sign in y likewise makes it grow with H.
        x = f.a * (std::cosh(H) - f.e);
        y = -f.a * std::sqrt(f.e * f.e - 1) * std::sinh(H);
    }
    return add(mul(f.p, x), mul(f.q, y));
}

// Cramer's rule: x[c] is the determinant with column c replaced by b, over det. Returns 0 for a
// singular or non-finite matrix and then leaves x untouched, so callers must test the result.
double solve3(const double m[3][3], const double b[3], double x[3]) {
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    if (det == 0 || !std::isfinite(det)) return 0;
    for (int c = 0; c < 3; ++c) {
        double n[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) n[i][j] = j == c ? b[i] : m[i][j];
        x[c] = (n[0][0] * (n[1][1] * n[2][2] - n[1][2] * n[2][1]) -
                n[0][1] * (n[1][0] * n[2][2] - n[1][2] * n[2][0]) +
                n[0][2] * (n[1][0] * n[2][1] - n[1][1] * n[2][0])) /
               det;
    }
    return det;
}

double component(const vec3d& v, int i) {
    return i == 0 ? v.x : i == 1 ? v.y : v.z;
}

vec3d equatorial_to_ecliptic_direction(double ra_deg, double dec_deg) {
    const double ra = ra_deg * pi / 180, dec = dec_deg * pi / 180;
    const vec3d q{std::cos(dec) * std::cos(ra), std::cos(dec) * std::sin(ra), std::sin(dec)};
    const double c = std::cos(obliquity_rad), s = std::sin(obliquity_rad);
    // Turns the axes about x by the obliquity. The celestial pole (0, 0, 1) becomes about (0,
    // 0.398, 0.917).
    return {q.x, c * q.y + s * q.z, -s * q.y + c * q.z};
}

double jd_utc(int y, int mo, int d, int h, int mi) {
    return julian_date_from_calendar(y, mo, d, h, mi, 0);
}

// A planet-centred conic about its periapsis at time tp; drawn only near the planet.
struct planet_pass {
    int planet = 0;
    double tp = 0;
    double mu = 0;
    vec3d rp, vp_in, vp_out;  // periapsis state; the velocity after it differs for a capture
    double window = 0;        // days from tp beyond which the heliocentric arcs hold alone
    bool capture = false;
};

vec3d planet_velocity(const planet_position_fn& planets, int planet, double jd) {
    // A central difference over half a day; dividing by 0.5 day is the factor 2.
    return mul(sub(planets(planet, jd + 0.25), planets(planet, jd - 0.25)), 2.0);
}

// Rodrigues' rotation formula, counterclockwise when seen from the tip of axis.
vec3d rotate_about(const vec3d& v, const vec3d& axis, double angle) {
    const vec3d k = unit(axis);
    return add(add(mul(v, std::cos(angle)), mul(cross_vec3d(k, v), std::sin(angle))),
               mul(k, dot(k, v) * (1 - std::cos(angle))));
}

// v_in and v_out are velocities relative to the planet, far from it. A null v_out means capture,
// and only then is orbit_apoapsis_km read. Both distances are measured from the planet's centre.
planet_pass make_pass(int planet, double tp, double periapsis_km, const vec3d& v_in,
                      const vec3d* v_out, double orbit_apoapsis_km, double heliocentric_r) {
    planet_pass pass;
    pass.planet = planet;
    pass.tp = tp;
    pass.mu = planet_mu_au3_per_day2(planet);
    const double rp = periapsis_km / km_per_au;
    const vec3d in = unit(v_in);
    double v_inf = norm(v_in);
    vec3d out;
    if (v_out) {
        out = unit(*v_out);
        // An unpowered flyby leaves as fast as it arrived, but two separately solved arcs needn't
        // agree, so their speeds are averaged. The bend of the conic follows from rp and this
        // speed, not from the angle between the arcs; pass_weight smooths over the difference.
        v_inf = (v_inf + norm(*v_out)) / 2;
    } else {
        // A capture: the incoming branch of a flyby at that distance, bent in the plane of
        // the approach and the ecliptic pole.
        const double e = 1 + rp * v_inf * v_inf / pass.mu;
        vec3d axis = cross_vec3d(in, {0, 0, 1});
        // An approach along the pole leaves the cross product empty, so the x axis serves as the
        // turning axis.
        if (norm(axis) < 1e-9) axis = {1, 0, 0};
        // The full turn of a hyperbola is 2 asin(1/e): e = 2 bends the path by 60 degrees.
        out = rotate_about(in, axis, 2 * std::asin(1 / e));
    }
    // Gravity turns the velocity toward the planet, so periapsis lies on the opposite side, along
    // in - out. For in = (1, 0, 0) and out = (0, 1, 0) that is (1, -1, 0), at right angles to the
    // motion (1, 1, 0) there.
    vec3d toward = sub(in, out);
    // Without a bend no side is preferred, so one at right angles to the path is picked.
    if (norm(toward) < 1e-12) toward = perpendicular_vec3d(in);
    pass.rp = mul(unit(toward), rp);
    const vec3d along = unit(add(in, out));
    // Energy conservation: the speed at infinity squared plus 2 mu / rp.
    pass.vp_in = mul(along, std::sqrt(v_inf * v_inf + 2 * pass.mu / rp));
    pass.vp_out = pass.vp_in;
    if (!v_out) {
        pass.capture = true;
        const double a = (rp + orbit_apoapsis_km / km_per_au) / 2;
        // The vis-viva speed at periapsis of the ellipse reaching out to the given apoapsis. It
        // keeps the direction of vp_in, so only the speed drops at capture.
        pass.vp_out = mul(along, std::sqrt(pass.mu * (2 / rp - 1 / a)));
    }
    // The time to cross the sphere of influence at the far speed: 0.32 AU at 0.008 AU per day
    // gives 40 days.
    pass.window = sphere_of_influence_au(planet, heliocentric_r) / v_inf;
    return pass;
}

vec3d pass_offset(const planet_pass& pass, double jd) {
    const double dt = jd - pass.tp;
    // Both branches start from the same periapsis point, so the position is continuous at tp even
    // when a capture changes the velocity.
    return propagate_conic(pass.rp, dt < 0 ? pass.vp_in : pass.vp_out, pass.mu, dt);
}

// 1 close to the planet, 0 from the edge of the window on, smooth between.
double pass_weight(const planet_pass& pass, double jd) {
    const double x = std::fabs(jd - pass.tp) / pass.window;
    if (x <= 0.3) return 1;
    if (x >= 1) return 0;
    // Maps the outer 70 percent of the window onto 1 to 0, then applies a smoothstep with zero
    // slope at both ends, so the blend adds no jump in velocity. With a 40-day window the weight
    // is 1 up to 12 days, 0.5 at 26 days and 0 at 40.
    const double s = (1 - x) / 0.7;
    return s * s * (3 - 2 * s);
}

struct leg {
    double t0 = 0, t1 = 0;
    vec3d r0, v0;  // heliocentric state at t0
};

}  // namespace

double sun_mu_au3_per_day2() {
    return mu_from_km3_s2(sun_mu_km3_s2);
}

double planet_mu_au3_per_day2(int planet) {
    // An unknown planet gets 0, not an error. make_pass divides by this value for a capture, so
    // its index must be valid.
    if (planet < 0 || planet >= static_cast<int>(planet_mu_km3_s2.size())) return 0;
    return mu_from_km3_s2(planet_mu_km3_s2[static_cast<std::size_t>(planet)]);
}

double sphere_of_influence_au(int planet, double r_au) {
    // Laplace's radius, the mass ratio to the power 2/5: about 0.0062 AU for the Earth at 1 AU.
    return r_au * std::pow(planet_mu_au3_per_day2(planet) / sun_mu_au3_per_day2(), 0.4);
}

// Finds the velocities at both ends of the conic from r1v to r2v that takes tof days, by bisecting
// the universal variable z. Only arcs of less than one turn are considered. v1 and v2 are
// meaningful only when it returns true.
bool solve_lambert(const vec3d& r1v, const vec3d& r2v, double tof, double mu, vec3d& v1,
                   vec3d& v2) {
    const double r1 = norm(r1v), r2 = norm(r2v);
    if (!(r1 > 0 && r2 > 0 && tof > 0 && mu > 0)) return false;
    double dtheta = std::acos(std::clamp(dot(r1v, r2v) / (r1 * r2), -1.0, 1.0));
    // acos can't tell an angle from its complement to a full turn. The arc is taken
    // counterclockwise as seen from the ecliptic north, so a downward cross product means more
    // than 180 degrees.
    if (cross_vec3d(r1v, r2v).z < 0) dtheta = 2 * pi - dtheta;
    const double A = std::sin(dtheta) * std::sqrt(r1 * r2 / (1 - std::cos(dtheta)));
    // At 180 degrees A vanishes because the two points no longer fix a plane; at 0 degrees it
    // isn't finite.
    if (!std::isfinite(A) || std::fabs(A) < 1e-12) return false;
    auto y_of = [&](double z) {
        return r1 + r2 + A * (z * stumpff_s(z) - 1) / std::sqrt(stumpff_c(z));
    };
    // Time of flight grows with z; where y < 0 there is no orbit and the time counts as short.
    auto t_of = [&](double z) {
        const double y = y_of(z);
        if (y < 0) return -1.0;
        const double chi = std::sqrt(y / stumpff_c(z));
        return (chi * chi * chi * stumpff_s(z) + A * std::sqrt(y)) / std::sqrt(mu);
    };
    // The upper end stays just under 4 pi^2, where one full turn is complete and the time goes to
    // infinity. The lower end is a very fast hyperbola; a flight time outside what the two ends
    // give is refused.
    double lo = -400, hi = 4 * pi * pi - 1e-3;
    if (t_of(hi) < tof || t_of(lo) > tof) return false;
    for (int i = 0; i < 300; ++i) {
        const double mid = (lo + hi) / 2;
        (t_of(mid) < tof ? lo : hi) = mid;
    }
    const double z = (lo + hi) / 2;
    const double y = y_of(z);
    if (!(y > 0)) return false;
    // Lagrange coefficients: r2 = f r1 + g v1, solved for v1, and the matching relation for v2.
    const double f = 1 - y / r1, g = A * std::sqrt(y / mu), gdot = 1 - y / r2;
    v1 = mul(sub(r2v, mul(r1v, f)), 1 / g);
    v2 = mul(sub(mul(r2v, gdot), r1v), 1 / g);
    // One NaN or infinity among the components makes the whole sum non-finite, so a single test
    // covers all six.
    return std::isfinite(v1.x + v1.y + v1.z + v2.x + v2.y + v2.z);
}

vec3d propagate_conic(const vec3d& r0, const vec3d& v0, double mu, double dt) {
    return conic_position(frame_of(r0, v0, mu), dt);
}

vec3d outgoing_asymptote(const vec3d& r0, const vec3d& v0, double mu) {
    const conic_frame f = frame_of(r0, v0, mu);
    // A closed orbit never reaches infinity, so there is no asymptote to return.
    if (f.e <= 1 || f.a >= 0) return {};
    const double v_inf = std::sqrt(-mu / f.a);
    // Far out, the cosine of the true anomaly tends to -1/e: with e = 2 the craft leaves 120
    // degrees from periapsis.
    return mul(add(mul(f.p, -1 / f.e), mul(f.q, std::sqrt(1 - 1 / (f.e * f.e)))), v_inf);
}

// Finds the velocity at r0 whose hyperbola ends up as v_infinity, by Newton's method on
// outgoing_asymptote. v0 is written only on success.
bool velocity_for_asymptote(const vec3d& r0, const vec3d& v_infinity, double mu, vec3d& v0) {
    const double speed = norm(v_infinity);
    if (!(speed > 0)) return false;
    // Energy conservation gives the right speed at once; only the direction is a guess, since
    // gravity still bends the path after r0.
    vec3d v = mul(unit(v_infinity), std::sqrt(speed * speed + 2 * mu / norm(r0)));
    for (int iteration = 0; iteration < 50; ++iteration) {
        const vec3d miss = sub(outgoing_asymptote(r0, v, mu), v_infinity);
        if (norm(miss) < 1e-11 * speed) {
            v0 = v;
            return true;
        }
        double jacobian[3][3];
        // The forward-difference step scales with the speed, to stay well above rounding error yet
        // small enough for a good slope.
        const double h = 1e-7 * norm(v);
        for (int j = 0; j < 3; ++j) {
            vec3d w = v;
            (j == 0 ? w.x : j == 1 ? w.y : w.z) += h;
            const vec3d d = sub(outgoing_asymptote(r0, w, mu), v_infinity);
            for (int i = 0; i < 3; ++i) jacobian[i][j] = (component(d, i) - component(miss, i)) / h;
        }
        const double b[3] = {-miss.x, -miss.y, -miss.z};
        double step[3] = {0, 0, 0};
        if (solve3(jacobian, b, step) == 0) return false;
        v = add(v, {step[0], step[1], step[2]});
    }
    return false;
}

std::vector<mission_spec> published_missions() {
    // Launch and closest-approach dates from the NASA mission pages (JPL, NSSDCA); times of
    // day to the minute where published. Closest distances are from the planet's centre.
    // Asymptotes: the craft's direction in the sky (J2000) and speeds at infinity derived from
    // the heliocentric speeds NASA gives for the 2000s and 2020s.
    const double end = jd_utc(2100, 1, 1, 0, 0);
    std::vector<mission_spec> m(5);
    m[0] = {"Pioneer 10",
            "Pioneer10.pth",
            jd_utc(1972, 3, 3, 1, 49),
            {{4, jd_utc(1973, 12, 4, 2, 26), 132252}},
            78.8,
            25.9,
            11.1,
            0,
            0,
            end};
    m[1] = {"Pioneer 11",
            "Pioneer11.pth",
            jd_utc(1973, 4, 6, 2, 11),
            {{4, jd_utc(1974, 12, 3, 5, 21), 114500}, {5, jd_utc(1979, 9, 1, 16, 31), 81000}},
            282.8,
            -8.6,
            10.6,
            0,
            0,
            end};
    m[2] = {"Voyager I",
            "Voyager_I.pth",
            jd_utc(1977, 9, 5, 12, 56),
            {{4, jd_utc(1979, 3, 5, 12, 5), 348890}, {5, jd_utc(1980, 11, 12, 23, 46), 184300}},
            258.25,
            12.0,
            16.6,
            0,
            0,
            end};
    m[3] = {"Voyager II",
            "Voyager_II.pth",
            jd_utc(1977, 8, 20, 14, 29),
            {{4, jd_utc(1979, 7, 9, 22, 29), 721670},
             {5, jd_utc(1981, 8, 25, 3, 24), 161000},
             {6, jd_utc(1986, 1, 24, 17, 59), 107000},
             {7, jd_utc(1989, 8, 25, 3, 56), 29240}},
            300.0,
            -57.5,
            14.9,
            0,
            0,
            end};
    // The orbit end date makes this an orbiter, so no asymptote is needed and those values stay
    // zero. Flyby distances are written as radius plus altitude: 6052 + 284 is 6336 km from the
    // centre of Venus.
    m[4] = {"Cassini",
            "Cassini.pth",
            jd_utc(1997, 10, 15, 8, 43),
            {{1, jd_utc(1998, 4, 26, 13, 45), 6052 + 284},
             {1, jd_utc(1999, 6, 24, 20, 30), 6052 + 623},
             {2, jd_utc(1999, 8, 18, 3, 28), 6371 + 1171},
             {4, jd_utc(2000, 12, 30, 10, 5), 9.7e6},
             {5, jd_utc(2004, 7, 1, 2, 48), 80230}},
            0,
            0,
            0,
            jd_utc(2017, 9, 15, 10, 32),
            3.0e6,
            jd_utc(2017, 9, 15, 10, 32)};
    return m;
}

// Works in three stages: arcs through the planets' centres, passes that shift the path to the true
// distances, then sampling. ok is set only after the last sample; earlier returns carry an error.
built_trajectory build_trajectory(const mission_spec& mission, const planet_position_fn& planets) {
    built_trajectory out;
    if (mission.encounters.empty()) {
        out.error = "no encounters";
        return out;
    }
    const double mu = sun_mu_au3_per_day2();
    // Heliocentric arcs: launch -> first encounter -> ... -> last encounter.
    std::vector<leg> legs;
    // Entry i belongs to leg i, which ends at encounter i. The craft therefore leaves encounter i
    // with departure_v[i + 1].
    std::vector<vec3d> arrival_v, departure_v;
    double t = mission.launch_jd;
    vec3d r = planets(2, t);
    // Encounters must be in time order, as solve_lambert refuses a flight time that isn't
    // positive.
    for (const encounter_spec& e : mission.encounters) {
        const vec3d r1 = planets(e.planet, e.jd);
        vec3d v1, v2;
        if (!solve_lambert(r, r1, e.jd - t, mu, v1, v2)) {
            out.error = "no Lambert arc to planet " + std::to_string(e.planet);
            return out;
        }
        legs.push_back({t, e.jd, r, v1});
        departure_v.push_back(v1);
        arrival_v.push_back(v2);
        t = e.jd;
        r = r1;
    }
    const encounter_spec& last = mission.encounters.back();
    const bool orbiter = mission.orbit_end_jd > 0;
    vec3d escape_v;
    if (!orbiter) {
        // Kilometres per second become AU per day: 16.6 km/s is about 0.00959.
        const vec3d v_inf = mul(
            equatorial_to_ecliptic_direction(mission.asymptote_ra_deg, mission.asymptote_dec_deg),
            mission.asymptote_speed_km_s * seconds_per_day / km_per_au);
        if (!velocity_for_asymptote(r, v_inf, mu, escape_v)) {
            out.error = "no escape hyperbola toward the asymptote";
            return out;
        }
    }
    // Planet-centred passes at each encounter.
    std::vector<planet_pass> passes;
    for (std::size_t i = 0; i < mission.encounters.size(); ++i) {
        const encounter_spec& e = mission.encounters[i];
        const vec3d vp = planet_velocity(planets, e.planet, e.jd);
        const vec3d v_in = sub(arrival_v[i], vp);
        const double rh = norm(planets(e.planet, e.jd));
        // Every encounter but the last leaves on the next leg. The last one leaves on the escape
        // hyperbola, or is captured when the mission is an orbiter.
        if (i + 1 < mission.encounters.size() || !orbiter) {
            const vec3d v_out =
                sub(i + 1 < mission.encounters.size() ? departure_v[i + 1] : escape_v, vp);
            passes.push_back(make_pass(e.planet, e.jd, e.periapsis_km, v_in, &v_out, 0, rh));
        } else {
            passes.push_back(make_pass(e.planet, e.jd, e.periapsis_km, v_in, nullptr,
                                       mission.orbit_apoapsis_km, rh));
        }
    }
    const double end_jd = orbiter ? mission.orbit_end_jd : mission.end_jd;
    const planet_pass capture = orbiter ? passes.back() : planet_pass{};
    // Everything is captured by value because this function is stored in out.position and outlives
    // the locals here.
    auto heliocentric = [legs, orbiter, capture, escape_v, last, planets](double jd) {
        if (orbiter && jd >= last.jd)
            return add(planets(capture.planet, jd), pass_offset(capture, jd));
        // The first leg not yet over is used. A time just before launch runs the first leg
        // backwards, which the speed estimate at the first sample needs.
        for (const leg& l : legs)
            if (jd <= l.t1) return propagate_conic(l.r0, l.v0, sun_mu_au3_per_day2(), jd - l.t0);
        return propagate_conic(planets(last.planet, last.jd), escape_v, sun_mu_au3_per_day2(),
                               jd - last.jd);
    };
    out.position = [heliocentric, passes, planets](double jd) {
        vec3d p = heliocentric(jd);
        for (const planet_pass& pass : passes) {
            const double w = pass_weight(pass, jd);
            if (w <= 0) continue;
            const vec3d near = add(planets(pass.planet, jd), pass_offset(pass, jd));
            // Near periapsis w is 1 and the planet-centred path replaces the arc, which runs
            // through the planet's centre. Where two windows overlap, the later pass is blended
            // over the result of the earlier one.
            p = add(mul(near, w), mul(p, 1 - w));
        }
        return p;
    };
    // Samples: dense where the craft is close to a body it passes, so that the straight
    // pieces between them stay within a small fraction of that distance.
    std::vector<double> stops{mission.launch_jd};
    for (const encounter_spec& e : mission.encounters) stops.push_back(e.jd);
    stops.push_back(end_jd);
    std::vector<int> bodies;
    for (const encounter_spec& e : mission.encounters) bodies.push_back(e.planet);
    std::size_t next_stop = 1;
    t = mission.launch_jd;
    while (true) {
        const vec3d p = out.position(t);
        if (!std::isfinite(p.x + p.y + p.z)) {
            out.error = "position not finite";
            return out;
        }
        out.samples.push_back({t, p});
        if (t >= end_jd) break;
        const vec3d v = mul(sub(out.position(t + 1e-4), out.position(t - 1e-4)), 1 / 2e-4);
        // A step covers about 2 percent of the distance to the Sun, and below of the distance to
        // each body at the speed relative to it. At 1 AU and 0.02 AU per day that is one day.
        double step = 0.02 * norm(p) / std::max(norm(v), 1e-9);
        for (const int b : bodies) {
            const vec3d d = sub(p, planets(b, t));
            const vec3d dv = sub(v, planet_velocity(planets, b, t));
            step = std::min(step, 0.02 * norm(d) / std::max(norm(dv), 1e-9));
        }
        // The floor of 1e-4 day, 8.64 seconds, keeps the loop moving; the ceiling of 5 days keeps
        // the far arcs curved.
        step = std::clamp(step, 1e-4, 5.0);
        while (next_stop < stops.size() && stops[next_stop] <= t) ++next_stop;
        // Shortens the step to hit the next stop exactly, below the floor if need be. This also
        // brings t to end_jd, where the loop ends after storing the last sample.
        if (next_stop < stops.size()) step = std::min(step, stops[next_stop] - t);
        t += step;
    }
    out.ok = true;
    return out;
}

// Each record is 32 bytes: the Julian date, then x, y and z, as little-endian doubles.
bool write_trajectory_file(const std::string& path, const std::vector<trajectory_point>& samples) {
    return write_fixed_records(path, samples, [](const trajectory_point& s) {
        std::array<unsigned char, 32> b{};
        put_le_f64(b.data(), s.jd);
        put_le_f64(b.data() + 8, s.position_au.x);
        put_le_f64(b.data() + 16, s.position_au.y);
        put_le_f64(b.data() + 24, s.position_au.z);
        return b;
    });
}

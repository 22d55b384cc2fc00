#include "solar_system/minor_planet_positions.h"

#include <cmath>

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double degree = pi / 180;
constexpr int max_steps = 60;
// Below this Newton step the next one would be smaller than 1e-11 radians: the step is taken and
// the sine and cosine turned through it by their series instead of being computed again.
constexpr double last_step = 3e-6;

}  // namespace

std::size_t orbit_count(const minor_planet_orbit_arrays& arrays) {
    return arrays.e.size();
}

void append_orbit(const keplerian_orbit& o, minor_planet_orbit_arrays& out, bool trans_neptunian) {
    const bool elliptic = o.e >= 0 && o.e < 1 && std::isfinite(o.a);
    const double a = elliptic ? o.a : 0;
    const double b = elliptic ? o.a * std::sqrt(1 - o.e * o.e) : 0;
    const mat3d& r = o.rotation;
    out.epoch.push_back(o.epoch);
    out.mean_anomaly.push_back(o.M0 * degree);
    out.mean_motion.push_back(o.n * degree);
    out.e.push_back(elliptic ? o.e : 0);
    // Columns 0 and 1 of the rotation are the orbit plane's x (periapsis) and y axes.
    out.px.push_back(a * r.m[0][0]);
    out.py.push_back(a * r.m[1][0]);
    out.pz.push_back(a * r.m[2][0]);
    out.qx.push_back(b * r.m[0][1]);
    out.qy.push_back(b * r.m[1][1]);
    out.qz.push_back(b * r.m[2][1]);
    out.x.push_back(0);
    out.y.push_back(0);
    out.z.push_back(0);
    out.trans_neptunian.push_back(trans_neptunian ? 1 : 0);
    out.solved = false;
}

void fill_orbit_arrays(const std::vector<keplerian_orbit>& orbits, minor_planet_orbit_arrays& out) {
    out = minor_planet_orbit_arrays{};
    const std::size_t n = orbits.size();
    for (auto* v : {&out.epoch, &out.mean_anomaly, &out.mean_motion, &out.e, &out.px, &out.py,
                    &out.pz, &out.qx, &out.qy, &out.qz, &out.x, &out.y, &out.z})
        v->reserve(n);
    out.trans_neptunian.reserve(n);
    for (const keplerian_orbit& o : orbits) append_orbit(o, out);
}

bool solve_orbit_arrays(minor_planet_orbit_arrays& s, double jd) {
    if (s.solved && s.solved_date == jd) return false;
    const std::size_t n = orbit_count(s);
    const double* epoch = s.epoch.data();
    const double* m0 = s.mean_anomaly.data();
    const double* mm = s.mean_motion.data();
    const double* ecc = s.e.data();
    for (std::size_t i = 0; i < n; ++i) {
        const double e = ecc[i];
        double M = (jd - epoch[i]) * mm[i] + m0[i];
        M -= 2 * pi * std::nearbyint(M / (2 * pi));  // the position is periodic in M
        double sn = 0, c = 0;
        sincos(M, &sn, &c);
        // A start good to e^3 (Danby's past M toward pi for large e, where Newton can wander),
        // so that most orbits need two or three sines.
        double E = e < 0.8 ? M + e * sn * (1 + e * c) : M + (M < 0 ? -0.85 : 0.85) * e;
        sincos(E, &sn, &c);
        for (int k = 0; k < max_steps; ++k) {
            const double d = (E - e * sn - M) / (1 - e * c);
            E -= d;
            if (std::fabs(d) < last_step) {
                const double h = 1 - d * d / 2;
                const double s1 = sn * h - c * d;
                c = c * h + sn * d;
                sn = s1;
                break;
            }
            sincos(E, &sn, &c);
        }
        const double u = c - e;
        s.x[i] = s.px[i] * u + s.qx[i] * sn;
        s.y[i] = s.py[i] * u + s.qy[i] * sn;
        s.z[i] = s.pz[i] * u + s.qz[i] * sn;
    }
    s.solved = true;
    s.solved_date = jd;
    return true;
}

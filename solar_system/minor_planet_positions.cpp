#include "solar_system/minor_planet_positions.h"

#include <cmath>

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double degree = pi / 180;
// Newton steps every orbit takes; orbits of high eccentricity that are still off after them get
// more, one by one.
constexpr int shared_steps = 4;
constexpr int extra_steps = 60;
constexpr double tolerance = 1e-13;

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
        const double M = std::remainder((jd - epoch[i]) * mm[i] + m0[i], 2 * pi);
        // Start past M toward pi for large e (Danby), where Newton from M can wander.
        double E = e < 0.8 ? M + e * std::sin(M) : M + (M < 0 ? -0.85 : 0.85) * e;
        double c = 0, sn = 0;
        for (int k = 0; k < shared_steps; ++k) {
            c = std::cos(E);
            sn = std::sin(E);
            E -= (E - e * sn - M) / (1 - e * c);
        }
        c = std::cos(E);
        sn = std::sin(E);
        double f = E - e * sn - M;
        for (int k = 0; k < extra_steps && !(std::fabs(f) < tolerance); ++k) {
            E -= f / (1 - e * c);
            c = std::cos(E);
            sn = std::sin(E);
            f = E - e * sn - M;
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

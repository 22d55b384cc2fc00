/*
 * Computes the colour of the light scattered by a planet's air along a view ray, as two separate
 * terms. single_scattering_colour cuts the ray at the top of the air and at the ground, has
 * lit_parts take out the stretch in shadow and integrates the rest by sampling. atmosphere_colour
 * instead walks the shells of a loaded emission table, dimming each step by the air already
 * crossed. Both take their dependence on wavelength from rayleigh_cross_section. A table reaches
 * atmosphere_data only after it has parsed completely, so a failed load leaves the second term
 * black.
 */
#include "solar_system/atmosphere.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/configuration.h"
#include "foundation/approx_exp.h"
#include "foundation/data_files.h"

// The shell's worker threads read this without a lock, so loading or releasing must not overlap
// run_sky_workers.
atmosphere_table atmosphere_data;

namespace {

constexpr double rayleigh_k = 4.674945719101154e-56;
constexpr double phase_factor = 0.059683103651667756;  // 3 / (16 pi)
constexpr std::size_t header_bytes = 2 * 4 + 5 * 8;
constexpr std::size_t record_bytes = 3 * 4;
// A table this large would be a broken file, not a finer grid.
constexpr int max_table_side = 1 << 14;

// The constant is too small for a float, so the division is done in double. At 700 nm lambda^4 is
// about 2.4e-25 and the result about 1.95e-31; at 435.8 nm it is some 6.7 times larger.
double cross_section(float lambda) {
    const float l2 = lambda * lambda;
    const float l4 = l2 * l2;
    return rayleigh_k / static_cast<double>(l4);
}

// Joining single bytes reads the file as little-endian whatever the host, and p needs no
// alignment. The signed and floating readers copy these bits with memcpy, as a cast would convert
// the value.
std::uint32_t read_u32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint64_t read_u64(const std::uint8_t* p) {
    return static_cast<std::uint64_t>(read_u32(p)) |
           static_cast<std::uint64_t>(read_u32(p + 4)) << 32;
}
std::int32_t read_i32(const std::uint8_t* p) {
    const std::uint32_t u = read_u32(p);
    std::int32_t v;
    std::memcpy(&v, &u, sizeof v);
    return v;
}
double read_f64(const std::uint8_t* p) {
    const std::uint64_t u = read_u64(p);
    double v;
    std::memcpy(&v, &u, sizeof v);
    return v;
}
float read_f32(const std::uint8_t* p) {
    const std::uint32_t u = read_u32(p);
    float v;
    std::memcpy(&v, &u, sizeof v);
    return v;
}

// acos(i / 499): the solar zenith angles of the table walk.
struct acos_steps {
    double value[500];
    acos_steps() {
        for (int i = 0; i < 499; ++i) value[i] = std::acos(i / 499.0);
        value[499] = 0;
    }
};
const acos_steps& acos_table() {
    static const acos_steps table;
    return table;
}

// The index is cut towards zero, with no interpolation: 0.5 * 499 = 249.5 reads entry 249, about
// 1.0484 where acos(0.5) is 1.0472. Negative cosines go through acos(-x) = pi - acos(x), and the
// clamp keeps the index within 0 to 499.
double table_acos(double x) {
    const acos_steps& t = acos_table();
    x = std::clamp(x, -1.0, 1.0);
    if (x < 0) return 3.14159265358979323846 - t.value[static_cast<int>(-x * 499)];
    return t.value[static_cast<int>(x * 499)];
}

vec3d add(const vec3d& a, const vec3d& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
vec3d sub(const vec3d& a, const vec3d& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
vec3d mul(const vec3d& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dot(const vec3d& a, const vec3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double norm(const vec3d& a) { return std::sqrt(dot(a, a)); }

// Sum of the density over n points from p to p + j l (in scale heights), evenly spaced.
double sun_path_sum(const vec3d& p, const vec3d& l, double j, int n, double ground) {
    const double step = j / (n - 1);
    double sum = 0;
    for (int q = 0; q < n; ++q) {
        const double s = q * step;
        const double x = p.x + s * l.x, y = p.y + s * l.y, z = p.z + s * l.z;
        sum += approx_exp_neg(std::sqrt(x * x + y * y + z * z) - ground);
    }
    return sum;
}

// Single scattering of one lit stretch [ta, tb], before the phase function.
void integrate_optical_depth(const vec3d& d, const vec3d& o, const vec3d& l, int n, double u,
                             double top, double h, const double beta[3], double ta, double tb,
                             double out[3]) {
    // Samples sit on both ends, hence n - 1 gaps of dt. The view column instead gives each sample
    // 1 / n of the stretch, so that after the last one a constant density adds up to the full
    // length.
    const double dt = (tb - ta) / (n - 1);
    const double column_step = (tb - ta) / n;
    const vec3d p0 = mul(add(o, mul(d, ta)), 1.0 / h);
    const double ground = u / h, top_h = top / h;
    double view_sum = 0;
    double acc[3] = {0, 0, 0};
    for (int k = 0; k < n; ++k) {
        const vec3d p = add(p0, mul(d, k * dt / h));
        const double rho = approx_exp_neg(norm(p) - ground);
        view_sum += rho;
        // Distance along l from p to the top sphere, in scale heights. If rounding or position
        // leaves no crossing, the path ends at the point nearest the centre instead of taking the
        // root of a negative number.
        const double lp = dot(l, p);
        const double radicand = lp * lp - dot(p, p) + top_h * top_h;
        const double j = radicand > 0 ? std::sqrt(radicand) - lp : -lp;
        // The path to the Sun gets fewer points as k grows: with n = 14, 15 at the first sample
        // and 2 at the last, 119 densities in all. It never falls below the 2 that sun_path_sum
        // needs to divide by n - 1.
        const int points = n + 1 - k;
        const double sun_sum = sun_path_sum(p, l, j, points, ground);
        const double column = h * j / points * sun_sum + column_step * view_sum;
        for (int c = 0; c < 3; ++c) acc[c] += rho * approx_exp_neg(beta[c] * column);
    }
    for (int c = 0; c < 3; ++c) out[c] += beta[c] * dt * acc[c];
}

}  // namespace

const std::array<double, 3>& rayleigh_cross_section() {
    static const std::array<double, 3> sigma = {cross_section(700e-9f), cross_section(546.1e-9f),
                                                cross_section(435.8e-9f)};
    return sigma;
}

double air_density(double h) {
    return approx_exp_neg(h);
}

// The order of checks matters: header length before any read, counts before they are multiplied,
// exact size before the records are read. The caller's table is emptied first and filled only at
// the end, so a failure never leaves it half read.
bool parse_atmosphere_table(std::span<const std::uint8_t> bytes, atmosphere_table& table,
                            std::string& error) {
    table = atmosphere_table{};
    if (bytes.size() < header_bytes) {
        error = "too short for its header";
        return false;
    }
    const std::uint8_t* p = bytes.data();
    const int n = read_i32(p), m = read_i32(p + 4);
    // The lower bound also refuses negative counts and keeps later divisions by n - 1 and m - 1
    // from zero. The upper one keeps the index i * m + j below 2^28, within an int.
    if (n < 2 || m < 2 || n > max_table_side || m > max_table_side) {
        error = "grid of " + std::to_string(n) + " x " + std::to_string(m) + " samples";
        return false;
    }
    const std::size_t records = static_cast<std::size_t>(n) * static_cast<std::size_t>(m);
    if (bytes.size() != header_bytes + records * record_bytes) {
        error = "size does not match its " + std::to_string(n) + " x " + std::to_string(m) +
                " grid";
        return false;
    }
    atmosphere_table t;
    t.n = n;
    t.m = m;
    t.r_min = read_f64(p + 8);
    t.r_max = read_f64(p + 16);
    t.density_scale_height = read_f64(p + 24);
    t.density_factor = read_f64(p + 32);
    t.angle_range = read_f64(p + 40);
    const bool finite = std::isfinite(t.r_min) && std::isfinite(t.r_max) &&
                        std::isfinite(t.density_scale_height) && std::isfinite(t.density_factor) &&
                        std::isfinite(t.angle_range);
    if (!finite || !(t.r_min > 0) || !(t.r_max > t.r_min) || !(t.density_scale_height > 0) ||
        !(t.density_factor >= 0) || !(t.angle_range > 0)) {
        error = "header values out of range";
        return false;
    }
    t.radii.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        t.radii[static_cast<std::size_t>(i)] = t.r_min + (t.r_max - t.r_min) * i / (n - 1);
    t.emission.resize(records);
    const std::uint8_t* q = p + header_bytes;
    for (std::size_t k = 0; k < records; ++k, q += record_bytes) {
        vec3f e{read_f32(q), read_f32(q + 4), read_f32(q + 8)};
        if (!std::isfinite(e.x) || !std::isfinite(e.y) || !std::isfinite(e.z)) {
            error = "non-finite emission";
            return false;
        }
        t.emission[k] = e;
    }
    t.loaded = true;
    table = std::move(t);
    return true;
}

bool read_atmosphere_table(const std::string& path) {
    release_atmosphere_table();
    if (path.empty()) return false;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    std::string error = "read error";
    atmosphere_table table;
    if (failed || !parse_atmosphere_table(bytes, table, error)) {
        std::fprintf(stderr, "celvan: %s: %s; multiple scattering left out\n", path.c_str(),
                     error.c_str());
        return false;
    }
    atmosphere_data = std::move(table);
    return true;
}

bool read_atmosphere_table() {
    return read_atmosphere_table(data_file_path(data_directory(data_dir_data), "emmap.dat"));
}

void release_atmosphere_table() {
    atmosphere_data = atmosphere_table{};
}

void free_atmosphere_table() {
    release_atmosphere_table();
}

// Works in the plane across l, where the cylinder is a circle of radius u, and solves for the
// crossings t1 and t2. The solved cylinder runs both ways from the planet, so night has to tell a
// crossing in the shadow from one on the sunlit side.
lit_pieces lit_parts(const vec3d& o, const vec3d& d, const vec3d& l, double u, double t_near,
                     double t_far) {
    lit_pieces whole;
    whole.count = 1;
    whole.a[0] = t_near;
    whole.b[0] = t_far;
    const vec3d dp = sub(d, mul(l, dot(d, l)));
    const vec3d op = sub(o, mul(l, dot(o, l)));
    const double a = dot(dp, dp), b = 2 * dot(op, dp), c = dot(op, op) - u * u;
    // A ray along the axis stays inside the cylinder or outside it all the way.
    if (!(a > 1e-18)) {
        if (c >= 0 || dot(add(o, mul(d, t_near)), l) >= 0) return whole;
        return {};
    }
    const double disc = b * b - 4 * a * c;
    if (!(disc > 0)) return whole;
    const double root = std::sqrt(disc);
    const double t1 = (-b - root) / (2 * a), t2 = (-b + root) / (2 * a);
    const auto night = [&](double t) { return dot(add(o, mul(d, t)), l) < 0; };
    lit_pieces r;
    // The ray starts inside the cylinder. By day it is lit to its end, since reaching the night
    // side would lead through the planet, where the caller has already cut t_far. By night it is
    // lit only from t2 on.
    if (t1 <= t_near && t_near < t2) {
        if (!night(t_near)) return whole;
        if (t2 >= t_far) return r;
        r.count = 1;
        r.a[0] = t2;
        r.b[0] = t_far;
        return r;
    }
    // The ray enters the shadow ahead and may leave it again. With l = (0, 0, 1), u = 1, o = (-3,
    // 0, -2), d = (1, 0, 0) and a range of 0 to 6, a = 1, b = -6 and c = 8 give t1 = 2 and t2 = 4,
    // so [0, 2] and [4, 6] are lit.
    if (t_near < t1 && night(t1)) {
        if (t1 >= t_far) return whole;
        r.count = 1;
        r.a[0] = t_near;
        r.b[0] = t1;
        if (t2 < t_far) {
            r.count = 2;
            r.a[1] = t2;
            r.b[1] = t_far;
        }
        return r;
    }
    return whole;
}

// d must be a unit vector, as the distances are taken as -p minus or plus a root. Looking from
// distance 2 straight at a planet of ground radius 1 and top radius 1.1, p = -2 and root = 1.1:
// the air spans 0.9 to 3.1, and the ground cuts it to 1.0001.
vec3f single_scattering_colour(const vec3d& d, int samples, double ground_radius,
                               double top_radius, double density, double scale_height,
                               double intensity, const vec3d& o, const vec3d& l) {
    if (samples < 2 || !(scale_height > 0)) return {};
    const double p = dot(d, o);
    const double oo = dot(o, o);
    const double disc = p * p - oo + top_radius * top_radius;
    if (!(disc > 0)) return {};
    const double root = std::sqrt(disc);
    double t_far = root - p;
    if (!(t_far > 0)) return {};
    const double t_near = std::max(0.0, -root - p);
    // Just under the ground, so that an eye standing at ground radius does not count as inside the
    // planet. The shadow and the zero height of the density use the same u.
    const double u = 0.9999 * ground_radius;
    const double ground_disc = u * u + p * p - oo;
    if (ground_disc >= 0) {
        const double tg = -p - std::sqrt(ground_disc);
        if (t_near <= tg && tg < t_far) t_far = tg;
    }
    const lit_pieces pieces = lit_parts(o, d, l, u, t_near, t_far);
    const std::array<double, 3>& sigma = rayleigh_cross_section();
    const double beta[3] = {density * sigma[0], density * sigma[1], density * sigma[2]};
    double sum[3] = {0, 0, 0};
    for (int k = 0; k < pieces.count; ++k)
        if (pieces.b[k] > pieces.a[k])
            integrate_optical_depth(d, o, l, samples, u, top_radius, scale_height, beta,
                                    pieces.a[k], pieces.b[k], sum);
    const double ld = dot(l, d);
    const double f = intensity * phase_factor * (1 + ld * ld);
    return {static_cast<float>(sum[0] * f), static_cast<float>(sum[1] * f),
            static_cast<float>(sum[2] * f)};
}

vec3f sky_scattering_colour(const vec3f& origin, const vec3f& direction, float ground_radius,
                            float top_radius, float density, float scale_height, float intensity,
                            const vec3f& light) {
    return single_scattering_colour({direction.x, direction.y, direction.z}, 22, ground_radius,
                                    top_radius, density, scale_height, intensity,
                                    {origin.x, origin.y, origin.z}, {light.x, light.y, light.z});
}

// Follows the ray from shell to shell, down to its lowest point and then up and out, while cross
// adds the light of each step. t_prev and depth carry over between steps, so the shells must be
// visited in order along the ray.
vec3f atmosphere_colour(const atmosphere_table& t, const vec3d& o, const vec3d& d,
                        const vec3d& l) {
    if (!t.loaded || t.n < 2 || t.m < 2) return {};
    const int n = t.n;
    const double oo = dot(o, o), r = std::sqrt(oo), p = dot(d, o);
    const std::array<double, 3>& sigma = rayleigh_cross_section();
    double depth[3] = {0, 0, 0}, sum[3] = {0, 0, 0};
    double t_prev = 0;
    int shell = -1;
    // Afterwards radii[shell] <= r < radii[shell + 1], or shell is 0 for an eye below them all. It
    // stays -1 for an eye at the top radius or beyond.
    for (int i = 1; i < n; ++i)
        if (r < t.radii[static_cast<std::size_t>(i)]) {
            shell = i - 1;
            break;
        }
    bool down = p < 0;
    if (shell < 0) {
        const double top = t.radii[static_cast<std::size_t>(n - 1)];
        const double disc = p * p - oo + top * top;
        const double entry = -p - std::sqrt(std::max(disc, 0.0));
        if (!(disc > 0) || !(entry >= 0)) return {};
        t_prev = entry;
        shell = n - 2;
        down = true;
    } else if (r <= t.radii[0] && down) {
        return {};  // at or under the innermost shell, looking down: the ground
    }
    const double step = t.angle_range / (t.m - 1);
    const auto cross = [&](int i, double ti) {
        const double ri = t.radii[static_cast<std::size_t>(i)];
        const double s = ti - t_prev;
        // Half of the step's optical depth is added before its emission is weighed and half after,
        // so the light is dimmed as if it came from the middle of the step.
        const double w =
            s * approx_exp_neg((ri - t.r_min) / t.density_scale_height) / 2;
        for (int c = 0; c < 3; ++c) depth[c] += t.density_factor * sigma[static_cast<std::size_t>(c)] * w;
        const vec3d at = add(o, mul(d, ti));
        // Emission is interpolated between two solar angles. With m = 5 and angle_range = 2, step
        // is 0.5, and an angle of 0.8 gives f = 1.6: column 1 weighs 0.4 s and column 2 weighs 0.6
        // s. From the last column on no light is added, but the depth still grows.
        const double z = table_acos(dot(at, l) / ri);
        const double f = z / step;
        const int j = static_cast<int>(f);
        if (j < t.m - 1) {
            const vec3f& e0 = t.emission[static_cast<std::size_t>(i * t.m + j)];
            const vec3f& e1 = t.emission[static_cast<std::size_t>(i * t.m + j + 1)];
            const double a = s * (f - j);
            const double e[2][3] = {{e0.x, e0.y, e0.z}, {e1.x, e1.y, e1.z}};
            for (int c = 0; c < 3; ++c)
                sum[c] += approx_exp_neg(depth[c]) * (e[0][c] * (s - a) + e[1][c] * a);
        }
        for (int c = 0; c < 3; ++c) depth[c] += t.density_factor * sigma[static_cast<std::size_t>(c)] * w;
        t_prev = ti;
    };
    int up_from = shell + 1;
    if (down) {
        up_from = -1;
        for (int i = shell; i >= 0; --i) {
            const double ri = t.radii[static_cast<std::size_t>(i)];
            // This is ri^2 less the square of the ray's least distance from the centre. Below zero
            // the ray turns above shell i, so it meets shell i + 1 next, on its way up. If even
            // shell 0 is crossed, up_from stays -1 and the walk ends there, at the ground.
            const double radicand = ri * ri + p * p - oo;
            if (radicand < 0) {
                up_from = i + 1;
                break;
            }
            cross(i, -p - std::sqrt(radicand));
        }
    }
    if (up_from >= 0)
        for (int i = up_from; i < n; ++i) {
            const double ri = t.radii[static_cast<std::size_t>(i)];
            cross(i, std::sqrt(std::max(ri * ri + p * p - oo, 0.0)) - p);
        }
    return {static_cast<float>(sum[0]), static_cast<float>(sum[1]), static_cast<float>(sum[2])};
}

vec3f atmosphere_colour(const vec3f& origin, const vec3f& direction, const vec3f& light) {
    return atmosphere_colour(atmosphere_data, {origin.x, origin.y, origin.z},
                             {direction.x, direction.y, direction.z}, {light.x, light.y, light.z});
}

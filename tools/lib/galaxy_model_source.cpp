/*
 * Builds a synthetic Galaxy from analytic densities and serialises it. A point's radius and
 * azimuth give its distance from the nearest spiral arm, from the spur and from the bar;
 * Gaussian-like profiles of these are merged into brightness and dust values between 0 and 1.
 * make_galaxy_model_source samples both functions over the map grid, then draws four point lists
 * from one random stream, using the brightness as acceptance probability for the two young lists.
 * encode_galaxy_model writes maps and lists in a fixed order. Densities work in the model frame,
 * stored points are in the scene frame.
 */
#include "tools/lib/galaxy_model_source.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "foundation/record_bytes.h"

namespace {

constexpr double pi = std::numbers::pi;
constexpr double pitch_rad = 12.8 * pi / 180;
const double tan_pitch = std::tan(pitch_rad);
// Neighbouring arms along one radius lie a quarter turn of the spiral apart in log radius.
const double arm_spacing = pi / 2 * tan_pitch;
// The other crossings follow from arm_spacing: each step inwards multiplies the radius by
// exp(-0.357), about 0.70, giving 7.0, 4.9 and 3.4 kpc.
constexpr double perseus_radius_pc = 10000;  // where Perseus crosses the Sun-centre line
constexpr double arm_width_pc = 420;          // Gaussian sigma across an arm
constexpr double arm_start_pc = 3000;         // the arms begin at the bar's ends
constexpr double bar_half_length_pc = 3500, bar_half_width_pc = 1200;
constexpr double bar_angle_rad = 25 * pi / 180;
// The Orion spur: a short piece of a 12-degree spiral just outside the Sun.
constexpr double spur_radius_pc = 8100, spur_pitch_rad = 12 * pi / 180;
constexpr double spur_from_rad = -0.30, spur_to_rad = 0.35;  // azimuth from the Sun's
constexpr double dust_offset_pc = 250, dust_width_pc = 150;

// By arm index (Perseus 0, then inwards along the Sun-centre line).
constexpr double arm_strength[4] = {1.0, 0.8, 1.0, 0.85};
// Each arm inwards lowers the index by one modulo four: Perseus 0, Sagittarius-Carina 3,
// Scutum-Centaurus 2, Norma 1. The enum has another order, so an index must go through this table
// and not through a cast.
constexpr galaxy_arm arm_of_index[4] = {galaxy_arm::perseus, galaxy_arm::norma,
                                        galaxy_arm::scutum_centaurus,
                                        galaxy_arm::sagittarius_carina};

// 0 below a, 1 above b, smooth between.
double smooth_step(double a, double b, double v) {
    // Needs a < b; equal bounds would divide by zero.
    const double t = std::clamp((v - a) / (b - a), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// Peaks at 1 and is not normalised by area, so the strengths multiplied with it stay the peak
// values.
double gaussian(double x, double sigma) {
    return std::exp(-0.5 * (x / sigma) * (x / sigma));
}

// Galactocentric azimuth of a model point, the Sun at pi.
double azimuth(double x, double y) {
    double phi = std::atan2(y, x);
    // Moves the jump of atan2 from the Sun's azimuth to the far side of the centre.
    if (phi < 0) phi += 2 * pi;
    return phi;
}

struct arm_position {
    int index = 0;      // 0 Perseus, 1 Norma, 2 Scutum-Centaurus, 3 Sagittarius-Carina
    double across = 0;  // parsecs from the arm's centre line, outwards positive
};

arm_position arm_position_of(double x, double y) {
    // The floor of 1 pc keeps the logarithm finite at the centre.
    const double r = std::max(std::hypot(x, y), 1.0);
    // Counts arms outwards from Perseus in log radius, whole numbers being centre lines. On the
    // Sun's side at 7000 pc it is almost -1. Across the azimuth jump it changes by exactly 4, so
    // the arm index stays the same.
    const double xi = (std::log(r / perseus_radius_pc) - (azimuth(x, y) - pi) * tan_pitch) /
                      arm_spacing;
    const double nearest = std::round(xi);
    arm_position a;
    // The remainder of a negative number is negative in C++: -1 becomes 3, Sagittarius-Carina.
    a.index = ((static_cast<int>(nearest) % 4) + 4) % 4;
    // The log offset times r is the radial distance; the cosine of the pitch makes it
    // perpendicular to the arm.
    a.across = (xi - nearest) * arm_spacing * r * std::cos(pitch_rad);
    return a;
}

double arm_envelope(double r) {
    // Fades in from 2600 to 3400 pc and out from 13 to 16 kpc.
    return smooth_step(arm_start_pc - 400, arm_start_pc + 400, r) *
           (1 - smooth_step(13000, 16000, r));
}

double spur_across(double x, double y, double& along_weight) {
    const double r = std::max(std::hypot(x, y), 1.0);
    double dphi = azimuth(x, y) - pi;
    const double centre = spur_radius_pc * std::exp(dphi * std::tan(spur_pitch_rad));
    // Half at either end of the spur, fading over 0.08 rad to each side. The caller must multiply
    // by it, since the returned distance ignores the ends.
    along_weight = smooth_step(spur_from_rad - 0.08, spur_from_rad + 0.08, dphi) *
                   (1 - smooth_step(spur_to_rad - 0.08, spur_to_rad + 0.08, dphi));
    return std::log(r / centre) * r * std::cos(spur_pitch_rad);
}

double bar_brightness(double x, double y) {
    // The near end lies at positive longitude: 25 degrees round from the Sun's side.
    const double axis = pi - bar_angle_rad;
    // Turns the point into the bar's own axes, a along it and b across.
    const double a = x * std::cos(axis) + y * std::sin(axis);
    const double b = -x * std::sin(axis) + y * std::cos(axis);
    const double u = a / bar_half_length_pc, v = b / bar_half_width_pc;
    // The fourth power keeps the bar nearly flat along its length and drops it steeply near the
    // ends; at u = 1 it is 0.37.
    return std::exp(-(u * u * u * u) - v * v);
}

// Soft union of brightnesses in 0..1.
double combine(double a, double b) {
    // Two halves give 0.75, and inputs up to 1 cannot exceed 1.
    return 1 - (1 - a) * (1 - b);
}

// Each draw advances the one engine, so adding, removing or reordering draws changes all points
// that come later.
struct random_stream {
    std::mt19937_64 engine;
    explicit random_stream(std::uint64_t seed) : engine(seed) {}
    // The top 53 bits fill a double's precision and give values from 0 up to but not including 1.
    double uniform() { return static_cast<double>(engine() >> 11) * 0x1.0p-53; }
    double open_uniform() {
        double u = 0;
        while (u == 0) u = uniform();
        return u;
    }
    double signed_exponential(double scale) {
        const double h = -scale * std::log(open_uniform());
        return uniform() < 0.5 ? -h : h;
    }
    double normal() {
        // Box-Muller transform, using one value of the pair; open_uniform keeps the logarithm
        // finite.
        return std::sqrt(-2 * std::log(open_uniform())) * std::cos(2 * pi * uniform());
    }
    // Radius of an exponential disc of scale h (surface density, so r e^(-r/h)) up to r_max.
    double disc_radius(double h, double r_max) {
        for (;;) {
            // The log of a product of two uniforms sums two exponentials, which has the density r
            // e^(-r/h). Radii beyond r_max are drawn again, about 8 percent at h = 3800 and 16000.
            const double r = -h * std::log(open_uniform() * open_uniform());
            if (r < r_max) return r;
        }
    }
};

vec3f scene_point(double x, double y, double z) {
    const vec3d s = galaxy_model_to_scene(
        vec3f{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)});
    return {static_cast<float>(s.x), static_cast<float>(s.y), static_cast<float>(s.z)};
}

// Bulge radius from r^2 rho(r), rho = r^-0.875 e^(-7.669 (r / 2700)^(1/4)), up to 6 kpc.
double bulge_radius(random_stream& random) {
    auto weight = [](double r) {
        return std::pow(r, 1.125) * std::exp(-7.669 * std::pow(r / 2700, 0.25));
    };
    static const double peak = [&] {
        double best = 0;
        for (int i = 1; i <= 6000; ++i) best = std::max(best, weight(i));
        // The peak is scanned in 1 pc steps; the extra percent covers a maximum between two steps,
        // which the rejection below must not exceed.
        return best * 1.01;
    }();
    for (;;) {
        const double r = 6000 * random.uniform();
        if (random.uniform() * peak < weight(r)) return r;
    }
}

}  // namespace

galaxy_arm_offset nearest_galaxy_arm(float x, float y) {
    const arm_position a = arm_position_of(x, y);
    return {arm_of_index[a.index], static_cast<float>(a.across)};
}

float galaxy_arm_brightness(float x, float y) {
    const double r = std::hypot(x, y);
    const arm_position a = arm_position_of(x, y);
    double v = arm_strength[a.index] * gaussian(a.across, arm_width_pc) * arm_envelope(r);
    double along = 0;
    const double spur = spur_across(x, y, along);
    v = combine(v, 0.55 * along * gaussian(spur, 200));
    v = combine(v, 0.7 * bar_brightness(x, y));
    return static_cast<float>(std::clamp(v, 0.0, 1.0));
}

float galaxy_dust_lanes(float x, float y) {
    const double r = std::hypot(x, y);
    const arm_position a = arm_position_of(x, y);
    // Adding the offset moves the peak to 250 pc inside the arm's centre line.
    double v = gaussian(a.across + dust_offset_pc, dust_width_pc) * arm_envelope(r);
    double along = 0;
    const double spur = spur_across(x, y, along);
    v = combine(v, 0.6 * along * gaussian(spur + 150, 100));
    return static_cast<float>(std::clamp(v, 0.0, 1.0));
}

galaxy_model_source make_galaxy_model_source(const galaxy_model_counts& counts,
                                             std::uint64_t seed) {
    galaxy_model_source source;
    source.brightness.resize(galaxy_map_pixels);
    source.dust.resize(galaxy_map_pixels);
    for (int row = 0; row < galaxy_map_size; ++row)
        for (int column = 0; column < galaxy_map_size; ++column) {
            float x = 0, y = 0;
            // The pixel's centre.
            galaxy_map_point_at(column + 0.5f, row + 0.5f, x, y);
            const std::size_t i = static_cast<std::size_t>(row) * galaxy_map_size + column;
            source.brightness[i] = galaxy_arm_brightness(x, y);
            source.dust[i] = galaxy_dust_lanes(x, y);
        }

    // All four lists share this stream in turn, so changing counts.young_stars also changes the
    // later lists.
    random_stream random(seed);
    constexpr double scale_length = 3800;
    auto disc_point = [&](double& x, double& y) {
        const double r = random.disc_radius(scale_length, 16000);
        const double phi = 2 * pi * random.uniform();
        x = r * std::cos(phi);
        y = r * std::sin(phi);
    };
    // Young stars follow the young disc: its brightness 0.3 + 0.7 v.
    std::vector<vec3f>& young = source.points[0];
    while (static_cast<int>(young.size()) < counts.young_stars) {
        double x = 0, y = 0;
        disc_point(x, y);
        const double a = 0.3 + 0.7 * galaxy_arm_brightness(static_cast<float>(x),
                                                          static_cast<float>(y));
        // Between the arms 30 percent of the candidates still pass, at full brightness all.
        if (random.uniform() > a) continue;
        young.push_back(scene_point(x, y, random.signed_exponential(350)));
    }
    // OB associations: groups of eight along the arms, thin in height.
    std::vector<vec3f>& ob = source.points[1];
    while (static_cast<int>(ob.size()) < counts.ob_stars) {
        double x = 0, y = 0;
        disc_point(x, y);
        const double v = galaxy_arm_brightness(static_cast<float>(x), static_cast<float>(y));
        // Squaring concentrates the groups on the arms: brightness 0.5 passes a quarter of the
        // time.
        if (random.uniform() > v * v) continue;
        const double z = random.signed_exponential(80);
        // The size test cuts the last group short, so the list ends at exactly the requested
        // count.
        for (int k = 0; k < 8 && static_cast<int>(ob.size()) < counts.ob_stars; ++k)
            ob.push_back(scene_point(x + 40 * random.normal(), y + 40 * random.normal(),
                                     z + 20 * random.normal()));
    }
    // Members of one association came out together: shuffle so any first part is a fair share.
    for (std::size_t i = ob.size(); i > 1; --i)
        std::swap(ob[i - 1], ob[static_cast<std::size_t>(random.uniform() * i)]);
    // Old stars of the thick disc.
    std::vector<vec3f>& disc = source.points[2];
    while (static_cast<int>(disc.size()) < counts.disc_stars) {
        double x = 0, y = 0;
        disc_point(x, y);
        disc.push_back(scene_point(x, y, random.signed_exponential(900)));
    }
    // The bulge, drawn out along the bar.
    std::vector<vec3f>& bulge = source.points[3];
    const double axis = pi - bar_angle_rad;
    while (static_cast<int>(bulge.size()) < counts.bulge_stars) {
        const double r = bulge_radius(random);
        // A uniform cosine spreads directions evenly over the sphere; a uniform polar angle would
        // crowd the poles.
        const double c = 2 * random.uniform() - 1;
        const double phi = 2 * pi * random.uniform();
        const double s = std::sqrt(std::max(0.0, 1 - c * c));
        const double a = 1.5 * r * s * std::cos(phi), b = 0.7 * r * s * std::sin(phi);
        // Rotates from the bar's axes back to the model's, the inverse of the turn in
        // bar_brightness.
        bulge.push_back(scene_point(a * std::cos(axis) - b * std::sin(axis),
                                    a * std::sin(axis) + b * std::cos(axis), 0.84 * r * c));
    }
    return source;
}

std::vector<unsigned char> encode_galaxy_model(const galaxy_model_source& source) {
    std::vector<unsigned char> out;
    std::size_t points = 0;
    for (const auto& list : source.points) points += list.size();
    // Each map has two 4-byte sizes before its floats, the four lists a 4-byte count each, and a
    // point takes 12 bytes.
    out.reserve(2 * (8 + 4 * galaxy_map_pixels) + 16 + 12 * points);
    for (const std::vector<float>* map : {&source.brightness, &source.dust}) {
        append_le_i32(out, galaxy_map_size);
        append_le_i32(out, galaxy_map_size);
        // A short map is padded with zeros, keeping the bytes in step with the written sizes.
        for (std::size_t i = 0; i < galaxy_map_pixels; ++i)
            append_le_f32(out, i < map->size() ? (*map)[i] : 0.0f);
    }
    for (const auto& list : source.points) {
        append_le_i32(out, static_cast<std::int32_t>(list.size()));
        for (const vec3f& p : list) {
            append_le_f32(out, p.x);
            append_le_f32(out, p.y);
            append_le_f32(out, p.z);
        }
    }
    return out;
}

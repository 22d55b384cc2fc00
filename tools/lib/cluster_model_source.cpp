#include "tools/lib/cluster_model_source.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/record_bytes.h"

double king_space_density(double x, double xt) {
    if (!(x < xt)) return 0;
    const double z = std::sqrt((1 + x * x) / (1 + xt * xt));
    return (std::acos(z) / z - std::sqrt(1 - z * z)) / (z * z);
}

namespace {

// M_V and B-V of one star of an old, metal-poor population ([Fe/H] about -1.5): the turn-off
// near M_V 4 and B-V 0.4, the red-giant branch up to M_V -2.4 and B-V 1.5, a blue horizontal
// branch at M_V 0.5 to 1.5.
void sample_colour_magnitude(std::mt19937& rng, double& mv, double& bv) {
    std::uniform_real_distribution<double> u(0, 1);
    const double branch = u(rng);
    if (branch < 0.70) {  // upper main sequence, more stars toward fainter magnitudes
        mv = 4.0 + 2.5 * std::sqrt(u(rng));
        bv = 0.40 + 0.12 * (mv - 4.0);
    } else if (branch < 0.78) {  // subgiants
        mv = 3.0 + u(rng);
        bv = 0.45 + 0.2 * u(rng);
    } else if (branch < 0.96) {  // red giants: fewer as they brighten
        const double t = -std::log(1 - u(rng) * (1 - std::exp(-5.4 / 1.5))) * 1.5;
        mv = 3.0 - t;
        bv = 0.65 + 0.85 * std::pow(t / 5.4, 1.5);
    } else {  // blue horizontal branch
        bv = -0.2 + 0.4 * u(rng);
        mv = 0.5 + 1.0 * (0.2 - bv) / 0.4;
    }
    std::normal_distribution<double> scatter(0, 0.02);
    bv += scatter(rng);
}

}  // namespace

std::vector<model_star> make_cluster_model(int count, double core_radius, double concentration,
                                           double distance_modulus, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0, 1);
    const double xt = std::pow(10.0, concentration);
    // Rejection from a uniform radius below the tidal radius against r^2 rho(r).
    double peak = 0;
    for (int i = 1; i < 4000; ++i) {
        const double x = xt * i / 4000;
        peak = std::max(peak, x * x * king_space_density(x, xt));
    }
    peak *= 1.05;
    std::vector<model_star> stars;
    stars.reserve(static_cast<std::size_t>(std::max(count, 0)));
    while (static_cast<int>(stars.size()) < count) {
        const double x = xt * u(rng);
        if (u(rng) * peak > x * x * king_space_density(x, xt)) continue;
        const double c = 2 * u(rng) - 1, phi = 2 * std::numbers::pi * u(rng);
        const double s = std::sqrt(1 - c * c), r = x * core_radius;
        double mv, bv;
        sample_colour_magnitude(rng, mv, bv);
        stars.push_back({static_cast<float>(r * s * std::cos(phi)),
                         static_cast<float>(r * s * std::sin(phi)), static_cast<float>(r * c),
                         static_cast<float>(mv + distance_modulus), static_cast<float>(bv)});
    }
    return stars;
}

std::vector<unsigned char> encode_cluster_model(const std::vector<model_star>& stars) {
    std::string out;
    append_le_u32(out, static_cast<std::uint32_t>(stars.size()));
    for (const model_star& s : stars)
        for (float f : {s.x, s.y, s.z, s.magnitude, s.b_v}) append_le_f32(out, f);
    return {out.begin(), out.end()};
}

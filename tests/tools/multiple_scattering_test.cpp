// The multiple-scattering builder against the plane-parallel results it must approach when the
// shell is thin against its radius.
#include "tools/lib/multiple_scattering.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "foundation/approx_exp.h"

namespace {

constexpr double pi = 3.14159265358979323846;

// A nearly flat shell (a radius of 10^9 m) on a coarser grid than the program's: seconds.
scattering_setup flat_air() {
    scattering_setup s;
    s.ground_radius = 1e9;
    s.top_radius = 1e9 + 12 * 8000.0;
    for (int c = 0; c < 3; ++c) {
        const double lambda = std::array<double, 3>{700e-9, 546.1e-9, 435.8e-9}[static_cast<std::size_t>(c)];
        s.cross_section[static_cast<std::size_t>(c)] = 4.674945719101154e-56 / std::pow(lambda, 4);
    }
    s.shells = 48;
    s.angles = 15;
    s.zenith_steps = 48;
    s.azimuth_steps = 8;
    s.step = 0.25;
    return s;
}

// The vertical optical depth of channel c: the density profile's column over the shell.
double vertical_depth(const scattering_setup& s, int c) {
    double column = 0;
    const int n = 20000;
    const double top = (s.top_radius - s.ground_radius) / s.scale_height;
    for (int k = 0; k < n; ++k) column += approx_exp_neg((k + 0.5) * top / n) * top / n;
    return s.density * s.cross_section[static_cast<std::size_t>(c)] * s.scale_height * column;
}

TEST(multiple_scattering, first_order_matches_the_plane_parallel_solution) {
    // Single scattering from a plane-parallel layer (Chandrasekhar, Radiative Transfer, 1960):
    // I(mu, phi) = F p(cos Theta) mu0 / (mu0 + mu) (1 - exp(-tau (1/mu0 + 1/mu))), here with
    // F = 1 and p normalised over the sphere.
    const scattering_setup s = flat_air();
    struct view {
        double sun_zenith, mu, phi;
    };
    for (const view& v : {view{0, 1, 0}, view{0.6, 0.5, 0.3}, view{1.1, 0.8, 2.5}, view{0.3, 0.3, pi}}) {
        const std::array<double, 3> got = first_order_radiance_at_top(s, v.sun_zenith, v.mu, v.phi);
        const double mu0 = std::cos(v.sun_zenith);
        const double h = std::sqrt(1 - v.mu * v.mu);
        // The light goes from the Sun's direction to the viewer's: cos Theta = s . u.
        const double cos_theta = std::sin(v.sun_zenith) * h * std::cos(v.phi) - mu0 * v.mu;
        const double p = 3 / (16 * pi) * (1 + cos_theta * cos_theta);
        for (int c = 0; c < 3; ++c) {
            const double tau = vertical_depth(s, c);
            const double want = p * mu0 / (mu0 + v.mu) * (1 - std::exp(-tau * (1 / mu0 + 1 / v.mu)));
            EXPECT_NEAR(got[static_cast<std::size_t>(c)], want, 0.01 * want)
                << v.sun_zenith << " " << v.mu << " " << v.phi << " channel " << c;
        }
    }
}

TEST(multiple_scattering, conserves_energy_and_the_orders_add_up) {
    const scattering_table t = solve_multiple_scattering(flat_air());
    ASSERT_EQ(t.n, 48);
    ASSERT_EQ(t.m, 15);
    EXPECT_GE(t.orders, 4);
    // Sun zenith angles 0, 25.7, 51.4 and 77.1 degrees: no absorption in the air, so what
    // leaves the top plus what reaches the ground is what came in.
    for (int j = 0; j <= 6; j += 2) {
        const flux_balance& f = t.fluxes[static_cast<std::size_t>(j)];
        for (std::size_t c = 0; c < 3; ++c) {
            const double out = f.reflected[c] + f.direct[c] + f.diffuse[c];
            EXPECT_NEAR(out, f.incoming, 0.005 * f.incoming) << "angle " << j << " channel " << c;
            // The higher orders add to the first, the more the thicker the air (blue).
            EXPECT_GT(f.reflected[c], f.first_order_reflected[c]);
        }
        const double gain_red = f.reflected[0] / f.first_order_reflected[0];
        const double gain_blue = f.reflected[2] / f.first_order_reflected[2];
        EXPECT_GT(gain_blue, gain_red) << j;
    }
    // Thin-layer limit: a layer of small depth tau reflects tau / (2 mu0) (half of all that is
    // scattered goes up, for any phase function symmetric fore and aft).
    const flux_balance& overhead = t.fluxes[0];
    const double tau_red = vertical_depth(flat_air(), 0);
    EXPECT_NEAR(overhead.first_order_reflected[0], tau_red / 2, 0.1 * tau_red / 2);
    // The source of the higher orders is highest at the ground and blue there.
    const std::array<float, 3>& ground = t.emission[0];
    EXPECT_GT(ground[2], ground[1]);
    EXPECT_GT(ground[1], ground[0]);
    EXPECT_GT(ground[2], 100 * t.emission[static_cast<std::size_t>(47 * 15)][2]);
}

TEST(multiple_scattering, file_layout) {
    scattering_table t;
    t.n = 2;
    t.m = 3;
    t.r_min = 1;
    t.r_max = 2;
    t.scale_height = 0.5;
    t.density_factor = 7;
    t.angle_range = 3;
    t.emission.assign(6, {1.5f, 2.5f, 3.5f});
    const std::vector<std::uint8_t> b = encode_scattering_table(t);
    ASSERT_EQ(b.size(), 48u + 6 * 12);
    std::int32_t n = 0, m = 0;
    double range = 0;
    float last = 0;
    std::memcpy(&n, &b[0], 4);
    std::memcpy(&m, &b[4], 4);
    std::memcpy(&range, &b[40], 8);
    std::memcpy(&last, &b[b.size() - 4], 4);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(m, 3);
    EXPECT_EQ(range, 3);
    EXPECT_EQ(last, 3.5f);
}

}  // namespace

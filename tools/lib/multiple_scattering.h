#pragma once
// Multiple Rayleigh scattering in a spherical shell of air, by successive orders: the sunlight
// scattered once, then the light of each order scattered again, with the source of every order
// after the first taken as the same in all directions (the table the program reads holds one
// value per height and solar zenith angle). The ground is black. The result is the source of
// the second and higher orders, per unit length, for sunlight of unit irradiance: what
// "emmap.dat" holds.
#include <array>
#include <cstdint>
#include <vector>

#include "foundation/units.h"

struct scattering_setup {
    double ground_radius = earth_equatorial_radius_km * 1000;  // metres
    double top_radius = ground_radius + 12 * 8000.0;
    double scale_height = 8000;
    double density = 2.69e25;                 // molecules per cubic metre at the ground
    std::array<double, 3> cross_section{};    // red, green, blue, square metres
    int shells = 48, angles = 64;             // the table's grid (fewer shells lose light)
    double angle_range = 3.14159265358979323846;
    int zenith_steps = 32, azimuth_steps = 8;  // directions at each grid point (half sphere in azimuth)
    double step = 0.25;                        // ray-marching step, scale heights
    int max_orders = 12;                       // first order included
    double stop_ratio = 1e-4;                  // an order this small against the first ends the sum
    int threads = 0;                           // 0: one per processor
};

// The boundary fluxes of one solar zenith angle, per channel, for unit irradiance across the
// beam: incoming = cos z. In a shell thin against its radius, and without absorption,
// reflected + direct + diffuse = incoming.
struct flux_balance {
    double incoming = 0;
    std::array<double, 3> reflected{}, direct{}, diffuse{};
    std::array<double, 3> first_order_reflected{};
};

struct scattering_table {
    int n = 0, m = 0;
    double r_min = 0, r_max = 0, scale_height = 0, density_factor = 0, angle_range = 0;
    std::vector<std::array<float, 3>> emission;  // [i * m + j]
    std::vector<flux_balance> fluxes;            // one per angle j
    int orders = 0;                              // orders summed, the first included
};

scattering_table solve_multiple_scattering(const scattering_setup& setup);

// Radiance of the first order at the top looking down along zenith angle acos(-mu) (mu > 0 the
// cosine from the nadir) and azimuth phi from the Sun's, for the Sun at zenith angle z. For the
// checks against the plane-parallel solution.
std::array<double, 3> first_order_radiance_at_top(const scattering_setup& setup, double z, double mu,
                                                  double phi);

// The file's bytes: int32 n, m; float64 r_min, r_max, scale height, density factor, angle
// range; n x m records of three float32, little-endian.
std::vector<std::uint8_t> encode_scattering_table(const scattering_table& table);

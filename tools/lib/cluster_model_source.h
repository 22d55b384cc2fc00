#pragma once
// A star-by-star model of a globular cluster: positions from King's (1962) space density for a
// core radius and concentration, magnitudes and colours from a simple colour-magnitude diagram
// of an old metal-poor population (turn-off, subgiants, red giants, blue horizontal branch).
// It is a model, not a catalogue of the cluster's stars.
#include <cstdint>
#include <random>
#include <vector>

// King's space density (arbitrary scale) at r / r_c = x for r_t / r_c = xt; 0 from xt on.
double king_space_density(double x, double xt);

struct model_star {
    float x = 0, y = 0, z = 0;  // in the unit given to the sampler
    float magnitude = 0, b_v = 0;
};

// count stars; positions in units of `unit` core radii (r_c / unit is the core radius in the
// output's unit); m = M_V + distance modulus.
std::vector<model_star> make_cluster_model(int count, double core_radius, double concentration,
                                           double distance_modulus, std::uint32_t seed);

// Bytes of "GC_model.dat": int32 count, then x, y, z, m, B-V per star (little-endian).
std::vector<unsigned char> encode_cluster_model(const std::vector<model_star>& stars);

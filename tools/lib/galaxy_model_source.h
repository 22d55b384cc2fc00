#pragma once
// "ourgalaxy_model.dat" made from a published picture of the Galaxy's structure, since no
// catalogue of it exists: a four-armed logarithmic spiral of pitch 12.8 degrees (Vallee 2008,
// AJ 135, 1301) whose arms cross the Sun-centre line beyond the Sun at 10.0 kpc (Perseus) and
// inside it at 7.0 (Sagittarius-Carina), 4.9 (Scutum-Centaurus) and 3.4 kpc (Norma), the local
// Orion spur through the Sun between Perseus and Sagittarius, and a bar of 3.5 kpc half length
// whose near end points 25 degrees towards positive longitudes (Bland-Hawthorn & Gerhard 2016,
// ARA&A 54, 529). Dust lies along the arms' inner (concave) edges. The four point lists are
// drawn from the same densities: young stars and OB associations along the arms, old stars in
// the thick disc and the bulge.
#include <array>
#include <cstdint>
#include <vector>

#include "deep_sky/galaxy_map_geometry.h"
#include "foundation/math_types.h"

// Arm and spur brightness (0..1) at a model point (parsecs): the disc brightness map's value.
float galaxy_arm_brightness(float x, float y);
// Dust map's value (0..1) at a model point.
float galaxy_dust_lanes(float x, float y);

// Which of the four named arms lies nearest a model point, and how far across the arm it lies
// (parsecs, negative inside the arm's centre line, towards the Galactic centre).
enum class galaxy_arm : int { perseus, sagittarius_carina, scutum_centaurus, norma };
struct galaxy_arm_offset {
    galaxy_arm arm = galaxy_arm::perseus;
    float across_pc = 0;
};
galaxy_arm_offset nearest_galaxy_arm(float x, float y);

struct galaxy_model_counts {
    int young_stars = 30000;  // list 0, B-V 0.3
    int ob_stars = 8000;      // list 1, B-V -0.5
    int disc_stars = 20000;   // list 2, B-V 0.7
    int bulge_stars = 12000;  // list 3, B-V 1.7
};

struct galaxy_model_source {
    std::vector<float> brightness;  // 512 x 512, row x 512 + column
    std::vector<float> dust;
    std::array<std::vector<vec3f>, galaxy_point_list_count> points;  // scene frame, parsecs
};

// Deterministic for given counts and seed.
galaxy_model_source make_galaxy_model_source(const galaxy_model_counts& counts,
                                             std::uint64_t seed = 20261226);

// The file's bytes, little-endian.
std::vector<unsigned char> encode_galaxy_model(const galaxy_model_source& source);

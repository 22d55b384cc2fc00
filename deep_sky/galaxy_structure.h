#pragma once
// The model of our galaxy as numbers: a young star-forming disc modulated by a spiral-arm map,
// an old thick disc with a bulge, and a dust layer modulated by a dust map. Everything here is
// pure: the maps and point lists from "ourgalaxy_model.dat", the bulge and extinction tables,
// the densities at a point and the march of one ray. The GL drawing lives in galaxy_model.cpp.
// The model frame and the file's layout: galaxy_map_geometry.h.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/data_files.h"
#include "deep_sky/galaxy_map_geometry.h"
#include "foundation/math_types.h"

inline constexpr float galaxy_disc_scale_length_pc = 3800.0f;
inline constexpr float galaxy_young_scale_height_pc = 350.0f;
inline constexpr float galaxy_thick_scale_height_pc = 900.0f;
inline constexpr float galaxy_dust_scale_height_pc = 186.0f;
inline constexpr float galaxy_thick_disc_weight = 0.019f;
inline constexpr float galaxy_bulge_effective_radius_pc = 2700.0f;
inline constexpr float galaxy_bulge_axis_ratio_squared = 0.7056f;  // axis ratio 0.84
inline constexpr int galaxy_bulge_rows = 3000;
inline constexpr float galaxy_bulge_extent_pc = 13500.0f;
// The rays are limited to a sphere of 20 kpc after z is stretched by 1 / 0.3.
inline constexpr float galaxy_bound_radius_pc = 20000.0f;
inline constexpr float galaxy_bound_radius_squared = 4.0e8f;
inline constexpr float galaxy_bound_flattening = 0.3f;
inline constexpr float galaxy_emission_scale = 0.0035f;
inline constexpr int galaxy_extinction_rows = 501;  // optical depth 0..5 in steps of 0.01

struct galaxy_model {
    std::vector<std::uint8_t> disc_brightness_map =
        std::vector<std::uint8_t>(galaxy_map_pixels, 0);  // row x 512 + column
    std::vector<std::uint8_t> dust_map = std::vector<std::uint8_t>(galaxy_map_pixels, 0);
    std::array<std::vector<vec3f>, galaxy_point_list_count> point_lists;  // scene frame, pc
};

// The one model of the program, filled by load_galaxy_model.
extern galaxy_model our_galaxy_model;

// Map values of the file to bytes: brightness trunc(min(0.7 v + 0.3, 1) x 255), dust
// trunc(min(v, 1) x 255); values below the map's floor (and NaN) give 0.
std::uint8_t galaxy_brightness_byte(float v);
std::uint8_t galaxy_dust_byte(float v);

// Parses a whole file. False, with a reason, when it is shorter than its maps and its four
// counted lists or a count is negative; out is then untouched.
bool parse_galaxy_model(const std::vector<unsigned char>& bytes, galaxy_model& out,
                        std::string& error);

enum class galaxy_model_status { loaded, missing, refused };
// Reads the file at path into model; a refused file leaves model as it was and says why.
galaxy_model_status read_galaxy_model_file(const std::string& path, galaxy_model& model,
                                           std::string& error);

// Reads "ourgalaxy_model.dat" from the directory into our_galaxy_model. False when there is no
// such file, and when the file is refused (then a message goes to stderr and the model stays
// empty, as with no file: the glow is drawn from the old population and the dust alone).
bool load_galaxy_model(const directory_spec& directory);

// Brightness A (0..1) and dust density D of the maps at a model point; outside the maps
// A = 0.3 and D = 0.004.
struct galaxy_map_sample {
    float brightness = 0.3f;
    float dust = 0.004f;
};
galaxy_map_sample sample_galaxy_maps(const galaxy_model& model, float x, float y);

struct galaxy_tables {
    std::vector<float> bulge_density;                     // 3000 rows over 0..13500 pc
    std::vector<std::array<float, 3>> extinction;         // 501 rows: e^-x, e^-1.33x, e^-1.78x
};
// K (r/8000)^-0.875 e^(-7.669 u^(1/4)) with u = 5 i / 2999, r = 2700 u; row 0 is +infinity.
std::vector<float> build_bulge_density_table();
std::vector<std::array<float, 3>> build_extinction_table();
// Both tables, built once on first use (thread-safe).
const galaxy_tables& shared_galaxy_tables();

// Extinction row of an optical depth: min(trunc(100 tau), 500).
int extinction_row(float tau);

// Densities per parsec at a model point: young disc Y, old population O, dust d tau.
struct galaxy_densities {
    float young = 0, old = 0, dust = 0;
};
galaxy_densities galaxy_densities_at(const galaxy_model& model, const galaxy_tables& tables,
                                     const vec3f& p);

// Linear-to-sRGB colours of the young disc (10000 K) and the old population (B-V 1.2).
const vec3f& galaxy_young_colour();
const vec3f& galaxy_old_colour();
// T = 7300 / (B-V + 0.73), kelvin.
float colour_index_temperature(float b_minus_v);

// Marches a ray of the model frame from start along the unit direction for length parsecs,
// with the step (step_length + 0.29 |z|) / (1.29 max(|d.z|, 0.3)), adding emitted light dimmed
// by the dust in front of it to rgb (the light from behind, dimmed by the whole column). Stops
// once the optical depth passes min(tau_max, 5); returns the optical depth.
float march_galaxy_ray(const galaxy_model& model, const galaxy_tables& tables,
                       const vec3f& direction, const vec3f& start, float length, float tau_max,
                       float step_length, float rgb[3]);

// The chord of a ray through the flattened bounding sphere. A ray that misses has length 0.
struct galaxy_chord {
    bool hit = false;
    vec3f start;
    float length = 0;
};
galaxy_chord galaxy_ray_chord(const vec3f& eye, const vec3f& direction);

// The ray sample points: n scene positions drawn from the shared random stream, a share
// w_disc / sum in the disc (exponential in height, 1050 pc), w_inner / sum on the bulge's
// surface (2700 pc, axis ratio 0.84) and the rest on an outer spheroid (18000 pc, 0.3).
std::vector<vec3f> scatter_galaxy_points(int n, float w_disc, float w_inner, float w_outer);

#pragma once
// The air of the Earth (and of Mars): single Rayleigh scattering integrated along each view ray
// with the sunlight dimmed on its way in, plus the multiply scattered light of an optional
// table ("emmap.dat"). The shell around the planet is recomputed every frame on a 2 x 17 x 65
// grid shared out over worker threads; the same integrals colour the sky dome of the surface
// view. Lengths are metres unless named.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "foundation/math_types.h"

// The multiple-scattering table: n shells from r_min to r_max, m solar zenith angles over
// angle_range (radians), an RGB emission per unit length at each.
struct atmosphere_table {
    int n = 0, m = 0;
    double r_min = 0, r_max = 0;
    double density_scale_height = 0;
    double density_factor = 0;
    double angle_range = 0;
    std::vector<double> radii;
    std::vector<vec3f> emission;  // row i (shell) at [i * m + j]
    bool loaded = false;
};
extern atmosphere_table atmosphere_data;

// Parses the bytes of "emmap.dat". False, with a reason in error, for a short header, n or m
// below 2, a size that does not match n x m records, or radii that do not grow.
bool parse_atmosphere_table(std::span<const std::uint8_t> bytes, atmosphere_table& table,
                            std::string& error);
// Loads the file into atmosphere_data. A missing file leaves the table unloaded silently; a
// malformed one leaves it unloaded with a message on stderr.
bool read_atmosphere_table(const std::string& path);
// The table from the data directory.
bool read_atmosphere_table();
void release_atmosphere_table();
void free_atmosphere_table();

// K / lambda^4 for 700, 546.1 and 435.8 nm (per molecule, square metres).
const std::array<double, 3>& rayleigh_cross_section();
// The density profile at h scale heights above the ground, a rational fit of e^(-h); the same
// expression of an optical depth is the transmission.
double air_density(double h);

// Singly scattered sunlight along origin + t direction, with N samples, ground and top radii,
// number density n0 at the ground, scale height h, intensity i and unit light towards the Sun.
vec3f single_scattering_colour(const vec3d& direction, int samples, double ground_radius,
                               double top_radius, double density, double scale_height,
                               double intensity, const vec3d& origin, const vec3d& light);
// The same with 22 samples, for the sky dome.
vec3f sky_scattering_colour(const vec3f& origin, const vec3f& direction, float ground_radius,
                            float top_radius, float density, float scale_height, float intensity,
                            const vec3f& light);
// The table's term for that ray (black while the table is not loaded); the caller multiplies
// it by the intensity. The origin is in the table's true metres.
vec3f atmosphere_colour(const vec3f& origin, const vec3f& direction, const vec3f& light);
vec3f atmosphere_colour(const atmosphere_table& table, const vec3d& origin, const vec3d& direction,
                        const vec3d& light);

// The lit stretches of [t_near, t_far] of the ray o + t d outside the planet's shadow, a
// cylinder of radius u along the unit light l (night side: (o + t d).l < 0). 0, 1 or 2 pieces.
struct lit_pieces {
    int count = 0;
    double a[2] = {0, 0}, b[2] = {0, 0};
};
lit_pieces lit_parts(const vec3d& o, const vec3d& d, const vec3d& l, double u, double t_near,
                     double t_far);

// One frame's shell: what the workers read, fixed before they start.
struct atmosphere_job {
    bool inside = false;
    bool multiple = false;
    int step = 1;
    double ground_radius = 0, top_radius = 0, scale_height = 0, eye_distance = 0;
    double ground_radius_eye = 0, top_radius_eye = 0;
    double density = 0, intensity = 0;
    vec3d light{0, 0, 1};
    double horizon_angle = 0, outer_angle = 0, inner_angle = 0;
    // The eye's distance in the table's true metres (eye_distance / the size factor).
    double table_eye_distance = 0;
};

constexpr int sky_rows = 17, sky_columns = 65;
struct sky_vertex {
    vec3f position;          // eye units, in the shell's local frame
    float colour[4] = {0, 0, 0, 0};
};
struct sky_grid {
    std::array<std::array<std::array<sky_vertex, sky_columns>, sky_rows>, 2> pass;
};

// The rows first, first + stride, ... of both passes of job into grid.
void compute_sky_rows(const atmosphere_job& job, sky_grid& grid, int first, int stride);
// Shares the rows out over count threads (clamped to 1..16); the calling thread takes the first
// share, and a thread that cannot start has its rows done here as well. Returns the number of
// threads that ran besides the caller.
int run_sky_workers(const atmosphere_job& job, sky_grid& grid, int count);

// The job for a shell whose eye-unit ground radius E and centre distance D are known, or false
// when nothing is drawn (eye in the solid planet, or the shell too small).
bool prepare_atmosphere_job(double E, double D, bool multiple, double ground_radius,
                            double scale_height, int heights, double density, double intensity,
                            double table_scale, const vec3d& light, atmosphere_job& job);

// The shell around the planet whose unit sphere the model-view maps, lit by light 0. table_scale
// is the factor by which the radii passed are magnified over the true ones (1 for none).
void draw_atmosphere(bool multiple, double ground_radius_m, double scale_height_m, int heights,
                     float density, float intensity, double table_scale = 1.0);
// Worker count of the shell: the processor count unless a test or benchmark sets one (0 resets).
void set_atmosphere_thread_count(int count);
int atmosphere_thread_count();

#pragma once
// One frame of our galaxy before any GL call: how much of it a layer draws, which sample points
// it sees, the screen-space grid, and the shading of every ray, split over worker threads.
#include <cstdint>
#include <functional>
#include <span>
#include <thread>
#include <vector>

#include "deep_sky/galaxy_structure.h"
#include "foundation/delaunay.h"
#include "foundation/math_types.h"

// What one depth layer draws, from the camera's distances.
struct galaxy_layer_plan {
    bool drawn = false;        // the glow and the model stars (the camera is far enough out)
    bool single_point = false;  // beyond 0.5 degrees of apparent radius: one point instead
    float point_size = 1, point_alpha = 1;
    int ray_count = 0;  // sample points projected (at most the ray count of the buffers)
    bool reduced = false;  // fewer rays than the buffers hold: no screen grid
    float star_point_size = 1, star_alpha_factor = 1;
    int star_count = 0;
    float fade = 0;
};

// centre_distance: camera to Galactic centre; sun_distance: camera to Sun (both pc);
// view_distance (pc); pixel_angle (radians); ray_num: the rays the buffers hold; star_num:
// GalaxyStarNum.
galaxy_layer_plan plan_galaxy_layer(double centre_distance, double sun_distance,
                                    double view_distance, float pixel_angle, int ray_num,
                                    int star_num);

// Points of list k drawn: min(size_k, trunc(size_k / size_0 x count)); when list 0 is empty each
// list gives at most count points.
int model_star_count(std::size_t size_k, std::size_t size_0, int count);

// Projects the first n samples (scene, pc) relative to the camera c through the column-major
// modelview m onto the plane at distance screen_z; keeps those inside the frustum's side planes
// and beyond its near plane. Appends to out; returns how many were kept.
int project_galaxy_samples(std::span<const vec3f> samples, int n, const vec3d& c,
                           const double m[16], const view_frustum& frustum, float screen_z,
                           std::vector<delaunay_point>& out);

// The 30 x 30 grid over the frustum's window, enlarged by 2%, on the plane at screen_z.
inline constexpr int galaxy_grid_side = 30;
void append_galaxy_grid(const view_frustum& frustum, float screen_z,
                        std::vector<delaunay_point>& out);

// The eye of a modelview in the scene: c - (M^T t) / |first column|^2.
vec3d galaxy_eye_in_scene(const vec3d& c, const double m[16]);

// Everything the shading of one frame reads; the workers write disjoint ranges of the outputs.
struct galaxy_ray_job {
    const galaxy_model* model = nullptr;
    const galaxy_tables* tables = nullptr;
    const delaunay_point* points = nullptr;  // on the plane at screen_z, eye space
    vec3f* emission = nullptr;
    vec3f* transmission = nullptr;
    vec3f eye;       // model frame
    float m[16]{};   // the frame's modelview, column-major
    float screen_z = 0;
    float step_length = 40;
};

// Emitted light and transmission of one ray along a model-frame unit direction.
struct galaxy_ray_colour {
    vec3f emission;
    vec3f transmission{1, 1, 1};
    float tau = 0;
};
galaxy_ray_colour shade_galaxy_ray(const galaxy_ray_job& job, const vec3f& direction);
// The model-frame direction of the ray through an eye-space point of the plane.
vec3f galaxy_ray_direction(const galaxy_ray_job& job, const delaunay_point& p);

void shade_galaxy_rays(const galaxy_ray_job& job, int first, int end);

// Starts a thread for one share; false when none could be started (the share then runs on the
// calling thread). The default starts a std::thread.
using galaxy_thread_starter = bool (*)(std::vector<std::thread>& pool, std::function<void()> work);
bool start_galaxy_thread(std::vector<std::thread>& pool, std::function<void()> work);

// Shades rays [0, n): threads (clamped to 1..10) contiguous shares, the first on this thread;
// returns once every share is done.
void run_galaxy_workers(int threads, int n, const galaxy_ray_job& job,
                        galaxy_thread_starter start = start_galaxy_thread);

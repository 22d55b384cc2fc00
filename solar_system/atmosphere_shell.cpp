// The shell's sky grid and the threads that fill it.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/system_info.h"
#include "solar_system/atmosphere.h"

namespace {

// The 65 columns cover 64 steps, the last repeating the first so that the strips close.
struct circle_steps {
    float c[sky_columns], s[sky_columns];
    circle_steps() {
        for (int i = 0; i < sky_columns; ++i) {
            const double a = 2 * 3.1415926535 * i / 64;
            c[i] = static_cast<float>(std::cos(a));
            s[i] = static_cast<float>(std::sin(a));
        }
    }
};
const circle_steps& circle() {
    static const circle_steps steps;
    return steps;
}

// a is the angle at the planet's centre from the axis towards the eye. From outside, pass 1 is the
// cap from 0 to inner_angle and pass 0 the rim from there to outer_angle, so they share an edge.
// From inside, pass 1 lies on the ground out to the horizon and pass 0 on the top sphere.
void compute_pass_row(const atmosphere_job& job, sky_grid& grid, int pass, int k) {
    const circle_steps& cs = circle();
    double a = 0;
    if (pass == 0)
        a = job.inner_angle + (job.outer_angle - job.inner_angle) * k / 16.0;
    else if (job.inside)
        a = job.horizon_angle * k / 16.0;
    else
        a = job.inner_angle * k / 16.0;
    const bool ground = pass == 1 && job.inside;
    const double radius = ground ? job.ground_radius : job.top_radius;
    const double radius_eye = ground ? job.ground_radius_eye : job.top_radius_eye;
    const double sa = std::sin(a), ca = std::cos(a);
    const vec3d origin{0, 0, job.eye_distance};
    const vec3d table_origin{0, 0, job.table_eye_distance};
    const int step = std::max(1, job.step);
    for (int j = 0; j < sky_columns; j += step) {
        const vec3d unit{sa * cs.c[j], sa * cs.s[j], ca};
        vec3d dir{radius * unit.x, radius * unit.y, radius * unit.z - job.eye_distance};
        const double len = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
        if (len > 0) dir = {dir.x / len, dir.y / len, dir.z / len};
        vec3f c = single_scattering_colour(dir, 14, job.ground_radius, job.top_radius, job.density,
                                           job.scale_height, job.intensity, origin, job.light);
        if (job.multiple) {
            // The direction is shared with the single scattering, but the eye's distance is the
            // table's own, in true metres.
            const vec3f t = atmosphere_colour(atmosphere_data, table_origin, dir, job.light);
            const float i = static_cast<float>(job.intensity);
            c = {c.x + i * t.x, c.y + i * t.y, c.z + i * t.z};
        }
        sky_vertex& v = grid.pass[static_cast<std::size_t>(pass)][static_cast<std::size_t>(k)]
                                 [static_cast<std::size_t>(j)];
        v.position = {static_cast<float>(radius_eye * unit.x),
                      static_cast<float>(radius_eye * unit.y),
                      static_cast<float>(radius_eye * unit.z)};
        v.colour[0] = c.x;
        v.colour[1] = c.y;
        v.colour[2] = c.z;
        // Alpha follows the brightest channel: 0.1 gives 0.4, and anything from 0.25 up gives 1.
        v.colour[3] = std::min(1.0f, 4 * std::max({c.x, c.y, c.z}));
    }
}

int worker_override = 0;

}  // namespace

void compute_sky_rows(const atmosphere_job& job, sky_grid& grid, int first, int stride) {
    // A stride below 1 would never end the loop; a first row past the grid simply does nothing.
    if (stride < 1 || first < 0) return;
    for (int pass = 0; pass < 2; ++pass)
        for (int k = first; k < sky_rows; k += stride) compute_pass_row(job, grid, pass, k);
}

// Each thread owns its rows, so the grid needs no lock. With count = 4 and step = 2 the stride is
// 8: the caller fills rows 0, 8 and 16, and the workers 2 and 10, 4 and 12, 6 and 14.
int run_sky_workers(const atmosphere_job& job, sky_grid& grid, int count) {
    count = std::clamp(count, 1, 16);
    const int step = std::max(1, job.step);
    const int stride = count * step;
    // The circle table is built before the workers start (the table's own statics are built
    // under the language's lock on first use).
    circle();
    std::atomic<int> finished{0};
    std::vector<std::thread> workers;
    std::vector<int> left_over;
    for (int w = 1; w < count; ++w) {
        try {
            // job, grid and finished are held by reference, which is sound only because every
            // worker is joined before the return; w changes with the loop and is copied.
            workers.emplace_back([&job, &grid, &finished, w, step, stride] {
                compute_sky_rows(job, grid, w * step, stride);
                finished.fetch_add(1, std::memory_order_release);
            });
        } catch (const std::system_error&) {
            left_over.push_back(w);
        }
    }
    compute_sky_rows(job, grid, 0, stride);
    for (int w : left_over) compute_sky_rows(job, grid, w * step, stride);
    // Joining waits exactly as long as the slowest share; a sleep-poll would add up to its
    // period to every shell of every frame.
    for (std::thread& t : workers) t.join();
    return finished.load(std::memory_order_acquire);
}

void set_atmosphere_thread_count(int count) {
    worker_override = std::max(0, count);
}

bool prepare_atmosphere_job(double E, double D, bool multiple, double ground_radius,
                            double scale_height, int heights, double density, double intensity,
                            double table_scale, const vec3d& light, atmosphere_job& job) {
    if (!(E > 0) || !(ground_radius > 0) || D < E) return false;
    double top_eye = E * (1 + heights * scale_height / ground_radius);
    if (top_eye / D < 0.005) return false;
    int e = 1;
    // The smaller the shell looks, the coarser its grid: a ratio from 0.125 up keeps step 1, 0.05
    // gives 2 and 0.01 gives 4. The steps must divide both 16 and 64 for the strips to reach the
    // last row and column.
    for (double k = top_eye / D; k < 0.125 && e < 4; k *= 5) e *= 2;
    double top = ground_radius + scale_height * heights;
    // The eye's distance in the metres of the radii passed in, which may be magnified.
    const double q = ground_radius / E * D;
    const bool inside = D <= 1.001 * top_eye;
    // An eye up to 0.1 percent above the top counts as inside, so the top is raised by as much in
    // both units to keep the eye within it.
    if (inside) {
        top_eye *= 1.001;
        top *= 1.001;
    }
    job = atmosphere_job{};
    job.inside = inside;
    job.multiple = multiple;
    job.step = e;
    job.ground_radius = ground_radius;
    job.top_radius = top;
    job.scale_height = scale_height;
    job.eye_distance = q;
    job.ground_radius_eye = E;
    job.top_radius_eye = top_eye;
    job.density = density;
    job.intensity = intensity;
    job.light = light;
    // Angle at the centre between the eye and the point where its line of sight grazes the ground.
    // For ground radius 1, top 1.1 and q = 2 it is 60 degrees; outer_angle is then acos(0.55),
    // about 56.6, and inner_angle 60 - 24.6, about 35.4.
    job.horizon_angle = std::acos(std::clamp(ground_radius / q, -1.0, 1.0));
    if (inside) {
        // The grazing ray runs on past the horizon and leaves through the top this much further
        // round, so the outer pass reaches down to the horizon.
        job.outer_angle = std::acos(std::clamp(ground_radius / top, -1.0, 1.0)) + job.horizon_angle;
        job.inner_angle = 0;
    } else {
        job.outer_angle = std::acos(std::clamp(top / q, -1.0, 1.0));
        // Where the ray that grazes the ground enters the top: the outer pass then spans just
        // the rim over the limb, the brightest and reddest part of the shell, and the cap
        // takes the disc.
        job.inner_angle = job.horizon_angle - std::acos(std::clamp(ground_radius / top, -1.0, 1.0));
    }
    job.table_eye_distance = table_scale > 0 ? q / table_scale : q;
    return true;
}

// An override takes effect at the next call, while the processor count is asked for only once.
// run_sky_workers limits either to 16.
int atmosphere_thread_count() {
    if (worker_override > 0) return worker_override;
    static const int processors = online_processor_count();
    return processors;
}

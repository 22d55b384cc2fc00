/*
 * Works out, without GL calls, how the galaxy is to be drawn and what each ray shows.
 * plan_galaxy_layer turns distances into ray and star counts, sizes and fades. Samples and a
 * border grid are projected to the screen plane, and each mesh vertex then becomes a ray from the
 * eye, marched through the model for emission and dust. run_galaxy_workers splits the vertices
 * into ranges that do not overlap, so the threads share a read-only job and write to the colour
 * arrays without locks.
 */
#include "deep_sky/galaxy_rays.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "foundation/celestial_frames.h"
#include "foundation/math3d.h"

namespace {

constexpr double ten_degrees_rad = 0.17453292;
constexpr double half_degree_rad = 0.008726646;
constexpr int max_galaxy_threads = 10;

}  // namespace

// Chooses by the angle that 20000 parsecs span at the centre's distance. Below 10 degrees, beyond
// about 113000 parsecs, rays are saved; below half a degree, beyond about 2.29 million, one point
// replaces everything. Returns early with `drawn` not set for unusable input and for places within
// 1000 parsecs of the Sun.
galaxy_layer_plan plan_galaxy_layer(double centre_distance, double sun_distance,
                                    double view_distance, float pixel_angle, int ray_num,
                                    int star_num) {
    galaxy_layer_plan plan;
    if (!(pixel_angle > 0) || ray_num <= 0) return plan;
    const double g = centre_distance;
    plan.ray_count = ray_num;
    if (g > 21000) {
        const double alpha = std::atan(20000 / g);
        if (alpha < half_degree_rad) {
            plan.single_point = true;
            plan.point_size = 0.003f / pixel_angle;
            plan.point_alpha =
                view_distance > 0 ? static_cast<float>(std::min(1.0, 1.0e9 / view_distance)) : 1;
            plan.ray_count = 0;
            return plan;
        }
        if (alpha < ten_degrees_rad) {
            // Never more rays than the buffers were made for (GalaxyRayNum may be below 1000).
            const double share = alpha / ten_degrees_rad;
            // The count follows the square of the angle, like the area on the screen: 20000 rays
            // at 5 degrees become about 5000. The floor of 1000 gives way to ray_num, which is the
            // size of the buffers.
            plan.ray_count = std::min(
                ray_num, std::max(1000, static_cast<int>(ray_num * share * share)));
            plan.reduced = true;
        }
    }
    // A distance of 0 gives infinity here, which the cap turns into 1. With a pixel angle of 0.001
    // and the centre 8000 parsecs away or nearer, t is 1.8.
    const double t = std::atan(std::min(8000 / g, 1.0)) / 0.43633235 * (0.001 / pixel_angle);
    if (t >= 1) {
        plan.star_point_size = static_cast<float>(t);
        plan.star_alpha_factor = 1;
        plan.star_count = star_num;
    } else {
        plan.star_point_size = 1;
        float a = static_cast<float>(t * t);
        int count = star_num;
        // Doubling the brightness while halving the count keeps the total light about the same,
        // with no star too faint to show. t = 0.06 starts at 0.0036 and ends at 0.0288 after three
        // rounds, so 8000 stars become 1000.
        while (a < 0.02f && count > 1) {
            a *= 2;
            count /= 2;
        }
        plan.star_alpha_factor = a;
        plan.star_count = count <= 1 ? 0 : count;
    }
    const double d = sun_distance;
    if (!(d >= 1000)) return plan;
    // Fades in between 1000 and 2700 parsecs from the Sun: 1850 gives 0.5. Drawing begins at a
    // fade of 0.02, about 1034 parsecs.
    plan.fade = d < 2700 ? static_cast<float>((d - 1000) / 1700) : 1.0f;
    plan.drawn = plan.fade >= 0.02f;
    return plan;
}

// Thins each list in the same proportion as list 0: with sizes 500 and 1000 and a count of 300,
// list k gives 150. The result does not exceed the list, so the caller may index up to it.
int model_star_count(std::size_t size_k, std::size_t size_0, int count) {
    if (count <= 0) return 0;
    const double wanted = size_0 == 0 ? count
                                      : std::floor(static_cast<double>(size_k) / size_0 * count);
    return static_cast<int>(std::min(static_cast<double>(size_k), wanted));
}

// Takes the first n samples, so a smaller ray count uses a fixed part of the same set. Visible
// ones are moved along their sight line to the plane at screen_z: qx = 100 at depth 1000 lands at
// 0.05 for screen_z = 0.5.
int project_galaxy_samples(std::span<const vec3f> samples, int n, const vec3d& c,
                           const double m[16], const view_frustum& frustum, float screen_z,
                           std::vector<delaunay_point>& out) {
    const int count = std::min(n, static_cast<int>(samples.size()));
    int taken = 0;
    for (int i = 0; i < count; ++i) {
        const double x = samples[i].x - c.x, y = samples[i].y - c.y, z = samples[i].z - c.z;
        const double qx = m[0] * x + m[4] * y + m[8] * z + m[12];
        const double qy = m[1] * x + m[5] * y + m[9] * z + m[13];
        const double qz = m[2] * x + m[6] * y + m[10] * z + m[14];
        const double depth = -qz;
        // The far plane is not tested: the glow of far samples still belongs on the mesh.
        if ((frustum_outcode(frustum, depth, qx, qy) & ~outcode_far) != 0) continue;
        out.push_back({static_cast<float>(qx * screen_z / depth),
                       static_cast<float>(qy * screen_z / depth)});
        ++taken;
    }
    return taken;
}

void append_galaxy_grid(const view_frustum& frustum, float screen_z,
                        std::vector<delaunay_point>& out) {
    if (!(frustum.near > 0)) return;
    // Scales the near window to the plane at screen_z and 2 percent beyond, so the mesh's border
    // falls outside the picture.
    const float k = 1.02f * screen_z / frustum.near;
    constexpr int last = galaxy_grid_side - 1;
    for (int i = 0; i < galaxy_grid_side; ++i) {
        const float v = static_cast<float>(i) / last;
        const float y = (1 - v) * frustum.bottom * k + v * frustum.top * k;
        for (int j = 0; j < galaxy_grid_side; ++j) {
            const float u = static_cast<float>(j) / last;
            out.push_back({(1 - u) * frustum.left * k + u * frustum.right * k, y});
        }
    }
}

// Solves M x + t = 0 for the point the modelview puts at the eye, and adds the camera position.
// The transpose divided by the squared scale serves as the inverse, which holds for a rotation
// with one scale for all axes. Without a translation the result is c.
vec3d galaxy_eye_in_scene(const vec3d& c, const double m[16]) {
    const double s2 = m[0] * m[0] + m[1] * m[1] + m[2] * m[2];
    if (!(s2 > 0)) return c;
    vec3d r;
    r.x = (m[0] * m[12] + m[1] * m[13] + m[2] * m[14]) / s2;
    r.y = (m[4] * m[12] + m[5] * m[13] + m[6] * m[14]) / s2;
    r.z = (m[8] * m[12] + m[9] * m[13] + m[10] * m[14]) / s2;
    return {c.x - r.x, c.y - r.y, c.z - r.z};
}

vec3f galaxy_ray_direction(const galaxy_ray_job& job, const delaunay_point& p) {
    const float* m = job.m;
    const float ex = p.x, ey = p.y, ez = -job.screen_z;
    // The transpose of the modelview's rotation takes eye directions back into the scene.
    vec3d s{m[0] * ex + m[1] * ey + m[2] * ez, m[4] * ex + m[5] * ey + m[6] * ez,
            m[8] * ex + m[9] * ey + m[10] * ez};
    // Normalising also removes the modelview's scale, leaving a unit direction for the march.
    s = normalize_vec3d(s);
    const vec3d g = mat3d_mul_vec3d(celestial_frames().scene_to_gal, s);
    return {static_cast<float>(g.x), static_cast<float>(g.y), static_cast<float>(g.z)};
}

// A ray that misses the model returns the default colour without marching. Otherwise the optical
// depth found by the march picks the row of the extinction table, so transmission and emission
// come from the same pass.
galaxy_ray_colour shade_galaxy_ray(const galaxy_ray_job& job, const vec3f& direction) {
    galaxy_ray_colour out;
    const galaxy_chord chord = galaxy_ray_chord(job.eye, direction);
    if (!chord.hit) return out;
    float rgb[3] = {0, 0, 0};
    out.tau = march_galaxy_ray(*job.model, *job.tables, direction, chord.start, chord.length, 4,
                               job.step_length, rgb);
    out.emission = {std::min(galaxy_emission_scale * rgb[0], 1.0f),
                    std::min(galaxy_emission_scale * rgb[1], 1.0f),
                    std::min(galaxy_emission_scale * rgb[2], 1.0f)};
    const std::array<float, 3>& t = job.tables->extinction[extinction_row(out.tau)];
    out.transmission = {t[0], t[1], t[2]};
    return out;
}

void shade_galaxy_rays(const galaxy_ray_job& job, int first, int end) {
    for (int i = first; i < end; ++i) {
        const galaxy_ray_colour c = shade_galaxy_ray(job, galaxy_ray_direction(job, job.points[i]));
        job.emission[i] = c.emission;
        job.transmission[i] = c.transmission;
    }
}

// Returns false when the system refuses a thread. The work is moved from either way, so the caller
// must keep enough to do that share itself.
bool start_galaxy_thread(std::vector<std::thread>& pool, std::function<void()> work) {
    try {
        pool.emplace_back(std::move(work));
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

void run_galaxy_workers(int threads, int n, const galaxy_ray_job& job,
                        galaxy_thread_starter start) {
    if (n <= 0) return;
    threads = std::clamp(threads, 1, max_galaxy_threads);
    // Neighbouring shares meet without gap or overlap: 10 points on 3 threads give the bounds 0,
    // 3, 6 and 10. With fewer points than threads some shares are empty. The product is taken in
    // 64 bits so that it cannot overflow an int.
    auto share_first = [&](int i) {
        return static_cast<int>(static_cast<long long>(i) * n / threads);
    };
    std::vector<std::thread> pool;
    pool.reserve(static_cast<std::size_t>(threads));
    std::vector<int> left_over;
    for (int i = 1; i < threads; ++i) {
        const int first = share_first(i), end = share_first(i + 1);
        if (!start(pool, [&job, first, end] { shade_galaxy_rays(job, first, end); }))
            left_over.push_back(i);
    }
    // The calling thread does the first share itself, so one thread means no extra threads at all.
    shade_galaxy_rays(job, 0, share_first(1));
    // A share whose thread could not start is shaded here rather than waited for.
    for (int i : left_over) shade_galaxy_rays(job, share_first(i), share_first(i + 1));
    // The threads hold a reference to the caller's job, so they must end before this returns.
    // After the joins both colour arrays are complete and ready to draw.
    for (std::thread& t : pool) t.join();
}

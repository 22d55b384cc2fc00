/*
 * Times the culling tests and the camera orientation arithmetic on the CPU alone, without a GL
 * context. Both culling benchmarks sweep 4096 fixed random points through the same frustum,
 * rotated by 0.3 radians and shifted 50 units along negative z, one with double precision spheres
 * and the other with float points and a matrix. The orientation benchmark instead feeds each
 * result into the next pass.
 */
#include "foundation/math3d.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

std::vector<vec3d> random_points(int count) {
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> u(-100, 100);
    std::vector<vec3d> points(count);
    for (auto& p : points) p = vec3d{u(rng), u(rng), u(rng)};
    return points;
}

// A 4:3 view from 1 to 1000 units.
view_frustum bench_frustum() {
    view_frustum f;
    f.left = -1;
    f.right = 1;
    f.bottom = -0.75f;
    f.top = 0.75f;
    f.near = 1;
    f.far = 1000;
    return f;
}

// The per-object cull of the scene list: one sphere test per object per layer.
void bm_sphere_in_view(benchmark::State& state) {
    const auto points = random_points(4096);
    const view_frustum f = bench_frustum();
    const mat3d rotation = quatd_to_mat3d(quatd_from_axis_angle(0.3, normalize_vec3d({1, 2, 3})));
    const vec3d translation{0, 0, -50};
    const double s = 0.7071067811865476;
    // Unit normals that match the frustum: the first holds the points with x = z, as right / near
    // is 1, and the third those with y = 0.75 z, as top / near is 0.75.
    const vec3d planes[4] = {{-s, 0, s}, {s, 0, s}, {0, -0.8, 0.6}, {0, 0.8, 0.6}};
    for (auto _ : state) {
        int visible = 0;
        for (const auto& p : points)
            visible += sphere_in_view(p, rotation, translation, f, 2.0, planes, true);
        benchmark::DoNotOptimize(visible);
    }
    // Counts single tests, 4096 per pass, so the rate reads as objects per second.
    state.SetItemsProcessed(state.iterations() * static_cast<long>(points.size()));
}
BENCHMARK(bm_sphere_in_view);

void bm_point_in_view(benchmark::State& state) {
    const auto points = random_points(4096);
    std::vector<vec3f> pf;
    for (const auto& p : points) pf.push_back(vec3f{float(p.x), float(p.y), float(p.z)});
    const view_frustum f = bench_frustum();
    mat4d m = quatd_to_gl_matrix(quatd_from_axis_angle(0.3, normalize_vec3d({1, 2, 3})));
    // Element 14 is the z translation of a column-major GL matrix.
    m.m[14] = -50;
    for (auto _ : state) {
        int visible = 0;
        for (const auto& p : pf) visible += point_in_view(m, p, f);
        benchmark::DoNotOptimize(visible);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(pf.size()));
}
BENCHMARK(bm_point_in_view);

// Camera orientation round trip, as done on every drag event and path frame.
void bm_axes_round_trip(benchmark::State& state) {
    quatd q = quatd_from_axis_angle(2.5, normalize_vec3d({0.3, -0.8, 0.5}));
    const quatd step = quatd_from_axis_angle(0.001, normalize_vec3d({1, 1, 0}));
    for (auto _ : state) {
        vec3d right, up, forward;
        quatd_to_axes(q, right, up, forward);
        // Each pass starts from the quaternion of the last, so the passes cannot overlap or be
        // folded into one; right is computed but not needed to rebuild it.
        q = quatd_mul(step, quatd_from_basis(up, forward));
        benchmark::DoNotOptimize(q);
    }
}
BENCHMARK(bm_axes_round_trip);

}  // namespace

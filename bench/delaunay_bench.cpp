/*
 * Measures Delaunay triangulation through its two interfaces: a sorted point vector handed over
 * directly, and points added one by one to a list kept between calls. Both report the triangle
 * count of the last run and a rate in points per second.
 */
#include "foundation/delaunay.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

std::vector<delaunay_point> random_sorted_points(int n) {
    // Seeded with the count, so each size gets the same points in every run.
    std::mt19937 rng(static_cast<std::uint32_t>(n));
    std::vector<delaunay_point> points;
    for (int i = 0; i < n; ++i) {
        // The top 24 bits fit a float exactly, so the values lie in [0, 1) and never round up to
        // 1.
        const float x = static_cast<float>(rng() >> 8) * 0x1p-24f;
        const float y = static_cast<float>(rng() >> 8) * 0x1p-24f;
        points.push_back({x, y});
    }
    // Done here, outside the timed loop, so the sorting is not measured.
    std::sort(points.begin(), points.end(),
              [](delaunay_point a, delaunay_point b) { return a.x < b.x; });
    return points;
}

void random_points(benchmark::State& state) {
    const auto points = random_sorted_points(static_cast<int>(state.range(0)));
    std::vector<delaunay_triple> triangles;
    for (auto _ : state) {
        benchmark::DoNotOptimize(delaunay_triangulate(points, triangles));
    }
    state.counters["triangles"] = static_cast<double>(triangles.size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(random_points)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The ocean glint's grid through the point list: many equal x and cocircular points.
void glint_grid_through_point_list(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // The list keeps its points between calls, so without this each iteration would add
        // another side x side points.
        reset_triangulation_points();
        for (int i = 0; i < side; ++i)
            for (int j = 0; j < side; ++j)
                add_triangulation_point(static_cast<float>(i) / static_cast<float>(side),
                                        static_cast<float>(j) / static_cast<float>(side));
        benchmark::DoNotOptimize(triangulate_points());
    }
    state.counters["triangles"] = static_cast<double>(triangulation_triangles().size());
    state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(glint_grid_through_point_list)->Arg(60)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

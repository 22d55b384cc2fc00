#include "deep_sky/star_tiles.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Farther than any catalogue star by far, and small enough that squares stay finite.
constexpr double largest_coordinate = 1e100;

bool tile_holds(const vec3d& p, double luminosity) {
    const double a = std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    return a > 0 && a < largest_coordinate && std::isfinite(luminosity);
}

// Cube-map cell of a direction: face by the largest axis, then a grid x grid cell on it.
int cell_of(const vec3d& p, int grid) {
    const double c[3] = {p.x, p.y, p.z};
    int axis = 0;
    for (int i = 1; i < 3; ++i)
        if (std::fabs(c[i]) > std::fabs(c[axis])) axis = i;
    const double m = std::fabs(c[axis]);
    const double u = c[(axis + 1) % 3] / m, v = c[(axis + 2) % 3] / m;
    const auto step = [grid](double s) {
        return std::clamp(static_cast<int>((s + 1) * 0.5 * grid), 0, grid - 1);
    };
    const int face = 2 * axis + (c[axis] < 0 ? 1 : 0);
    return (face * grid + step(u)) * grid + step(v);
}

vec3d unit(const vec3d& p) {
    const double l = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    return {p.x / l, p.y / l, p.z / l};
}

// The largest value of w . d over the directions d within the angle R (given by its cosine and
// sine, R below 90 degrees) of the unit u: |w| where the cone holds w's direction, else
// |w| cos(angle(w, u) - R).
double largest_over_cone(const vec3d& w, const vec3d& u, double cos_r, double sin_r) {
    const double length = std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z);
    if (!(length > 0)) return 0;
    const double c = std::clamp((w.x * u.x + w.y * u.y + w.z * u.z) / length, -1.0, 1.0);
    if (c >= cos_r) return length;
    return length * (c * cos_r + std::sqrt(1 - c * c) * sin_r);
}

void add_run(std::vector<star_order_run>& runs, std::uint32_t begin, std::uint32_t end) {
    if (begin >= end) return;
    if (!runs.empty() && runs.back().end == begin)
        runs.back().end = end;
    else
        runs.push_back({begin, end});
}

}  // namespace

star_tile_index build_star_tile_index(const std::vector<vec3d>& positions,
                                      const std::vector<float>& luminosities, int grid) {
    grid = std::max(grid, 1);
    const std::size_t n = std::min(positions.size(), luminosities.size());
    const int cells = 6 * grid * grid;
    const int loose = cells;  // the last tile
    std::vector<int> cell(n);
    std::vector<double> key(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const vec3d& p = positions[i];
        if (!tile_holds(p, luminosities[i])) {
            cell[i] = loose;
            continue;
        }
        cell[i] = cell_of(p, grid);
        key[i] = luminosities[i] / (p.x * p.x + p.y * p.y + p.z * p.z);
    }
    std::vector<std::uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        if (cell[a] != cell[b]) return cell[a] < cell[b];
        if (key[a] != key[b]) return key[a] > key[b];
        return a < b;
    });

    star_tile_index index;
    index.star = order;
    index.x.resize(n);
    index.y.resize(n);
    index.z.resize(n);
    index.luminosity.resize(n);
    index.key.resize(n);
    for (std::size_t j = 0; j < n; ++j) {
        const std::uint32_t i = order[j];
        index.x[j] = positions[i].x;
        index.y[j] = positions[i].y;
        index.z[j] = positions[i].z;
        index.luminosity[j] = luminosities[i];
        index.key[j] = key[i];
    }
    for (std::size_t j = 0; j < n;) {
        std::size_t e = j;
        while (e < n && cell[order[e]] == cell[order[j]]) ++e;
        star_tile t;
        t.begin = static_cast<std::uint32_t>(j);
        t.end = static_cast<std::uint32_t>(e);
        if (cell[order[j]] != loose) {
            vec3d sum{0, 0, 0};
            double nearest = INFINITY;
            for (std::size_t k = j; k < e; ++k) {
                const vec3d p{index.x[k], index.y[k], index.z[k]};
                const vec3d d = unit(p);
                sum = {sum.x + d.x, sum.y + d.y, sum.z + d.z};
                nearest = std::min(nearest, std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z));
            }
            t.centre = unit(sum);
            double c = 1;
            for (std::size_t k = j; k < e; ++k) {
                const vec3d d = unit({index.x[k], index.y[k], index.z[k]});
                c = std::min(c, d.x * t.centre.x + d.y * t.centre.y + d.z * t.centre.z);
            }
            // A hair wider than the farthest star, for the rounding of the test.
            const double radius = std::acos(std::clamp(c, -1.0, 1.0)) + 1e-9;
            t.cos_radius = std::cos(radius);
            t.sin_radius = std::sin(radius);
            t.nearest = nearest;
        }
        index.tiles.push_back(t);
        j = e;
    }
    index.loose_begin = static_cast<std::uint32_t>(n);
    if (!index.tiles.empty() && cell[order[index.tiles.back().begin]] == loose)
        index.loose_begin = index.tiles.back().begin;
    return index;
}

void select_sphere_runs(const star_tile_index& index, const star_projection_params& p,
                        double least_brightness, const std::vector<std::uint8_t>& keep,
                        std::vector<star_order_run>& runs) {
    runs.clear();
    const vec3d& c = p.camera;
    const double offset = std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
    // Eye-space side planes of the frustum, inward: a point is seen where n . eye >= 0 for all.
    const double near = p.frustum.near;
    const vec3d planes[4] = {{near, 0, p.frustum.left},
                             {-near, 0, -static_cast<double>(p.frustum.right)},
                             {0, near, p.frustum.bottom},
                             {0, -near, -static_cast<double>(p.frustum.top)}};
    vec3d world[4];  // w = world_to_eye^T n: n . eye = w . direction + n . translation
    double shift[4];
    for (int i = 0; i < 4; ++i) {
        const vec3d& n = planes[i];
        const mat3d& m = p.world_to_eye;
        world[i] = {m.m[0][0] * n.x + m.m[1][0] * n.y + m.m[2][0] * n.z,
                    m.m[0][1] * n.x + m.m[1][1] * n.y + m.m[2][1] * n.z,
                    m.m[0][2] * n.x + m.m[1][2] * n.y + m.m[2][2] * n.z};
        const vec3d& t = p.eye_translation;
        shift[i] = n.x * t.x + n.y * t.y + n.z * t.z;
    }
    const bool flagged = keep.size() >= index.star.size();
    for (const star_tile& t : index.tiles) {
        // Seen from the camera rather than the Sun, a star moves by at most asin(offset /
        // nearest) and brightens by at most (nearest / (nearest - offset))².
        bool whole = !(t.cos_radius > -1) || !(offset < 0.5 * t.nearest);
        if (!whole) {
            const double sin_m = offset / t.nearest, cos_m = std::sqrt(1 - sin_m * sin_m);
            const double cos_r = t.cos_radius * cos_m - t.sin_radius * sin_m;
            const double sin_r = t.sin_radius * cos_m + t.cos_radius * sin_m;
            // A cone that wide is never cut by the planes; it is read whole.
            if (cos_r > 0 && sin_r >= 0) {
                bool outside = false;
                for (int i = 0; i < 4 && !outside; ++i) {
                    const double most = largest_over_cone(world[i], t.centre, cos_r, sin_r) + shift[i];
                    const double slack = 1e-9 * (std::fabs(most) + std::fabs(shift[i]) + 1e-300);
                    outside = most < -slack;
                }
                if (outside) continue;
            }
        }
        std::uint32_t cut = t.end;
        if (!whole && least_brightness > 0) {
            const double gain = t.nearest / (t.nearest - offset);
            const double scale = p.k * gain * gain * (1 + 1e-9);
            cut = t.begin;
            while (cut < t.end && !(index.key[cut] * scale <= least_brightness)) ++cut;
        }
        add_run(runs, t.begin, cut);
        if (!flagged) continue;
        for (std::uint32_t j = cut; j < t.end; ++j)
            if (keep[j]) add_run(runs, j, j + 1);
    }
}

#include "deep_sky/star_projection.h"

#include <algorithm>
#include <cmath>
#include <system_error>
#include <thread>
#include <vector>

#include "deep_sky/star_tiles.h"

namespace {

void store(star_record& s, const star_projection& p) {
    s.direction = p.direction;
    s.distance_squared = p.distance_squared;
    s.point_state = p.state;
    s.brightness = p.brightness;
    s.sprite_size = p.sprite_size;
}

// Shares `count` items among threads in runs of at least smallest_run; project(begin, end, r)
// handles run r. The same numbers, a fraction of the time on a machine with cores to spare.
template <class F>
std::size_t for_runs(std::size_t count, std::size_t smallest_run, F&& project) {
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t runs =
        std::clamp<std::size_t>(count / smallest_run, 1, std::min<std::size_t>(cores, 8));
    const std::size_t length = (count + runs - 1) / runs;
    std::vector<std::thread> workers;
    for (std::size_t r = 1; r < runs; ++r) {
        const std::size_t begin = r * length, end = std::min(count, begin + length);
        if (begin >= end) break;
        try {
            workers.emplace_back([&project, begin, end, r] { project(begin, end, r); });
        } catch (const std::system_error&) {
            project(begin, end, r);  // no thread to spare: this one does the run
        }
    }
    project(0, std::min(count, length), std::size_t{0});
    for (std::thread& t : workers) t.join();
    return runs;
}

template <class F>
void for_star_runs(F&& project) {
    for_runs(star_table.size(), 8192,
             [&project](std::size_t begin, std::size_t end, std::size_t) { project(begin, end); });
}

// What the last sky frame left in the table, and what it read.
struct sky_state {
    const star_record* table = nullptr;
    std::size_t size = 0;
    std::uint64_t generation = 0;
    bool indexed = false;
    star_tile_index index;
    bool keep_built = false;
    std::shared_ptr<const star_label_set> keep_labels;
    std::vector<std::uint8_t> keep;  // by index order: labelled
    bool keyed = false;
    star_projection_params key;
    bool key_marks = false;
    bool whole_table_written = true;  // some star outside `visible` may hold a state
    bool visible_valid = false;
    std::vector<std::uint32_t> visible;  // ascending
    std::vector<std::uint32_t> previous;
    // By index order, what the table's record holds since it was last written: its state and
    // sprite size, and the epoch (camera, brightness factor and exponent) of its numbers.
    // While these stand, a star that keeps its state keeps its numbers: its record is not
    // touched, and the frame reads only these flat arrays.
    std::uint32_t epoch = 1;
    std::vector<std::uint32_t> written_epoch;
    std::vector<std::uint8_t> written_state;
    std::vector<float> written_size;
    std::vector<float> temperature;
    std::vector<std::uint32_t> position;  // table position -> index order
    star_projection_params epoch_params;
    std::vector<sphere_star> visible_data;
    std::vector<std::pair<std::uint32_t, sphere_star>> found;
    std::vector<std::uint64_t> order;
    std::vector<star_order_run> runs;
};

sky_state sky;
std::uint64_t serial = 0;
using found_stars = std::vector<std::pair<std::uint32_t, sphere_star>>;

void note_found(found_stars& found, std::uint32_t i, const star_record& s) {
    found.push_back({i, {s.direction, s.sprite_size, s.brightness, s.temperature, s.point_state}});
}

bool same_params(const star_projection_params& a, const star_projection_params& b) {
    const auto same3 = [](const vec3d& u, const vec3d& v) {
        return u.x == v.x && u.y == v.y && u.z == v.z;
    };
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (!(a.world_to_eye.m[r][c] == b.world_to_eye.m[r][c])) return false;
    const view_frustum &f = a.frustum, &g = b.frustum;
    return same3(a.camera, b.camera) && same3(a.eye_translation, b.eye_translation) &&
           f.left == g.left && f.right == g.right && f.bottom == g.bottom && f.top == g.top &&
           f.near == g.near && f.far == g.far && a.near_z == b.near_z && a.mid_z == b.mid_z &&
           a.pull_in_radius == b.pull_in_radius && a.k == b.k && a.pow_index == b.pow_index;
}

// project_star_on_sphere over a run of the index order, its arithmetic step for step (so the
// numbers are the same to the bit), in flat loops over flat arrays, then stored in the table.
// The visible stars' table positions are appended to `visible`.
void project_run(const star_tile_index& ix, const star_projection_params& p,
                 std::uint32_t begin, std::uint32_t end, found_stars& visible) {
    if (begin >= ix.loose_begin) {
        for (std::uint32_t j = begin; j < end; ++j) {
            star_record& s = star_table[ix.star[j]];
            store(s, project_star_on_sphere(p, s.position, s.luminosity));
            sky.written_epoch[j] = 0;  // never trusted: written every frame
            if (s.point_state != point_hidden) note_found(visible, ix.star[j], s);
        }
        return;
    }
    constexpr std::uint32_t block = 256;
    double ux[block], uy[block], uz[block], d2s[block], bs[block];
    std::uint8_t states[block];
    const double cx = p.camera.x, cy = p.camera.y, cz = p.camera.z;
    const double(&m)[3][3] = p.world_to_eye.m;
    const double tx = p.eye_translation.x, ty = p.eye_translation.y, tz = p.eye_translation.z;
    const double near = p.frustum.near, left = p.frustum.left, right = p.frustum.right;
    const double bottom = p.frustum.bottom, top = p.frustum.top;
    const double near_z = p.near_z, mid_z = p.mid_z, k = p.k;
    const double *x = ix.x.data(), *y = ix.y.data(), *z = ix.z.data();
    const double* lum = ix.luminosity.data();
    const std::uint32_t epoch = sky.epoch;
    for (std::uint32_t b0 = begin; b0 < end; b0 += block) {
        const std::uint32_t count = std::min(block, end - b0);
        for (std::uint32_t o = 0; o < count; ++o) {
            const std::uint32_t j = b0 + o;
            const double ox = x[j] - cx, oy = y[j] - cy, oz = z[j] - cz;
            const double d2 = ox * ox + oy * oy + oz * oz;
            const bool some = d2 > 0;
            const double length = std::sqrt(d2);
            const double dx = some ? ox / length : 0, dy = some ? oy / length : 0,
                         dz = some ? oz / length : 0;
            const double rx = m[0][0] * dx + m[0][1] * dy + m[0][2] * dz;
            const double ry = m[1][0] * dx + m[1][1] * dy + m[1][2] * dz;
            const double rz = m[2][0] * dx + m[2][1] * dy + m[2][2] * dz;
            const double ex = rx + tx, ey = ry + ty, ez = rz + tz;
            const double depth = -ez;
            const bool seen = some & (depth >= near_z) & (depth * left <= near * ex) &
                              (depth * right >= near * ex) & (depth * bottom <= near * ey) &
                              (depth * top >= near * ey) & (rx * ex + ry * ey + rz * ez > 0);
            ux[o] = dx;
            uy[o] = dy;
            uz[o] = dz;
            d2s[o] = d2;
            bs[o] = lum[j] * k / d2;
            states[o] = seen ? (depth < mid_z ? point_near : point_far) : point_hidden;
        }
        for (std::uint32_t o = 0; o < count; ++o) {
            const std::uint32_t j = b0 + o;
            const std::uint32_t i = ix.star[j];
            const std::uint8_t state = states[o];
            if (sky.written_epoch[j] == epoch && sky.written_state[j] == state) {
                // The record already holds these very numbers.
                if (state != point_hidden)
                    visible.push_back({i,
                                       {{ux[o], uy[o], uz[o]},
                                        sky.written_size[j],
                                        static_cast<float>(bs[o]),
                                        sky.temperature[j],
                                        state}});
                continue;
            }
            star_record& s = star_table[i];
            s.direction = {ux[o], uy[o], uz[o]};
            s.distance_squared = static_cast<float>(d2s[o]);
            s.point_state = state;
            if (state == point_hidden) {
                s.brightness = 0;
                s.sprite_size = 0;
            } else {
                s.brightness = static_cast<float>(bs[o]);
                s.sprite_size = sphere_sprite_size(bs[o], p.pow_index);
                note_found(visible, i, s);
            }
            sky.written_epoch[j] = epoch;
            sky.written_state[j] = state;
            sky.written_size[j] = s.sprite_size;
        }
    }
}

void forget_sky_frame() {
    ++serial;
    sky.keyed = false;
    sky.visible_valid = false;
    sky.whole_table_written = true;
}

void hide(star_record& s) {
    s.point_state = point_hidden;
    s.brightness = 0;
    s.sprite_size = 0;
}

}  // namespace

void project_star_table_in_space(const star_projection_params& params) {
    forget_sky_frame();
    for_star_runs([&params](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            star_record& s = star_table[i];
            store(s, project_star_in_space(params, s.position, s.luminosity));
        }
    });
}

void project_star_table_on_sphere(const star_projection_params& params) {
    forget_sky_frame();
    for_star_runs([&params](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            star_record& s = star_table[i];
            store(s, project_star_on_sphere(params, s.position, s.luminosity));
        }
    });
}

void project_sphere_stars(const star_projection_params& params, const sphere_star_needs& needs) {
    const std::size_t n = star_table.size();
    const vec3d& c = params.camera;
    // A camera out among the stars (or out of range) sees no tile from where the Sun does.
    const bool near_sun = std::max({std::fabs(c.x), std::fabs(c.y), std::fabs(c.z)}) < 1e6;
    if (n < indexed_star_table_size || !near_sun) {
        project_star_table_on_sphere(params);
        return;
    }
    if (!sky.indexed || sky.table != star_table.data() || sky.size != n ||
        sky.generation != star_table_generation()) {
        std::vector<vec3d> positions(n);
        std::vector<float> luminosities(n);
        for (std::size_t i = 0; i < n; ++i) {
            positions[i] = star_table[i].position;
            luminosities[i] = star_table[i].luminosity;
        }
        sky.index = build_star_tile_index(positions, luminosities);
        sky.written_epoch.assign(n, 0);
        sky.written_state.assign(n, point_hidden);
        sky.written_size.assign(n, 0);
        sky.temperature.resize(n);
        sky.position.resize(n);
        for (std::size_t j = 0; j < n; ++j) {
            sky.temperature[j] = star_table[sky.index.star[j]].temperature;
            sky.position[sky.index.star[j]] = static_cast<std::uint32_t>(j);
        }
        sky.table = star_table.data();
        sky.size = n;
        sky.generation = star_table_generation();
        sky.indexed = true;
        sky.keep_built = false;
        forget_sky_frame();
    }
    if (sky.keyed && same_params(params, sky.key) && needs.marks == sky.key_marks &&
        sky.keep_built && needs.labels == sky.keep_labels)
        return;

    if (!sky.keep_built || needs.labels != sky.keep_labels) {
        sky.keep.assign(needs.labels ? n : 0, 0);
        if (const star_label_set* l = needs.labels.get()) {
            const std::size_t named = std::min(l->names.size(), l->designations.size());
            for (std::size_t j = 0; j < n; ++j) {
                const std::uint32_t i = sky.index.star[j];
                sky.keep[j] = i < named && (!l->names[i].empty() || !l->designations[i].empty());
            }
        }
        sky.keep_labels = needs.labels;
        sky.keep_built = true;
    }

    // A sprite needs a brightness above 1; marks may square any star in view.
    select_sphere_runs(sky.index, params, needs.marks ? 0.0 : 1.0, sky.keep, sky.runs);

    const bool same_numbers = sky.epoch_params.camera.x == params.camera.x &&
                              sky.epoch_params.camera.y == params.camera.y &&
                              sky.epoch_params.camera.z == params.camera.z &&
                              sky.epoch_params.k == params.k &&
                              sky.epoch_params.pow_index == params.pow_index;
    if (sky.whole_table_written || !same_numbers) {
        ++sky.epoch;
        sky.epoch_params = params;
    }
    if (sky.whole_table_written) {
        for (star_record& s : star_table) hide(s);
        sky.visible.clear();
    }
    ++serial;
    sky.found.clear();
    std::size_t total = 0;
    for (const star_order_run& r : sky.runs) total += r.end - r.begin;
    if (total < 32768) {
        for (const star_order_run& r : sky.runs)
            project_run(sky.index, params, r.begin, r.end, sky.found);
    } else {
        // Many stars to place (every label shown): the runs are shared among threads.
        std::vector<found_stars> seen(8);
        const std::vector<star_order_run>& runs = sky.runs;
        for_runs(runs.size(), std::max<std::size_t>(1, runs.size() / 8),
                 [&](std::size_t begin, std::size_t end, std::size_t w) {
                     for (std::size_t r = begin; r < end; ++r)
                         project_run(sky.index, params, runs[r].begin, runs[r].end, seen[w]);
                 });
        for (const found_stars& v : seen) sky.found.insert(sky.found.end(), v.begin(), v.end());
    }
    // Table order, so sprites and labels are drawn in the order they always were.
    sky.order.clear();
    for (std::size_t f = 0; f < sky.found.size(); ++f)
        sky.order.push_back(std::uint64_t{sky.found[f].first} << 32 | f);
    std::sort(sky.order.begin(), sky.order.end());
    // The stars the last frame left visible and this one did not project again are hidden
    // now; both lists ascend. Most stay in view from one frame to the next, and each star's
    // record is a cache miss of its own.
    sky.previous.swap(sky.visible);
    sky.visible.clear();
    sky.visible_data.clear();
    for (const std::uint64_t o : sky.order) {
        const auto& [i, data] = sky.found[o & 0xffffffffu];
        sky.visible.push_back(i);
        sky.visible_data.push_back(data);
    }
    auto now = sky.visible.begin();
    for (const std::uint32_t i : sky.previous) {
        while (now != sky.visible.end() && *now < i) ++now;
        if (now != sky.visible.end() && *now == i) continue;
        hide(star_table[i]);
        if (i < sky.position.size()) sky.written_state[sky.position[i]] = point_hidden;
    }
    sky.whole_table_written = false;
    sky.visible_valid = true;
    sky.keyed = true;
    sky.key = params;
    sky.key_marks = needs.marks;
}

const std::vector<std::uint32_t>* sphere_visible_stars() {
    if (!sky.visible_valid || sky.table != star_table.data() || sky.size != star_table.size() ||
        sky.generation != star_table_generation())
        return nullptr;
    return &sky.visible;
}

const std::vector<sphere_star>* sphere_visible_star_data() {
    return sphere_visible_stars() ? &sky.visible_data : nullptr;
}

std::uint64_t star_projection_serial() {
    return serial;
}

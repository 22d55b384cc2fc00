#include "deep_sky/star_projection.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

namespace {

void store(star_record& s, const star_projection& p) {
    s.direction = p.direction;
    s.distance_squared = p.distance_squared;
    s.point_state = p.state;
    s.brightness = p.brightness;
    s.sprite_size = p.sprite_size;
}

// Every star is projected on its own, so the table is cut into runs shared among threads:
// the same numbers, a fraction of the frame's time on a machine with cores to spare.
template <class F>
void for_star_runs(F&& project) {
    constexpr std::size_t smallest_run = 8192;
    const std::size_t n = star_table.size();
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t runs =
        std::clamp<std::size_t>(n / smallest_run, 1, std::min<std::size_t>(cores, 8));
    const std::size_t length = (n + runs - 1) / runs;
    std::vector<std::thread> workers;
    for (std::size_t r = 1; r < runs; ++r) {
        const std::size_t begin = r * length, end = std::min(n, begin + length);
        if (begin >= end) break;
        try {
            workers.emplace_back([&project, begin, end] { project(begin, end); });
        } catch (const std::system_error&) {
            project(begin, end);  // no thread to spare: this one does the run
        }
    }
    project(0, std::min(n, length));
    for (std::thread& t : workers) t.join();
}

}  // namespace

void project_star_table_in_space(const star_projection_params& params) {
    for_star_runs([&params](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            star_record& s = star_table[i];
            store(s, project_star_in_space(params, s.position, s.luminosity));
        }
    });
}

void project_star_table_on_sphere(const star_projection_params& params) {
    for_star_runs([&params](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            star_record& s = star_table[i];
            store(s, project_star_on_sphere(params, s.position, s.luminosity));
        }
    });
}

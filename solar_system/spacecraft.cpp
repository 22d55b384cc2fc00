/*
 * Keeps the spacecraft's trajectories, models and current positions and computes how they are
 * placed and faded. Loading reads the models first, then passes each trajectory to
 * set_spacecraft_trajectory, which stores it and updates the targets that may be followed. From
 * then on update_spacecraft_positions interpolates the trajectories at one date into a shared
 * table. spacecraft_position reads that table, so its answer is as old as the last update, while
 * trajectory_position computes afresh from the samples it is given.
 */
#include "solar_system/spacecraft.h"

#include <array>
#include <cmath>
#include <utility>

#include "core/configuration.h"
#include "core/display_settings.h"
#include "core/view_aids.h"
#include "core/view_targets.h"
#include "foundation/astro.h"
#include "foundation/math3d.h"
#include "foundation/model_3ds.h"
#include "foundation/record_bytes.h"

namespace {

struct spacecraft_record {
    trajectory samples;
    int model = 0;  // 0 Pioneer, 1 Voyager, 2 Cassini
    spacecraft_name_pair names;
    const char* trajectory_file;
};

// The row number is the craft index shared by positions, the trajectory_shown switches and the
// targets' field a, so rows can't be reordered alone. The second column indexes model_files and
// models.
std::array<spacecraft_record, spacecraft_count> craft = {{
    {{}, 0, {"Pioneer 10", "パイオニア１０号"}, "Pioneer10.pth"},
    {{}, 0, {"Pioneer 11", "パイオニア１１号"}, "Pioneer11.pth"},
    {{}, 1, {"Voyager I", "ボイジャー１号"}, "Voyager_I.pth"},
    {{}, 1, {"Voyager II", "ボイジャー２号"}, "Voyager_II.pth"},
    {{}, 2, {"Cassini", "カッシーニ"}, "Cassini.pth"},
}};

constexpr const char* model_files[3] = {"Pioneer.3ds", "Voyager.3ds", "Cassini.3ds"};
std::array<model_3ds, 3> models;

// All zero until the first update_spacecraft_positions.
std::array<vec3d, spacecraft_count> positions{};

bool valid_craft(int k) {
    return k >= 0 && k < spacecraft_count;
}

// Returned by reference for an index out of range, so it has to outlive the call.
const trajectory empty_trajectory;

vec3d sample_position(const trajectory_sample& s) {
    return {s.x, s.y, s.z};
}

}  // namespace

bool read_trajectory(const std::string& path, trajectory& samples) {
    file_ptr f(std::fopen(path.c_str(), "rb"));
    if (!f) return false;
    // Cleared after the open has succeeded, which is what leaves the old samples in place on
    // failure.
    samples.clear();
    const double s = static_cast<double>(astro_units().au_in_pc);
    unsigned char b[32];
    // With an item size of one byte, fread returns the number of bytes read. A file of 70 bytes
    // gives two records, and the 6 bytes left over end the loop.
    while (std::fread(b, 1, sizeof b, f.get()) == sizeof b) {
        const trajectory_sample t{get_le_f64(b), get_le_f64(b + 8) * s, get_le_f64(b + 16) * s,
                                  get_le_f64(b + 24) * s};
        // One bad record would spoil every interpolation around it.
        if (!std::isfinite(t.jd) || !std::isfinite(t.x) || !std::isfinite(t.y) ||
            !std::isfinite(t.z))
            continue;
        samples.push_back(t);
    }
    return true;
}

vec3d trajectory_position(const trajectory& samples, double jd) {
    if (samples.empty()) return {};
    const std::size_t n = samples.size();
    // With both ends dealt with first, the search below starts with jd strictly between the dates
    // of lo and hi. A single sample is returned here or on the next line for any real date.
    if (jd <= samples[0].jd) return sample_position(samples[0]);
    if (samples[n - 1].jd <= jd) return sample_position(samples[n - 1]);
    std::size_t lo = 0, hi = n - 1;
    // Each pass halves the bracket while keeping jd between lo and hi. With five samples and jd
    // between samples 2 and 3, mid is 2 and lo moves there, then mid is 3 and hi moves there, and
    // the neighbours 2 and 3 remain.
    while (hi - lo > 1) {
        const std::size_t mid = (lo + hi) / 2;
        if (jd == samples[mid].jd) return sample_position(samples[mid]);
        (jd < samples[mid].jd ? hi : lo) = mid;
    }
    const double span = samples[hi].jd - samples[lo].jd;
    // Two samples of one date (or dates out of order) give no interval to divide.
    if (!(span > 0)) return sample_position(samples[lo]);
    // The fraction of the interval already passed: dates 10 and 20 with jd 12.5 give 0.25, so the
    // result is a quarter of q plus three quarters of p.
    const double a = (jd - samples[lo].jd) / span;
    const trajectory_sample& p = samples[lo];
    const trajectory_sample& q = samples[hi];
    return {a * q.x + (1 - a) * p.x, a * q.y + (1 - a) * p.y, a * q.z + (1 - a) * p.z};
}

double trajectory_start(const trajectory& samples) {
    return samples.empty() ? 0 : samples.front().jd;
}

double trajectory_end(const trajectory& samples) {
    return samples.empty() ? 0 : samples.back().jd;
}

spacecraft_name_pair spacecraft_names(int k) {
    return craft[static_cast<std::size_t>(valid_craft(k) ? k : 0)].names;
}

const trajectory& spacecraft_trajectory(int k) {
    return valid_craft(k) ? craft[static_cast<std::size_t>(k)].samples : empty_trajectory;
}

const model_3ds& spacecraft_model(int k) {
    const int m = valid_craft(k) ? craft[static_cast<std::size_t>(k)].model : 0;
    return models[static_cast<std::size_t>(m)];
}

bool spacecraft_has_trajectory(int k) {
    return !spacecraft_trajectory(k).empty();
}

vec3d spacecraft_position(int k) {
    return valid_craft(k) ? positions[static_cast<std::size_t>(k)] : vec3d{};
}

bool trajectory_display(int k) {
    // The index is checked first, so a bad k does not reach the settings array.
    return valid_craft(k) && settings.trajectory_shown[static_cast<std::size_t>(k)].load();
}

void load_spacecraft_from(const directory_spec& directory) {
    for (std::size_t m = 0; m < models.size(); ++m) {
        const std::string path = data_file_path(directory, model_files[m]);
        // A model that can't be found or read is skipped and the loop goes on with the next.
        if (path.empty() || !read_3ds_model(models[m], path)) continue;
        fit_model_3ds(models[m], 1.0f);
    }
    // Cassini turns about its stack, not about its box.
    models[2].offset = {0, 0, 0.5f};
    for (int k = 0; k < spacecraft_count; ++k) {
        const spacecraft_record& c = craft[static_cast<std::size_t>(k)];
        // A fresh list for each craft: if its file is missing, the empty list still replaces the
        // old trajectory and makes the craft's targets unavailable.
        trajectory samples;
        const std::string path = data_file_path(directory, c.trajectory_file);
        if (!path.empty()) read_trajectory(path, samples);
        set_spacecraft_trajectory(k, std::move(samples));
    }
}

void set_spacecraft_trajectory(int k, trajectory samples) {
    if (!valid_craft(k)) return;
    // Must come before the loop, because spacecraft_has_trajectory reads the stored samples back.
    craft[static_cast<std::size_t>(k)].samples = std::move(samples);
    // Only a craft with somewhere to be can be followed.
    for (int id = 0; id < target_count; ++id) {
        const target_record& t = target_table[static_cast<std::size_t>(id)];
        if (t.target_kind == target_spacecraft && t.a == k)
            set_target_available(id, spacecraft_has_trajectory(k));
    }
}

void load_spacecraft() {
    load_spacecraft_from(data_directory(data_dir_spacecraft));
}

void update_spacecraft_positions(double jd) {
    for (int k = 0; k < spacecraft_count; ++k)
        positions[static_cast<std::size_t>(k)] = trajectory_position(spacecraft_trajectory(k), jd);
}

mat3d spacecraft_orientation(const vec3d& p, const vec3d& earth) {
    const vec3d a = normalize_vec3d(subtract_vec3d(p, earth));
    // The product is perpendicular to the pole, so x lies in the ecliptic plane. For a = (1, 0, 0)
    // it is (0, 1, 0), and y below becomes (0, 0, 1), a right-handed set with a as the third axis.
    vec3d x = cross_vec3d({0, 0, 1}, a);
    // Straight above or below the ecliptic from the Earth: the pole gives no direction.
    if (length_vec3d(x) < 1e-9) x = cross_vec3d(a, {0, 1, 0});
    if (length_vec3d(x) < 1e-9) x = {1, 0, 0};
    x = normalize_vec3d(x);
    const vec3d y = normalize_vec3d(cross_vec3d(a, x));
    mat3d m;
    const vec3d columns[3] = {x, y, length_vec3d(a) > 0 ? a : vec3d{0, 0, 1}};
    // The vectors fill columns, not rows, so multiplying the model's z axis by m gives a.
    for (int c = 0; c < 3; ++c) {
        m.m[0][c] = columns[c].x;
        m.m[1][c] = columns[c].y;
        m.m[2][c] = columns[c].z;
    }
    return m;
}

float trajectory_alpha(double e) {
    // Written as a negation so that NaN counts as hidden.
    if (!(e >= 0.015)) return 0;
    if (e >= 0.03) return 1;
    // Halfway, at e = 0.0225, this is 1 - 0.0075 / 0.015 = 0.5.
    return static_cast<float>(1 - (0.03 - e) / 0.015);
}

float spacecraft_label_alpha(bool shown, double e, double q) {
    double alpha = 0;
    // With the trajectory shown the label fades by e, like the line. Without it the label depends
    // on the model's apparent size q alone.
    if (shown) {
        if (!(e >= 0.015)) return 0;
        alpha = fade_past_limit(0.015, 0.03, e);
    } else {
        // Zero exactly at the threshold where the model starts to be drawn, so the name comes in
        // with the model. It reaches 1 at a q of about 0.000304.
        alpha = (q - model_visible_q) / 0.0003035478900983435;
    }
    if (!(alpha > 0)) return 0;
    return static_cast<float>(std::fmin(alpha, 1.0));
}

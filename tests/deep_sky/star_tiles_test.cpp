// The sky tiles and the sky frame's projection through them, against the star-by-star
// projection of the whole table on a synthetic catalogue: at the poles, across longitude 0,
// on the field's edges, in a wide field, from a camera away from the Sun, and as the view
// turns, the labels change and the space view writes the table in between.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "deep_sky/star_brightness.h"
#include "deep_sky/star_catalogue.h"
#include "deep_sky/star_projection.h"
#include "deep_sky/star_tiles.h"
#include "foundation/math3d.h"

namespace {

constexpr double degree = 3.14159265358979323846 / 180.0;
constexpr double radius = 1000;  // the sphere's scale in the modelview
constexpr double k = 1e5;

vec3d cross(const vec3d& a, const vec3d& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

struct sky_view {
    const char* name;
    vec3d forward, up;
    double field_deg;       // horizontal
    double eye_back = 0;    // the eye behind the sphere's centre, in sphere radii
    vec3d camera{0, 0, 0};  // parsecs from the Sun
};

star_projection_params params_of(const sky_view& v) {
    const vec3d z = normalize_vec3d(scale_vec3d(v.forward, -1));
    const vec3d x = normalize_vec3d(cross(v.up, z));
    const vec3d y = cross(z, x);
    const vec3d rows[3] = {x, y, z};
    star_projection_params p;
    for (int r = 0; r < 3; ++r) {
        p.world_to_eye.m[r][0] = rows[r].x * radius;
        p.world_to_eye.m[r][1] = rows[r].y * radius;
        p.world_to_eye.m[r][2] = rows[r].z * radius;
    }
    p.eye_translation = {0, 0, -v.eye_back * radius};
    const float h = static_cast<float>(std::tan(v.field_deg / 2 * degree));
    p.frustum = {-h, -h * 9 / 16, h, h * 9 / 16, 1.0f, 1e7f};
    p.camera = v.camera;
    p.near_z = 30;
    p.mid_z = 25000;
    p.k = k;
    return p;
}

// The world direction of an eye-space sight line (x, y, -1) of the view.
vec3d sight_line(const star_projection_params& p, double x, double y) {
    const mat3d& m = p.world_to_eye;
    const vec3d e{x, y, -1};
    return normalize_vec3d({m.m[0][0] * e.x + m.m[1][0] * e.y + m.m[2][0] * e.z,
                            m.m[0][1] * e.x + m.m[1][1] * e.y + m.m[2][1] * e.z,
                            m.m[0][2] * e.x + m.m[1][2] * e.y + m.m[2][2] * e.z});
}

const sky_view views[] = {
    {"north pole", {0, 0, 1}, {1, 0, 0}, 60},
    {"south pole, narrow", {0, 0.001, -1}, {0, 1, 0}, 6},
    {"across longitude 0", {1, 0, 0.1}, {0, 0, 1}, 60},
    {"across longitude 0, turned", {1, -0.02, -0.3}, {0.2, 0, 1}, 40},
    {"wide, eye behind the centre", {0.3, 1, 0.2}, {0, 0, 1}, 150, 0.8},
    {"camera off the Sun", {-1, 0.5, 0.3}, {0, 0, 1}, 60, 0, {0.4, -0.3, 0.2}},
    {"camera among the near stars", {0.2, -1, 0}, {0, 0, 1}, 60, 0, {1.6, 0, 0}},
};

// Deterministic noise.
struct noise {
    std::uint32_t state = 12345;
    double next() {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / 16777216.0;
    }
};

// Stars spread over the sphere at 2 to 500 pc, seen from the Sun at brightness 0.01 to 100
// (a sprite needs more than 1); then stars on the edges of every view's field, some at the
// Sun or at absurd distances the tiles cannot hold.
std::vector<star_record> synthetic_stars() {
    std::vector<star_record> stars;
    noise n;
    const auto add = [&stars](const vec3d& direction, double distance, double brightness) {
        star_record s;
        s.position = scale_vec3d(normalize_vec3d(direction), distance);
        s.luminosity = static_cast<float>(brightness * distance * distance / k);
        s.hip = static_cast<std::int32_t>(stars.size() + 1);
        s.temperature = 5800;
        stars.push_back(s);
    };
    for (int i = 0; i < 9000; ++i) {
        const double z = 2 * n.next() - 1, a = 2 * 3.14159265358979323846 * n.next();
        const double r = std::sqrt(1 - z * z);
        add({r * std::cos(a), r * std::sin(a), z}, 2 + 498 * n.next(), std::pow(10, 4 * n.next() - 2));
    }
    for (const sky_view& v : views) {
        const star_projection_params p = params_of(v);
        const double h = p.frustum.right, w = p.frustum.top;
        for (int i = 0; i <= 8; ++i) {
            const double s = -1 + i / 4.0;
            for (const vec3d e : {vec3d{h, s * w, 0}, vec3d{-h, s * w, 0}, vec3d{s * h, w, 0},
                                  vec3d{s * h, -w, 0}})
                add(sight_line(p, e.x, e.y), 20 + 10 * i, i % 2 ? 3 : 0.5);
        }
        // From a camera off the Sun: near stars just inside its field, some that only the
        // camera's nearness makes bright enough for a sprite.
        if (length_vec3d(v.camera) == 0) continue;
        for (int i = 0; i <= 8; ++i) {
            const double s = -1 + i / 4.0;
            for (const vec3d e : {vec3d{0.98 * h, s * w, 0}, vec3d{-0.98 * h, s * w, 0},
                                  vec3d{s * h, 0.98 * w, 0}, vec3d{s * h, -0.98 * w, 0}}) {
                const double d = 2.5 + 0.1 * i;
                const vec3d at = add_vec3d(v.camera, scale_vec3d(sight_line(p, e.x, e.y), d));
                const double from_sun = length_vec3d(at);
                add(at, from_sun, 1.2 * d * d / (from_sun * from_sun));
            }
        }
    }
    for (const vec3d& odd : {vec3d{0, 0, 0}, vec3d{1e200, 0, 0}, vec3d{0, NAN, 1}}) {
        star_record s;
        s.position = odd;
        s.luminosity = 1;
        stars.push_back(s);
    }
    return stars;
}

std::vector<vec3d> positions_of(const std::vector<star_record>& stars) {
    std::vector<vec3d> out;
    for (const star_record& s : stars) out.push_back(s.position);
    return out;
}

std::vector<float> luminosities_of(const std::vector<star_record>& stars) {
    std::vector<float> out;
    for (const star_record& s : stars) out.push_back(s.luminosity);
    return out;
}

bool same_bits(const star_record& a, const star_projection& b) {
    return a.point_state == b.state && a.brightness == b.brightness &&
           a.sprite_size == b.sprite_size && a.distance_squared == b.distance_squared &&
           a.direction.x == b.direction.x && a.direction.y == b.direction.y &&
           a.direction.z == b.direction.z;
}

class star_tiles : public testing::Test {
protected:
    void SetUp() override {
        saved = star_table;
        star_table = synthetic_stars();
    }
    void TearDown() override { star_table = saved; }

    // Every star that can show is projected as the whole-table pass would, to the bit; every
    // other one is hidden, or what that pass would make of it; the visible list is exactly the
    // non-hidden stars, in table order.
    void expect_as_the_whole_table(const star_projection_params& p, const std::set<std::size_t>& kept,
                                   bool marks) {
        std::vector<std::uint32_t> shown;
        std::size_t showing = 0;
        for (std::size_t i = 0; i < star_table.size(); ++i) {
            const star_record& s = star_table[i];
            const star_projection whole = project_star_on_sphere(p, s.position, s.luminosity);
            const bool shows = whole.state != point_hidden &&
                               (whole.sprite_size > 1 || kept.count(i) || marks);
            SCOPED_TRACE(testing::Message() << "star " << i << " state " << int(whole.state)
                                            << " b " << whole.brightness);
            if (shows) {
                ++showing;
                EXPECT_TRUE(same_bits(s, whole));
            } else if (s.point_state != point_hidden) {
                EXPECT_TRUE(same_bits(s, whole));
            } else {
                EXPECT_EQ(s.brightness, 0.0f);
                EXPECT_EQ(s.sprite_size, 0.0f);
            }
            if (s.point_state != point_hidden) shown.push_back(static_cast<std::uint32_t>(i));
        }
        EXPECT_GT(showing, 0u);
        const std::vector<std::uint32_t>* listed = sphere_visible_stars();
        ASSERT_NE(listed, nullptr);
        EXPECT_EQ(*listed, shown);
        const std::vector<sphere_star>* data = sphere_visible_star_data();
        ASSERT_NE(data, nullptr);
        ASSERT_EQ(data->size(), shown.size());
        for (std::size_t j = 0; j < shown.size(); ++j) {
            EXPECT_EQ((*data)[j].sprite_size, star_table[shown[j]].sprite_size);
            EXPECT_EQ((*data)[j].point_state, star_table[shown[j]].point_state);
        }
    }

    std::vector<star_record> saved;
};

TEST_F(star_tiles, the_runs_hold_every_star_a_whole_table_pass_finds_bright_enough) {
    const std::vector<star_record> stars = synthetic_stars();
    const star_tile_index index = build_star_tile_index(positions_of(stars), luminosities_of(stars));
    ASSERT_EQ(index.star.size(), stars.size());
    std::vector<star_order_run> runs;
    for (const sky_view& v : views) {
        SCOPED_TRACE(v.name);
        const star_projection_params p = params_of(v);
        select_sphere_runs(index, p, 1.0, {}, runs);
        std::vector<bool> selected(stars.size(), false);
        std::size_t count = 0;
        for (const star_order_run& r : runs)
            for (std::uint32_t j = r.begin; j < r.end; ++j) {
                selected[index.star[j]] = true;
                ++count;
            }
        std::size_t needed = 0;
        for (std::size_t i = 0; i < stars.size(); ++i) {
            const star_projection s = project_star_on_sphere(p, stars[i].position, stars[i].luminosity);
            if (s.state == point_hidden || !(s.sprite_size > 1)) continue;
            ++needed;
            EXPECT_TRUE(selected[i]) << "star " << i << " b " << s.brightness;
        }
        EXPECT_GT(needed, 0u);
        // The point of the tiles: a field of the sky reads a part of the table. The camera
        // among the near stars reads the tiles of near stars whole.
        EXPECT_LT(count, stars.size() / (v.camera.x > 1 ? 1 : 2));
    }
}

TEST_F(star_tiles, the_sky_frame_projects_as_the_whole_table_does_as_the_view_turns) {
    ASSERT_GE(star_table.size(), indexed_star_table_size);
    for (const sky_view& v : views) {
        SCOPED_TRACE(v.name);
        const star_projection_params p = params_of(v);
        project_sphere_stars(p, {});
        expect_as_the_whole_table(p, {}, false);
    }
}

TEST_F(star_tiles, labelled_and_marked_stars_are_placed_however_faint) {
    auto labels = std::make_shared<star_label_set>();
    labels->names.resize(star_table.size());
    labels->designations.resize(star_table.size());
    std::set<std::size_t> kept;
    for (std::size_t i = 0; i < star_table.size(); i += 7) {
        (i % 2 ? labels->names[i] : labels->designations[i]).assign(1, 'x');
        kept.insert(i);
    }
    const star_projection_params p = params_of(views[0]);
    project_sphere_stars(p, {labels, false});
    expect_as_the_whole_table(p, kept, false);
    project_sphere_stars(p, {nullptr, true});
    expect_as_the_whole_table(p, {}, true);
    project_sphere_stars(p, {});
    expect_as_the_whole_table(p, {}, false);
}

TEST_F(star_tiles, a_still_frame_is_kept_and_anything_it_read_changing_redoes_it) {
    const star_projection_params p = params_of(views[2]);
    project_sphere_stars(p, {});
    const std::uint64_t first = star_projection_serial();
    project_sphere_stars(p, {});
    EXPECT_EQ(star_projection_serial(), first);

    star_projection_params brighter = p;
    brighter.k = 2 * k;
    project_sphere_stars(brighter, {});
    EXPECT_NE(star_projection_serial(), first);
    expect_as_the_whole_table(brighter, {}, false);

    // The space view writes every star: the next sky frame, though its view is the same,
    // must not leave the space view's states behind.
    star_projection_params space = params_of(views[0]);
    space.pull_in_radius = 1e6;
    project_star_table_in_space(space);
    EXPECT_EQ(sphere_visible_stars(), nullptr);
    project_sphere_stars(brighter, {});
    expect_as_the_whole_table(brighter, {}, false);

    // A new table (a new read of the catalogue) is indexed anew.
    std::reverse(star_table.begin(), star_table.end());
    star_table.push_back(star_table.front());
    project_sphere_stars(brighter, {});
    expect_as_the_whole_table(brighter, {}, false);
}

TEST_F(star_tiles, a_small_table_is_projected_whole) {
    star_table.resize(100);
    const star_projection_params p = params_of(views[0]);
    project_sphere_stars(p, {});
    EXPECT_EQ(sphere_visible_stars(), nullptr);
    for (const star_record& s : star_table)
        EXPECT_TRUE(same_bits(s, project_star_on_sphere(p, s.position, s.luminosity)));
}

}  // namespace

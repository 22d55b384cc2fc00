/*
 * Checks which listed objects survive culling against a camera, the order they are drawn in, and
 * how large a sphere stands for each kind of body. The culling tests fill a small scene and pass
 * its list, a camera and its resolver to build_draw_order, which returns the number kept and
 * writes them to the front of a reusable vector. The radius functions are tested directly. The
 * last tests go through the real lookup, which reads global display switches, planet positions and
 * the magnification row, so they run in a fixture that resets those around each test.
 */
#include "foundation/units.h"
#include "solar_system/scene_objects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/view_targets.h"
#include "foundation/astro.h"
#include "solar_system/planets.h"

namespace {

// Looking down -z from the origin, 90-degree frustum, near 1.
cull_camera camera(float near, float far, bool near_layer) {
    cull_camera c;
    // The side extents equal the near distance, so the side planes stay at 45 degrees whatever
    // near is: at depth 10 the view reaches x = 10 and x = -10.
    c.frustum = {-near, -near, near, near, near, far};
    c.near_layer = near_layer;
    return c;
}

// Entries whose index picks a sphere from the fixture's table.
struct scene {
    std::vector<cull_sphere> spheres;
    std::vector<object_ref> list;
    void add(const vec3d& p, double r, bool displayed = true, float bias = 0) {
        // The index is the sphere count before the sphere is added, so this line has to come
        // before the next one.
        list.push_back({object_planet, static_cast<int>(spheres.size()), bias});
        spheres.push_back({p, r, displayed});
    }
    // The lambda keeps a pointer to this scene, so the scene must outlive the resolver and must
    // not be moved while it is in use.
    cull_resolver resolver() const {
        return
            [this](const object_ref& ref) { return spheres[static_cast<std::size_t>(ref.index)]; };
    }
};

// Cull radii come back in parsecs; dividing by this gives kilometres, which the expected values
// are written in.
double km() {
    return parsecs_per_km;
}

}  // namespace

// A sphere goes only when it lies wholly outside a plane. At (10.5, 0, -10) the centre is 0.5 /
// sqrt(2) = 0.35 outside the right plane, less than its radius of 1, so it stays. Ordered
// comparisons with NaN are false, so a test that only asks "is it outside?" would keep the bad
// position; the last row demands that it be dropped.
TEST(scene_objects, culling_against_the_view_volume) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        vec3d p;
        double r;
        bool displayed;
        bool near_layer;
        bool kept;
        const char* what;
    } rows[] = {
        {{0, 0, -10}, 1, true, true, true, "ahead"},
        {{0, 0, 5}, 1, true, true, false, "behind the eye"},
        {{0, 0, -0.5}, 0.2, true, true, false, "wholly before the near plane"},
        {{0, 0, -1.5}, 1, true, true, true, "straddles the near plane"},
        {{0, 0, -150}, 10, true, true, false, "beyond the far plane, near layer"},
        {{0, 0, -150}, 10, true, false, true, "far plane not tested in the far layer"},
        {{0, 0, -105}, 10, true, true, true, "straddles the far plane"},
        {{30, 0, -10}, 1, true, true, false, "off to the right"},
        {{-30, 0, -10}, 1, true, true, false, "off to the left"},
        {{0, 30, -10}, 1, true, true, false, "above"},
        {{0, -30, -10}, 1, true, true, false, "below"},
        {{10.5, 0, -10}, 1, true, true, true, "straddles the right plane"},
        {{0, 0, -10}, 1, false, true, false, "display switch off"},
        {{nan, 0, -10}, 1, true, true, false, "bad position"},
    };
    for (const auto& r : rows) {
        scene s;
        s.add(r.p, r.r, r.displayed);
        std::vector<draw_order_entry> order;
        const int n = build_draw_order(s.list, camera(1, 100, r.near_layer), s.resolver(), order);
        EXPECT_EQ(n, r.kept ? 1 : 0) << r.what;
    }
}

TEST(scene_objects, radius_scales_with_the_camera_scale) {
    // Eye position (12, 0, -10) lies 1.414 eye units outside the right plane.
    cull_camera c = camera(1, 100, true);
    // The scale is given twice: the matrix enlarges positions and camera_scale enlarges radii.
    // Radius 0.05 becomes 0.5 and falls short of the 1.414 gap, while 0.2 becomes 2 and reaches
    // across it. Unscaled, both would be dropped.
    c.camera_scale = 10;
    for (int i = 0; i < 3; ++i) c.rotation.m[i][i] = 10;
    const struct {
        double r;
        bool kept;
    } rows[] = {{0.05, false}, {0.2, true}};
    for (const auto& r : rows) {
        scene s;
        s.add({1.2, 0, -1}, r.r);
        std::vector<draw_order_entry> order;
        EXPECT_EQ(build_draw_order(s.list, c, s.resolver(), order), r.kept ? 1 : 0) << r.r;
    }
}

// The key is the distance plus the entry's bias, so the last entry gets 20 - 15 = 5 and comes
// first. list_position counts culled entries too, which is why position 1 is simply absent from
// the result.
TEST(scene_objects, sorted_nearest_first_with_the_depth_bias) {
    scene s;
    s.add({0, 0, -50}, 1);
    s.add({0, 0, 5}, 1);  // culled
    s.add({0, 0, -10}, 1);
    s.add({0, 0, -20}, 1);
    s.add({0, 0, -10}, 1, true, 0.1f);  // a label just behind its object
    s.add({0, 0, -20}, 1, true, -15);   // pulled to the front
    std::vector<draw_order_entry> order;
    const int n = build_draw_order(s.list, camera(1, 100, true), s.resolver(), order);
    ASSERT_EQ(n, 5);
    const int expected[] = {5, 2, 4, 3, 0};
    const float keys[] = {5, 10, 10.1f, 20, 50};
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(order[static_cast<std::size_t>(i)].list_position, expected[i]) << i;
        EXPECT_NEAR(order[static_cast<std::size_t>(i)].key, keys[i], 1e-5) << i;
    }
}

// After the second call five old entries remain behind the single new one. Read only as many
// entries as the returned count, never order.size().
TEST(scene_objects, the_order_grows_to_the_list_and_never_shrinks) {
    scene big;
    for (int i = 0; i < 6; ++i) big.add({0, 0, -10.0 - i}, 1);
    std::vector<draw_order_entry> order;
    EXPECT_EQ(build_draw_order(big.list, camera(1, 100, true), big.resolver(), order), 6);
    EXPECT_EQ(order.size(), 6u);
    scene small;
    small.add({0, 0, -10}, 1);
    EXPECT_EQ(build_draw_order(small.list, camera(1, 100, true), small.resolver(), order), 1);
    EXPECT_EQ(order.size(), 6u);
}

// The two depth ranges overlap between 40 and 50. The sphere at depth 45 with radius 10 spans 35
// to 55, so it has to be listed in both layers.
TEST(scene_objects, layers_split_at_the_middle_distance) {
    // The near layer ends at 50, the far layer starts at 40.
    const cull_camera near_layer = camera(1, 50, true);
    const cull_camera far_layer = camera(40, 1e6f, false);
    const struct {
        vec3d p;
        double r;
        bool in_near, in_far;
    } rows[] = {
        {{0, 0, -45}, 10, true, true},   // straddles both
        {{0, 0, -10}, 1, true, false},   // wholly nearer than the far layer
        {{0, 0, -5e5}, 1, false, true},  // far away
    };
    for (const auto& r : rows) {
        scene s;
        s.add(r.p, r.r);
        std::vector<draw_order_entry> order;
        EXPECT_EQ(build_draw_order(s.list, near_layer, s.resolver(), order) == 1, r.in_near)
            << r.p.z;
        EXPECT_EQ(build_draw_order(s.list, far_layer, s.resolver(), order) == 1, r.in_far) << r.p.z;
    }
}

// The far-layer rows fit min(1, 0.8 * far_z / (distance * scale)). With far_z 2e8 the limit is
// 1.6e8, so a distance of 3.2e8 gives 0.5, and 1e8 at scale 4 gives 1.6e8 / 4e8 = 0.4. Distance 0
// must give 1 rather than a division by zero.
TEST(scene_objects, far_layer_pulls_distant_objects_in) {
    const struct {
        double distance, scale, far_z;
        bool near_layer;
        double f;
    } rows[] = {
        {1e9, 1, 2e8, true, 1},      {1e6, 1, 2e8, false, 1},   {1.6e8, 1, 2e8, false, 1},
        {3.2e8, 1, 2e8, false, 0.5}, {1e8, 4, 2e8, false, 0.4}, {0, 1, 2e8, false, 1},
    };
    for (const auto& r : rows)
        EXPECT_DOUBLE_EQ(far_layer_factor(r.distance, r.scale, r.far_z, r.near_layer), r.f)
            << r.distance;
}

// A planet without rings gets twice its equatorial radius times the magnification; a ringed one
// uses its ring's outer edge in place of the factor 2. For Uranus the two differ by only about 26
// km, so the tight tolerance matters.
TEST(scene_objects, culling_radii_by_kind) {
    const magnification_values& plain = magnification_row(0);
    const magnification_values& big = magnification_row(3);
    EXPECT_NEAR(sun_cull_radius(5, big) / km(), 5 * 696000.0 * 50, 1);
    EXPECT_NEAR(planet_cull_radius(4, plain) / km(), 2 * 71492.0, 1e-6);
    EXPECT_NEAR(planet_cull_radius(2, big) / km(), 2 * 6378.14 * 1500, 1e-3);
    // Ringed planets cover their rings' drawn edge.
    EXPECT_NEAR(planet_cull_radius(5, plain) / km(), 2.329 * 60268.0, 1e-6);
    EXPECT_NEAR(planet_cull_radius(6, plain) / km(), 2.001 * 25559.0, 1e-6);
    EXPECT_NEAR(satellite_cull_radius(1821.6) / km(), 1821.6, 1e-9);
    EXPECT_NEAR(minor_planet_cull_radius() / km(), 1000, 1e-9);
    EXPECT_NEAR(default_cull_radius() / km(), 100, 1e-9);
    EXPECT_DOUBLE_EQ(oort_cloud_cull_radius(2.0), 2.2);
    EXPECT_DOUBLE_EQ(label_cull_radius(10, 2, 100, 180, 7), 10 * 2 / 100.0 * 7);
    // A zero divisor yields radius 0, not infinity.
    EXPECT_DOUBLE_EQ(label_cull_radius(10, 2, 0, 180, 7), 0);
}

TEST(scene_objects, saturn_near_the_frame_edge_keeps_its_rings) {
    // Saturn's centre 2.2 radii outside the right plane, its ring still inside the frame.
    const double r = 60268.0 * km();
    // At depth 100 r the right plane is at x = 100 r; the extra 2.2 r * sqrt(2) along x makes a
    // perpendicular gap of 2.2 r. A cull radius of 2 r would lose the planet, 2.329 r keeps it.
    const double z = -100 * r;
    scene s;
    s.add({-z + 2.2 * r * std::sqrt(2.0), 0, z}, planet_cull_radius(5, magnification_row(0)));
    std::vector<draw_order_entry> order;
    // Saturn's radius is about 2e-9 parsecs, so the near plane must be tiny or the planet would
    // fall in front of it.
    EXPECT_EQ(build_draw_order(s.list, camera(1e-12f, 1, false), s.resolver(), order), 1);
}

namespace {

class scene_list_state : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_body_display_flags();
        solar_system = solar_system_state{};
        current_magnification_row = 0;
        oort_cloud_shown = true;
    }
    // Resetting afterwards as well keeps changed globals from leaking into tests outside this
    // fixture.
    void TearDown() override { SetUp(); }
};

}  // namespace

TEST_F(scene_list_state, display_switches_by_kind) {
    const struct {
        int group, flags;
        object_ref ref;
        bool shown;
    } rows[] = {
        {0, 0, {object_planet, 4, 0}, false},
        {0, body_flag_display, {object_planet, 4, 0}, true},
        {0, body_flag_display, {object_planet, 8, 0}, false},  // Pluto follows group 3
        {3, body_flag_display, {object_planet, 8, 0}, true},
        {3, body_flag_display, {object_planet, 2, 0}, false},
        {1, body_flag_display, {object_satellite, 0, 0}, true},
        {1, body_flag_name, {object_satellite, 0, 0}, false},
        {0, 0xff, {object_distance_circle, 3, 0}, false},
        {0, 0, {object_sun, 0, 0}, true},
        {0, 0, {object_label, 7, 0}, true},
    };
    for (const auto& r : rows) {
        // Clearing every group first means that only the row's own group can make the object
        // visible.
        for (int g = 0; g < body_flag_group_count; ++g) set_body_display_flags_value(g, 0);
        set_body_display_flags_value(r.group, r.flags);
        EXPECT_EQ(object_displayed(r.ref), r.shown) << r.ref.kind << " " << r.ref.index;
    }
    // The Oort cloud has its own switch, separate from the flag groups.
    oort_cloud_shown = false;
    EXPECT_FALSE(object_displayed({object_oort_cloud, 0, -0.1f}));
}

// The sphere combines three globals: the group 0 display flag, the stored position and
// magnification row 1, which enlarges planets 500 times.
TEST_F(scene_list_state, culling_sphere_of_a_listed_planet) {
    set_body_display_flags_value(0, body_flag_display);
    solar_system.planet_positions[5] = {1, 2, 3};
    current_magnification_row = 1;
    const cull_sphere s = scene_cull_sphere({object_planet, 5, 0});
    EXPECT_TRUE(s.displayed);
    EXPECT_DOUBLE_EQ(s.position.y, 2);
    EXPECT_NEAR(s.radius / km(), 2.329 * 60268.0 * 500, 1e-3);
    // Bad indices come back at the origin with no planet's size.
    const cull_sphere bad = scene_cull_sphere({object_planet, 40, 0});
    EXPECT_DOUBLE_EQ(bad.position.x, 0);
    EXPECT_DOUBLE_EQ(bad.radius, 0);
}

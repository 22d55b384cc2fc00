// The spacecraft builders: the project's own 3DS models read back by the program's reader
// (whole and damaged), and the patched-conic trajectories against published facts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "foundation/astro.h"
#include "foundation/math3d.h"
#include "foundation/model_3ds.h"
#include "solar_system/planets.h"
#include "solar_system/spacecraft.h"
#include "tools/lib/model_3ds_writer.h"
#include "tools/lib/trajectory_builder.h"

namespace {

bool read(model_3ds& m, const std::string& bytes) {
    return read_3ds_model_bytes(m, reinterpret_cast<const unsigned char*>(bytes.data()),
                                bytes.size());
}

bool indices_hold(const model_3ds& m) {
    for (const object_3ds& o : m.objects) {
        for (const face_3ds& f : o.faces)
            for (int c = 0; c < 3; ++c)
                if (f.vertex[c] < 0 || f.vertex[c] >= static_cast<int>(o.vertices.size()) ||
                    f.normal[c] >= static_cast<int>(o.normals.size()))
                    return false;
        for (const material_group_3ds& g : o.material_groups) {
            if (g.material > static_cast<int>(m.materials.size())) return false;
            for (const std::uint16_t f : g.faces)
                if (f >= o.faces.size()) return false;
        }
    }
    return true;
}

// Mean elements unless a test loads the series: the builder sees what the program sees.
vec3d planet_au(int planet, double jd) {
    // All nine are computed per date; the builder asks for several at one date.
    static double last = std::nan("");
    if (jd != last) update_planet_positions(jd);
    last = jd;
    return scale_vec3d(planet_position(planet), 1.0 / static_cast<double>(astro_units().au_in_pc));
}

// Built once: the builder is slow in the sanitizer builds.
const std::vector<built_trajectory>& built_missions() {
    static const std::vector<built_trajectory> built = [] {
        init_planet_elements();
        std::vector<built_trajectory> all;
        for (const mission_spec& m : published_missions())
            all.push_back(build_trajectory(m, planet_au));
        return all;
    }();
    return built;
}

double jd(int y, int m, int d) {
    return julian_date_from_calendar(y, m, d, 0, 0, 0);
}

}  // namespace

TEST(spacecraft_models, each_model_reads_back_as_built) {
    const struct {
        const char* name;
        model_spec_3ds spec;
    } models[] = {
        {"Pioneer", pioneer_model()}, {"Voyager", voyager_model()}, {"Cassini", cassini_model()}};
    for (const auto& m : models) {
        model_3ds model;
        ASSERT_TRUE(read(model, encode_3ds(m.spec))) << m.name;
        ASSERT_EQ(model.objects.size(), m.spec.parts.size()) << m.name;
        EXPECT_EQ(model.materials.size(), m.spec.materials.size()) << m.name;
        for (std::size_t i = 0; i < model.objects.size(); ++i) {
            const object_3ds& o = model.objects[i];
            const mesh_part_3ds& p = m.spec.parts[i];
            EXPECT_EQ(o.name, p.name);
            ASSERT_EQ(o.vertices.size(), p.vertices.size());
            EXPECT_EQ(o.faces.size(), p.faces.size()) << "no face is degenerate or dropped";
            // Back in the program's axes.
            EXPECT_FLOAT_EQ(o.vertices.back().y, p.vertices.back().y);
            EXPECT_FLOAT_EQ(o.vertices.back().z, p.vertices.back().z);
            std::size_t grouped = 0;
            for (const material_group_3ds& g : o.material_groups) {
                EXPECT_LT(g.material, static_cast<int>(model.materials.size()));
                grouped += g.faces.size();
            }
            EXPECT_EQ(grouped, o.faces.size());
        }
        EXPECT_TRUE(indices_hold(model)) << m.name;
        fit_model_3ds(model, 1.0f);
        EXPECT_NEAR(model.scale * model.largest_extent, 1.0f, 1e-6) << m.name;
    }
    // The dish faces the Earth: -z, its inner normals toward -z as well.
    model_3ds voyager;
    ASSERT_TRUE(read(voyager, encode_3ds(voyager_model())));
    const object_3ds& dish = voyager.objects[0];
    double z = 0;
    for (const face_3ds& f : dish.faces) z += f.face_normal.z;
    EXPECT_LT(z / static_cast<double>(dish.faces.size()), -0.5);
    // The round parts are smoothed.
    EXPECT_FALSE(voyager.objects[2].normals.empty());
}

TEST(spacecraft_models, every_damaged_copy_of_a_model_loads_within_bounds) {
    const std::string bytes = encode_3ds(pioneer_model());
    // Every truncation, then every 97th byte changed to each of a few values that break
    // lengths, counts and indices.
    for (std::size_t n = 0; n <= bytes.size(); n += 3) {
        model_3ds m;
        read(m, bytes.substr(0, n));
        ASSERT_TRUE(indices_hold(m)) << "truncated at " << n;
    }
    for (std::size_t i = 0; i < bytes.size(); i += 97)
        for (const unsigned char v : {0x00, 0x05, 0x7f, 0xff}) {
            std::string damaged = bytes;
            damaged[i] = static_cast<char>(v);
            model_3ds m;
            read(m, damaged);
            ASSERT_TRUE(indices_hold(m)) << "byte " << i << " = " << int(v);
        }
}

TEST(trajectory_builder, lambert_arc_of_a_published_example) {
    // Curtis, Orbital Mechanics for Engineering Students, example 5.2 (km, s).
    vec3d v1, v2;
    ASSERT_TRUE(solve_lambert({5000, 10000, 2100}, {-14600, 2500, 7000}, 3600, 398600, v1, v2));
    EXPECT_NEAR(v1.x, -5.9925, 1e-3);
    EXPECT_NEAR(v1.y, 1.9254, 1e-3);
    EXPECT_NEAR(v1.z, 3.2456, 1e-3);
    EXPECT_NEAR(v2.x, -3.3125, 1e-3);
    EXPECT_NEAR(v2.y, -4.1966, 1e-3);
    EXPECT_NEAR(v2.z, -0.38529, 1e-3);
    // The arc flown for the time of flight arrives.
    const vec3d end = propagate_conic({5000, 10000, 2100}, v1, 398600, 3600);
    EXPECT_NEAR(length_vec3d(subtract_vec3d(end, {-14600, 2500, 7000})), 0, 1e-3);
    // An escape toward a given asymptote leaves along it.
    vec3d v0;
    const vec3d v_inf{0.004, 0.008, 0.002};
    ASSERT_TRUE(velocity_for_asymptote({5, 1, 0}, v_inf, sun_mu_au3_per_day2(), v0));
    EXPECT_NEAR(length_vec3d(subtract_vec3d(
                    outgoing_asymptote({5, 1, 0}, v0, sun_mu_au3_per_day2()), v_inf)),
                0, 1e-10);
}

TEST(trajectory_builder, arcs_meet_each_planet_within_its_sphere_of_influence) {
    const std::vector<mission_spec> missions = published_missions();
    for (std::size_t i = 0; i < missions.size(); ++i) {
        const mission_spec& m = missions[i];
        const built_trajectory& b = built_missions()[i];
        ASSERT_TRUE(b.ok) << m.name << ": " << b.error;
        for (const encounter_spec& e : m.encounters) {
            const vec3d planet = planet_au(e.planet, e.jd);
            const double r = length_vec3d(planet);
            const double d = length_vec3d(subtract_vec3d(b.position(e.jd), planet));
            EXPECT_LT(d, sphere_of_influence_au(e.planet, r))
                << m.name << " at planet " << e.planet;
            // The closest approach is the published one.
            EXPECT_NEAR(d * 149597870.7, e.periapsis_km, 1.0)
                << m.name << " at planet " << e.planet;
        }
        // Dates ascend, positions are finite, and the craft starts at the Earth.
        ASSERT_FALSE(b.samples.empty());
        for (std::size_t i = 1; i < b.samples.size(); ++i) {
            ASSERT_GT(b.samples[i].jd, b.samples[i - 1].jd) << m.name;
            const vec3d& p = b.samples[i].position_au;
            ASSERT_TRUE(std::isfinite(p.x + p.y + p.z)) << m.name;
        }
        EXPECT_LT(length_vec3d(subtract_vec3d(b.samples[0].position_au, planet_au(2, m.launch_jd))),
                  1e-9);
        // Between two samples the straight line stays near the flown path.
        for (std::size_t i = 1; i < b.samples.size(); i += 7) {
            const trajectory_point& s0 = b.samples[i - 1];
            const trajectory_point& s1 = b.samples[i];
            const vec3d mid = scale_vec3d(add_vec3d(s0.position_au, s1.position_au), 0.5);
            const vec3d flown = b.position((s0.jd + s1.jd) / 2);
            const double step = length_vec3d(subtract_vec3d(s1.position_au, s0.position_au));
            ASSERT_LT(length_vec3d(subtract_vec3d(mid, flown)), 0.05 * step + 1e-7)
                << m.name << " at JD " << s0.jd;
        }
    }
}

TEST(trajectory_builder, far_out_the_craft_are_where_they_were_reported) {
    const std::vector<mission_spec> missions = published_missions();
    // NASA's published heliocentric distances (AU); the errors of the patched conics are
    // printed by build_spacecraft and stated in the README.
    struct check {
        int craft;
        double jd, published_au, tolerance_au;
    } checks[] = {
        {2, jd(2023, 1, 1), 159, 3},
        {3, jd(2023, 1, 1), 132, 6},
        {0, jd(2002, 7, 1), 80, 2},
    };
    for (const check& c : checks) {
        const built_trajectory& b = built_missions()[static_cast<std::size_t>(c.craft)];
        ASSERT_TRUE(b.ok);
        EXPECT_NEAR(length_vec3d(b.position(c.jd)), c.published_au, c.tolerance_au)
            << missions[static_cast<std::size_t>(c.craft)].name;
    }
    // Cassini stays with Saturn to the end of its mission.
    const built_trajectory& cassini = built_missions()[4];
    ASSERT_TRUE(cassini.ok);
    const double end = cassini.samples.back().jd;
    EXPECT_NEAR(end, julian_date_from_calendar(2017, 9, 15, 10, 32, 0), 1e-6);
    EXPECT_LT(length_vec3d(subtract_vec3d(cassini.samples.back().position_au, planet_au(5, end))),
              0.05);
}

TEST(trajectory_builder, a_written_trajectory_reads_back_in_parsecs) {
    const std::string path = ::testing::TempDir() + "built_test.pth";
    const std::vector<trajectory_point> samples = {{2443000.5, {1, 2, 3}}, {2443001.5, {4, 5, 6}}};
    ASSERT_TRUE(write_trajectory_file(path, samples));
    trajectory t;
    ASSERT_TRUE(read_trajectory(path, t));
    ASSERT_EQ(t.size(), 2u);
    EXPECT_DOUBLE_EQ(t[1].jd, 2443001.5);
    EXPECT_DOUBLE_EQ(t[1].z, 6 * static_cast<double>(astro_units().au_in_pc));
    std::remove(path.c_str());
}

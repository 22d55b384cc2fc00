// The project's own simple models of the five craft, in metres, drawn from published
// descriptions and photographs (NASA fact sheets): the sizes of the main parts are about right,
// the details are left out. The dish faces -z; the program turns -z toward the Earth.
#include "tools/lib/model_3ds_writer.h"

#include <cmath>
#include <numbers>

namespace {

enum : int { white = 0, gold = 1, metal = 2, dark = 3, grey = 4 };

std::vector<material_spec_3ds> craft_materials() {
    std::vector<material_spec_3ds> m(5);
    m[white] = {"White paint", {0.3f, 0.3f, 0.3f}, {0.92f, 0.92f, 0.88f}, {1, 1, 1}, 10, 20, true};
    m[gold] = {"Gold foil", {0.3f, 0.22f, 0.08f}, {0.85f, 0.63f, 0.22f}, {1, 0.9f, 0.6f}, 60, 50,
               false};
    m[metal] = {"Boom metal", {0.25f, 0.25f, 0.25f}, {0.62f, 0.62f, 0.64f}, {1, 1, 1}, 30, 40,
                false};
    m[dark] = {"RTG fins", {0.1f, 0.1f, 0.1f}, {0.28f, 0.27f, 0.26f}, {0.5f, 0.5f, 0.5f}, 10, 10,
               false};
    m[grey] = {"Bus blanket", {0.2f, 0.2f, 0.2f}, {0.48f, 0.48f, 0.5f}, {0.8f, 0.8f, 0.8f}, 15, 20,
               false};
    return m;
}

vec3d radial(double angle_deg, double r, double z) {
    const double a = angle_deg * std::numbers::pi / 180;
    return {r * std::cos(a), r * std::sin(a), z};
}

mesh_part_3ds part(const char* name) {
    mesh_part_3ds p;
    p.name = name;
    return p;
}

}  // namespace

model_spec_3ds pioneer_model() {
    model_spec_3ds m;
    m.materials = craft_materials();
    // 2.74 m dish with its feed, the hexagonal equipment compartment behind it.
    mesh_part_3ds dish = part("High gain antenna");
    add_dish(dish, white, {0, 0, 0.3}, {0, 0, -1}, 1.37, 0.46, 4, 24);
    add_rod(dish, metal, {0, 0, 0.3}, {0, 0, -0.75}, 0.04);
    add_cone(dish, white, {0, 0, -0.75}, {0, 0, -1}, 0.12, 0.05, 0.2, 8);
    mesh_part_3ds bus = part("Equipment compartment");
    add_prism(bus, gold, {0, 0, 0.3}, {0, 0, 1}, 0.71, 0.36, 6, false);
    // Two booms of two SNAP-19 generators each, 120 degrees apart, and the 6.6 m magnetometer
    // boom on the third side.
    mesh_part_3ds rtg = part("RTG");
    mesh_part_3ds booms = part("Booms");
    for (const double angle : {90.0, 210.0}) {
        add_rod(booms, metal, radial(angle, 0.6, 0.48), radial(angle, 2.4, 0.48), 0.03);
        for (const double r : {2.0, 2.7})
            add_prism(rtg, dark, radial(angle, r - 0.3, 0.48), radial(angle, 1, 0), 0.19, 0.6, 12,
                      true);
    }
    add_rod(booms, metal, radial(330, 0.6, 0.48), radial(330, 6.6, 0.48), 0.02);
    add_box(booms, metal, radial(330, 6.6, 0.48), {0.08, 0.08, 0.08});
    m.parts = {dish, bus, rtg, booms};
    return m;
}

model_spec_3ds voyager_model() {
    model_spec_3ds m;
    m.materials = craft_materials();
    // 3.66 m dish over the ten-sided bus.
    mesh_part_3ds dish = part("High gain antenna");
    add_dish(dish, white, {0, 0, 0}, {0, 0, -1}, 1.83, 0.5, 5, 28);
    add_cone(dish, white, {0, 0, -0.2}, {0, 0, -1}, 0.25, 0.08, 1.2, 10);
    mesh_part_3ds bus = part("Bus");
    add_prism(bus, grey, {0, 0, 0.05}, {0, 0, 1}, 0.95, 0.47, 10, false);
    add_cone(bus, gold, {0, 0, 0.52}, {0, 0, 1}, 0.45, 0.3, 0.5, 16);
    // Three generators on their boom, the science boom with the scan platform opposite, and
    // the magnetometer boom (13 m in flight; shortened here so the craft keeps its size).
    mesh_part_3ds rtg = part("RTG");
    for (int i = 0; i < 3; ++i)
        add_prism(rtg, dark, {-1.6 - 0.55 * i, 0, 0.3}, {-1, 0, 0}, 0.2, 0.5, 12, true);
    mesh_part_3ds booms = part("Booms");
    add_rod(booms, metal, {-0.9, 0, 0.3}, {-3.3, 0, 0.3}, 0.04);
    add_rod(booms, metal, {0.9, 0, 0.3}, {2.6, 0, 0.3}, 0.05);
    add_rod(booms, metal, {0.3, 0.85, 0.3}, {1.8, 6.0, 0.3}, 0.02);
    add_rod(booms, metal, {0.5, -0.6, 0.45}, {3.5, -4.0, 0.45}, 0.01);
    mesh_part_3ds instruments = part("Scan platform");
    add_box(instruments, grey, {2.8, 0, 0.3}, {0.3, 0.25, 0.35});
    add_prism(instruments, metal, {2.8, 0, -0.05}, {0, 0, -1}, 0.12, 0.5, 10, true);
    m.parts = {dish, bus, rtg, booms, instruments};
    return m;
}

model_spec_3ds cassini_model() {
    model_spec_3ds m;
    m.materials = craft_materials();
    // The 4 m dish on top of the 6.8 m stack: electronics ring, propulsion module in gold
    // foil, the lower equipment module and the two main engines.
    mesh_part_3ds dish = part("High gain antenna");
    add_dish(dish, white, {0, 0, -3.0}, {0, 0, -1}, 2.0, 0.6, 5, 32);
    mesh_part_3ds stack = part("Stack");
    add_prism(stack, grey, {0, 0, -3.0}, {0, 0, 1}, 0.8, 0.6, 12, false);
    add_prism(stack, gold, {0, 0, -2.4}, {0, 0, 1}, 0.68, 3.9, 24, true);
    add_prism(stack, grey, {0, 0, 1.5}, {0, 0, 1}, 0.75, 0.5, 12, false);
    for (const double x : {-0.35, 0.35})
        add_cone(stack, metal, {x, 0, 2.0}, {0, 0, 1}, 0.12, 0.3, 0.8, 12);
    // Three generators around the lower end, the magnetometer boom (11 m in flight, shortened)
    // and the Huygens probe on its side.
    mesh_part_3ds rtg = part("RTG");
    for (const double angle : {30.0, 150.0, 270.0})
        add_prism(rtg, dark, radial(angle, 1.15, 0.9), {0, 0, 1}, 0.22, 1.1, 12, true);
    mesh_part_3ds booms = part("Booms");
    add_rod(booms, metal, {0.8, 0, -2.7}, {5.5, 0, -2.7}, 0.03);
    for (const double angle : {30.0, 150.0, 270.0})
        add_rod(booms, metal, radial(angle, 0.6, 1.45), radial(angle, 0.95, 1.45), 0.05);
    mesh_part_3ds huygens = part("Huygens probe");
    add_cone(huygens, gold, {0, -0.75, -0.9}, {0, -1, 0}, 1.35, 0.45, 0.55, 32);
    add_prism(huygens, white, {0, -0.7, -0.9}, {0, 1, 0}, 1.3, 0.1, 32, true);
    m.parts = {dish, stack, rtg, booms, huygens};
    return m;
}

#pragma once
// The numbering of the solar system's bodies, shared by the target table, the settings and the
// drawers: planets 0 Mercury .. 8 Pluto, satellites 0 the Moon .. 44 Charon.
constexpr int planet_count = 9;
constexpr int satellite_count = 45;

enum planet_number : int {
    planet_mercury = 0,
    planet_venus = 1,
    planet_earth = 2,
    planet_mars = 3,
    planet_jupiter = 4,
    planet_saturn = 5,
    planet_uranus = 6,
    planet_neptune = 7,
    planet_pluto = 8,
};

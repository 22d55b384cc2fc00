#pragma once
// Layouts of the three size-comparison charts, without GL: the planets side by side to the scale
// of Saturn, eight large trans-Neptunian objects in two rows of four to the scale of Pluto, and
// five stars in the colours of their temperatures.
#include <array>

#include "foundation/math_types.h"

inline constexpr int chart_planet_count = 9;
inline constexpr double planet_chart_reference_km = 60268;  // Saturn's equatorial radius
inline constexpr double tno_chart_reference_km = 1153;      // Pluto's

struct bilingual_name {
    const char* english;
    const char* japanese;
};

struct planet_chart_layout {
    std::array<double, chart_planet_count> radius{};  // drawn radius, chart units
    std::array<double, chart_planet_count> width{};   // room taken in the row
    std::array<double, chart_planet_count> centre{};  // x of each globe, the row centred on 0
    double total_width = 0;
};
planet_chart_layout make_planet_chart_layout();

inline constexpr int tno_chart_places = 8;
inline constexpr int tno_chart_pluto_place = 1;
struct tno_chart_entry {
    int number;
    bilingual_name name;
};
extern const std::array<tno_chart_entry, tno_chart_places> tno_chart_entries;

// Radii in km of a place: Pluto's own, else the large body of that number, taken from the
// catalogue row when the catalogue has it and from the shape table when it does not (so a body
// left out of the data is still drawn to scale); zeros for a number in neither.
void tno_chart_radii(int place, double& a, double& b, double& c);
// The extra row gap: 1 - (the radius of 2005 FY9) / Pluto's radius.
double tno_chart_gap();
// Centre of a place: row of four from x = -3 in steps of 2; the second row 2 + gap lower.
vec3d tno_chart_place_centre(int place, double gap);

inline constexpr int star_chart_count = 5;
struct star_chart_entry {
    int temperature_k;
    bilingual_name name;
};
extern const std::array<star_chart_entry, star_chart_count> star_chart_entries;
// The black body of the temperature in linear sRGB, its largest channel 1.
vec3f star_chart_colour(double temperature_k);

// Titles by chart: 0 planets, 1 trans-Neptunian objects, 2 stars.
bilingual_name chart_title(int chart);

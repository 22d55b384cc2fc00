/*
 * Works out where and how large the bodies of the size charts are drawn, and holds their names and
 * titles, without any drawing. Planets get a row of slots packed by width, while the
 * trans-Neptunian bodies sit on a fixed grid whose row gap is derived from a radius. Planet radii
 * come out in chart units, the others in km for the caller to scale.
 */
#include "presentation/size_chart_layout.h"

#include <algorithm>

#include "foundation/colour.h"
#include "solar_system/body_shapes.h"
#include "solar_system/minor_planets.h"

// The index is the place on the chart: tno_chart_pluto_place and the 4 in tno_chart_gap point into
// this order.
const std::array<tno_chart_entry, tno_chart_places> tno_chart_entries = {{
    {136199, {"Eris", "エリス"}},
    {134340, {"Pluto", "{冥王星|めいおうせい}"}},
    {136108, {"2003 EL61", "2003 EL61"}},
    {90377, {"Sedna", "セドナ"}},
    {136472, {"2005 FY9", "2005 FY9"}},
    {90482, {"Orcus", "オルクス"}},
    {50000, {"Quaoar", "クワオアー"}},
    {20000, {"Varuna", "ヴァルナ"}},
}};

const std::array<star_chart_entry, star_chart_count> star_chart_entries = {{
    {45000, {"ζ Orionis", "オリオン{座|ざ}{ ζ |ぜーた}{星|せい}"}},
    {29000, {"Spica", "スピカ"}},
    {9600, {"Vega", "ベガ"}},
    {5800, {"Sun", "{太陽|たいよう}"}},
    {3800, {"Betelgeuse", "ベテルギウス"}},
}};

planet_chart_layout make_planet_chart_layout() {
    planet_chart_layout l;
    for (int i = 0; i < chart_planet_count; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        l.radius[k] = planet_equatorial_radius(i) / planet_chart_reference_km;
        double extent = 2 * l.radius[k];
        if (planet_has_rings(i)) {
            double inner = 0, outer = 0;
            planet_ring_radii(i, inner, outer);
            // The outer ring radius counts in globe radii: a globe of 1 with outer 2 takes a width
            // of 4.
            extent *= outer;
        }
        // Small planets keep room for their names.
        l.width[k] = std::max(extent, i <= 3 ? 1.1 : 1.5);
        l.total_width += l.width[k];
    }
    // Needs the finished total. For a total of 12 and a first width of 1.1 it gives -5.45, so the
    // row runs from -6 to 6.
    double x = l.width[0] / 2 - l.total_width / 2;
    for (int i = 0; i < chart_planet_count; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        l.centre[k] = x;
        if (i + 1 < chart_planet_count) x += (l.width[k] + l.width[k + 1]) / 2;
    }
    return l;
}

namespace {

const large_body_shape* shape_of_number(int number) {
    for (const large_body_shape& s : large_body_shapes)
        if (s.number == number) return &s;
    return nullptr;
}

}  // namespace

void tno_chart_radii(int place, double& a, double& b, double& c) {
    a = b = c = 0;
    if (place < 0 || place >= tno_chart_places) return;
    if (place == tno_chart_pluto_place) {
        a = b = c = tno_chart_reference_km;
        return;
    }
    const int number = tno_chart_entries[static_cast<std::size_t>(place)].number;
    const int row = find_minor_planet(number);
    if (row >= 0) large_body_radii(row, a, b, c);
    // Still zero without a usable catalogue row; the shape table comes next.
    if (a > 0) return;
    if (const large_body_shape* s = shape_of_number(number)) {
        a = s->radius_x_km;
        b = s->radius_y_km;
        c = s->radius_z_km;
    }
}

double tno_chart_gap() {
    double a = 0, b = 0, c = 0;
    tno_chart_radii(4, a, b, c);  // 2005 FY9
    return 1 - a / tno_chart_reference_km;
}

vec3d tno_chart_place_centre(int place, double gap) {
    // Place 6 with a gap of 0.35 is row 1, column 2: x = 1, y = 1 - 2.35 = -1.35.
    const int row = place / 4, column = place % 4;
    return {-3.0 + 2.0 * column, 1.0 - row * (2 + gap), 0};
}

vec3f star_chart_colour(double temperature_k) {
    return normalize_to_max_component(blackbody_colour(static_cast<float>(temperature_k)));
}

bilingual_name chart_title(int chart) {
    switch (chart) {
        case 0:
            return {"Planets of Solar System", "{太陽系|たいようけい}の{惑星|わくせい}"};
        case 1:
            return {"Large Trans-Neptunian Objects",
                    "{太陽系|たいようけい}{外縁|がいえん}{天体|てんたい}"};
        case 2:
            return {"Color and Temperature of Stars",
                    "{星|ほし}の{色|いろ}と{温度|おんど}の{関係|かんけい}"};
        default:
            return {"", ""};
    }
}

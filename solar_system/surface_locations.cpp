/*
 * Holds the tables of named places on the Earth and Mars, copies them into a list for each body
 * and computes the opacities and texts used when they are drawn. Building a list appends to it, so
 * building twice gives the places twice; for the Earth, the landing row just added then takes its
 * coordinates from the configuration. The lists are shared globals handed out by reference, so a
 * caller's change is seen by the next drawing. The opacity functions take squared lengths, so
 * their callers need no square roots.
 */
#include "solar_system/surface_locations.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "core/configuration.h"

std::vector<surface_location> earth_locations;
std::vector<surface_location> mars_locations;

namespace {

// Row 12 is the default landing site; its place comes from the configuration.
constexpr int earth_landing_row = 12;

// The order matters: earth_landing_row points into this table, and a caller asking for n rows gets
// the first n. A row inserted before the landing site must move that constant too.
constexpr std::array<location_row, 16> earth_rows = {{
    {"North Pole", "北極", 0, 90, 0.1f, 0, 'R'},
    {"South Pole", "南極", 0, -90, 0.1f, 0, 'R'},
    {"Mt. Everest", "エベレスト山", 86.92f, 27.97f, 0.03f, 2, 'R'},
    {"Mt. Blanc", "モンブラン山", 6.7f, 45.8f, 0.03f, 2, 'R'},
    {"Kilimanjaro Mt.", "キリマンジャロ山", 37.1f, -3.1f, 0.03f, 2, 'R'},
    {"Mt. McKinley", "マッキンリー山", -151, 63.04f, 0.03f, 2, 'R'},
    {"Cerro Aconcagua", "アコンカグア山", -70.01f, -32.39f, 0.03f, 2, 'R'},
    {"Black Sea", "黒海", 34, 43, 0.03f, 2, 'R'},
    {"Caspian Sea", "カスピ海", 50, 42, 0.03f, 2, 'R'},
    {"L. Victoria", "ビクトリア湖", 33, -1, 0.03f, 2, 'R'},
    {"Hawai`i I.", "ハワイ島", -155.9f, 18.9f, 0.1f, 0, 'l'},
    {"Japan", "日本", 137.8f, 37.5f, 0.1f, 0, 'R'},
    {"ZEOR", "ゼオル", default_landing_longitude, default_landing_latitude, 0.03f, 1, 'R'},
    {"VELMOR", "ヴェルモア望遠鏡", -155.48f, 19.83f, 0.015f, 1, 'L'},
    {"TORV", "TORV観測所", -67.75f, -23.02f, 0.03f, 2, 'R'},
    {"Hilo", "ヒロ", -155.089f, 19.703f, 0.015f, 1, 'R'},
}};

// Regions get size 0.1 and landers 0.03. By location_opacity the first show from about 3.7 radii
// away, the second from about 1.1.
constexpr location_row mars_region(const char* e, const char* j, float lon, float lat) {
    return {e, j, lon, lat, 0.1f, 0, 'R'};
}
constexpr location_row mars_lander(const char* e, const char* j, float lon, float lat) {
    return {e, j, lon, lat, 0.03f, 1, 'R'};
}

constexpr std::array<location_row, 29> mars_rows = {{
    mars_region("North Polar Cap", "北極冠", 0, 90),
    mars_region("South Polar Cap", "南極冠", 0, -90),
    mars_region("Olympus Mons.", "オリンポス山", 226, 18.6f),
    mars_region("Tharsis Montes.", "タルシス三山", 247.5f, 1.2f),
    mars_region("Elysium Mons.", "エリシウム山", 146.9f, 25),
    mars_region("Valles Marineris", "マリネリス峡谷", 300.8f, -13.9f),
    mars_region("Syrtis Major", "大シルチス", 69.5f, 8.5f),
    mars_region("Meridiani Planum", "メリディアニ平原", 357.5f, 0.2f),
    mars_region("Hellas", "ヘラス", 70, -43),
    mars_region("Elysium Planitia", "エリシウム平原", 155, 2),
    mars_region("Argyre Planitia", "アルギュレ平原", 316, -50),
    mars_region("Acidalia Planitia", "アキダリア平原", 338, 47),
    mars_region("Isidis Planitia", "イシディス平原", 87, 13),
    mars_region("Chryse Planitia", "クリュセ平原", 320, 27),
    mars_region("Arcadia Planitia", "アルカディア平原", 192, 47),
    mars_region("Utopia Planitia", "ユートピア平原", 118, 50),
    mars_region("Amazonis Planitia", "アマゾニス平原", 196, 25),
    mars_region("Gusev Crater", "グセフクレータ", 175.4f, -14.7f),
    mars_region("Huygens Crater", "ホイヘンスクレータ", 55.4f, -14.3f),
    mars_region("Alba Patera", "アルバ・パテラ火山", 250.4f, 40.8f),
    mars_region("Tharsis Tholus", "タルシス・トーラス", 269.2f, 13.5f),
    mars_region("Cydonia Mensae", "シドニア地方", 350.4f, 40.8f),
    mars_region("Noctis Labyrinthus", "ノクティス・ラビリントゥス", 102.2f, -7),
    mars_region("Cerberus", "ケルベロス", 155, 15),
    mars_lander("Spirit", "スピリット", 175, -14.64f),
    mars_lander("Opportunity", "オポチュニティ", 354, -2.06f),
    mars_lander("Mars Pathfinder", "マーズ・パスファインダ", 326.45f, 19.33f),
    mars_lander("Viking1", "バイキング１", 312, 22),
    mars_lander("Viking2", "バイキング２", 134, 48),
}};

std::vector<surface_location> no_locations;

// Squared sizes of 1.5 and 2.5 degrees' ramp.
constexpr double shown_from = 0.0006853892;
constexpr double full_over = 0.0012184695224277675;

}  // namespace

std::span<const location_row> earth_location_rows() {
    return earth_rows;
}
std::span<const location_row> mars_location_rows() {
    return mars_rows;
}

std::vector<surface_location>& locations_of(int body) {
    if (body == planet_earth) return earth_locations;
    if (body == planet_mars) return mars_locations;
    // Other bodies share one list that is emptied on each request, so nothing appended to it lasts
    // until the next call.
    no_locations.clear();
    return no_locations;
}

void build_surface_locations(std::vector<surface_location>& list,
                             std::span<const location_row> rows) {
    for (const location_row& row : rows) {
        surface_location s;
        s.english = row.english;
        s.japanese = row.japanese;
        s.longitude = row.longitude;
        s.latitude = row.latitude;
        s.size = row.size;
        s.type = row.type;
        s.align = row.align;
        // Names of summits and water bodies are set a fifth smaller.
        s.label_size = row.type == 2 ? 0.8f : 1.0f;
        list.push_back(std::move(s));
    }
}

void build_surface_locations(int body, int rows) {
    std::span<const location_row> table;
    if (body == planet_earth) table = earth_rows;
    if (body == planet_mars) table = mars_rows;
    // The negative case is caught before the cast, which would turn -1 into a huge count. For
    // Mars, 100 rows become 29 and -1 becomes 0.
    const std::size_t n = std::min(table.size(), static_cast<std::size_t>(std::max(rows, 0)));
    std::vector<surface_location>& list = locations_of(body);
    // Taken before the rows are appended, so the landing site is found even in a list already in
    // use: with 16 entries there, it is entry 28.
    const std::size_t first = list.size();
    build_surface_locations(list, table.first(n));
    // Twelve rows are rows 0 to 11, without the landing site, hence more than, not equal. The
    // table itself is constant; just the copy in the list changes.
    if (body == planet_earth && n > earth_landing_row) {
        surface_location& site = list[first + earth_landing_row];
        site.longitude = config.landing_longitude;
        site.latitude = config.landing_latitude;
    }
}

float location_opacity(double size, double r2, double d2) {
    if (!(d2 > 0) || !(r2 > 0)) return 0;
    // The squared apparent size of the place. Size 0.1 seen from 3 radii gives 0.01 / 9 = 0.00111
    // and an opacity of about 0.35; from 2 radii it gives 0.0025, which the cap below brings to 1.
    const double m = size * size * r2 / d2;
    if (!(m > shown_from)) return 0;
    double a = std::min(1.0, (m - shown_from) / full_over);
    // The squared distance in radii. The fade begins under 0.0001, a hundredth of a radius; at
    // 0.00005 the opacity is halved.
    const double near = d2 / r2;
    // Very close to the surface the marks fade out; the ramp stays within 0..1.
    if (near < 0.01) a *= std::clamp(near / 0.0001, 0.0, 1.0);
    // Very faint results become exactly 0, so the drawing loop can skip the place altogether.
    return a > 0.05 ? static_cast<float>(a) : 0.0f;
}

float landing_info_opacity(double r2, double d2) {
    // The eye must be outside the sphere; a zero radius or NaN also ends here.
    if (!(d2 > r2) || !(r2 > 0)) return 0;
    const double u = r2 / d2;
    // The angle is 20 degrees. The cross appears at about 2.75 radii from the centre, where u
    // equals t * t, and is fully opaque from about 1.94 radii, where u is twice that.
    const double t = std::tan(0.3490658402442932);
    if (u < t * t) return 0;
    return static_cast<float>(std::min(1.0, u / (t * t) - 1));
}

std::string landing_coordinates_text(double lon, double lat) {
    char text[64];
    // The sign goes into the letter and the number is printed without it: -155.48 and 19.83 give
    // "155.5W, 19.8N". Zero counts as E and N.
    std::snprintf(text, sizeof text, "%3.1f%c, %3.1f%c", std::fabs(lon), lon >= 0 ? 'E' : 'W',
                  std::fabs(lat), lat >= 0 ? 'N' : 'S');
    return text;
}

std::string landing_height_text(int height_m) {
    char text[32];
    // The width of 4 pads small heights with a space: 5 gives " 5.0m".
    std::snprintf(text, sizeof text, "%4.1fm", static_cast<double>(height_m));
    return text;
}

// Prints the geocentric ecliptic longitude and latitude of the Sun, the Moon and the planets
// for a UT date, as the program computes them, for comparison with an almanac.
//   celvan_ephemeris 2024-03-20T03:06[:00] [cf96.dat]
#include <cmath>
#include <cstdio>
#include <mutex>
#include <string>

#include "foundation/astro.h"
#include "foundation/units.h"
#include "solar_system/planetary_series.h"
#include "solar_system/planets.h"
#include "solar_system/satellites.h"
#include "solar_system/time_hub.h"

namespace {

constexpr double pi = 3.14159265358979323846;

bool parse_date(const std::string& text, double& jd) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    double second = 0;
    char separator = 'T';
    const int fields = std::sscanf(text.c_str(), "%d-%d-%d%c%d:%d:%lf", &year, &month, &day,
                                   &separator, &hour, &minute, &second);
    if (fields != 3 && fields < 6) return false;
    if (fields >= 4 && separator != 'T' && separator != ' ') return false;
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 24 || minute < 0 ||
        minute > 59 || !(second >= 0 && second < 61))
        return false;
    jd = julian_date_from_calendar(year, month, day, hour, minute, second);
    return true;
}

void print_body(const char* name, const vec3d& geocentric_pc, double century) {
    const vec3d v = geocentric_pc;
    const double r = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    double lon = std::atan2(v.y, v.x) * 180 / pi;
    if (lon < 0) lon += 360;
    const double lat = r > 0 ? std::asin(v.z / r) * 180 / pi : 0;
    // General precession in longitude (IAU 1976, Lieske et al. 1977), degrees per century.
    double lon_date = std::fmod(lon + 1.3969713 * century + 0.0003086 * century * century, 360.0);
    if (lon_date < 0) lon_date += 360;
    const double au = r / parsecs_per_au;
    std::printf("%-8s %11.5f %11.5f %10.5f %14.8f\n", name, lon, lon_date, lat, au);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s YYYY-MM-DDTHH:MM[:SS] [cf96.dat]   (UT)\n", argv[0]);
        return 2;
    }
    double jd = 0;
    if (!parse_date(argv[1], jd)) {
        std::fprintf(stderr, "%s: not a date and time: %s\n", argv[0], argv[1]);
        return 2;
    }
    const bool series = argc == 3 && read_cf96(argv[2]);
    if (argc == 3 && !series)
        std::fprintf(stderr, "%s: %s not loaded; using the mean elements\n", argv[0], argv[2]);
    init_planet_elements();
    {
        std::lock_guard<std::mutex> lock(scene_lock);
        set_time_immediately(jd);
    }
    const double century = (jd - 2451545.0) / 36525.0;
    std::printf(
        "JD %.5f UT; geometric, geocentric; ecliptic longitude J2000 and mean of date,\n"
        "latitude J2000 (degrees), distance (AU); planets from the %s\n",
        jd, series ? "planetary series" : "mean elements");
    std::printf("%-8s %11s %11s %10s %14s\n", "body", "lon J2000", "lon date", "lat", "distance");
    const vec3d earth = planet_position(2);
    print_body("Sun", {-earth.x, -earth.y, -earth.z}, century);
    print_body("Moon", solar_system.moon_true_offset, century);
    for (int i = 0; i < planet_count; ++i) {
        if (i == 2) continue;
        const vec3d p = planet_position(i);
        print_body(planet_name(i).english, {p.x - earth.x, p.y - earth.y, p.z - earth.z}, century);
    }
    return 0;
}

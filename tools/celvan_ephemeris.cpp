// An almanac of the program's own positions for a UT date, for comparison with published ones:
// heliocentric and geocentric ecliptic J2000 positions of the planets, the Moon and the
// Galilean moons, Greenwich and local sidereal time, and, for a place, the altitude and
// azimuth of the Sun, the Moon and the planets. Geometric: no light time, aberration,
// nutation or refraction.
//   celvan_ephemeris [--place LAT,LON] YYYY-MM-DDTHH:MM[:SS] [cf96.dat]   (UT; LAT north,
//   LON east, degrees)
#include <cmath>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/astro.h"
#include "foundation/units.h"
#include "foundation/math3d.h"
#include "solar_system/body_shapes.h"
#include "solar_system/earth_rotation.h"
#include "solar_system/orientations.h"
#include "solar_system/planetary_series.h"
#include "solar_system/planets.h"
#include "solar_system/satellites.h"
#include "solar_system/time_hub.h"

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double degree = pi / 180.0;

// Accepts a date alone (three fields, taken as midnight), a date with hour and minute (six fields)
// or one with seconds too (seven). Four or five fields mean a time that breaks off, so they are
// refused. jd is written only on success.
bool parse_date(const std::string& text, double& jd) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    double second = 0;
    char separator = 'T';
    const int fields = std::sscanf(text.c_str(), "%d-%d-%d%c%d:%d:%lf", &year, &month, &day,
                                   &separator, &hour, &minute, &second);
    if (fields != 3 && fields < 6) return false;
    if (fields >= 4 && separator != 'T' && separator != ' ') return false;
    // The seconds test is negated so that a NaN, which %lf can read, is refused as well; the limit
    // of 61 leaves room for a leap second.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 24 || minute < 0 ||
        minute > 59 || !(second >= 0 && second < 61))
        return false;
    jd = julian_date_from_calendar(year, month, day, hour, minute, second);
    return true;
}

bool parse_place(const std::string& text, double& lat, double& lon) {
    char tail = 0;
    // The extra %c makes trailing text count as a third field: "35.5,139.7" gives 2, while
    // "35.5,139.7x" gives 3 and is refused.
    if (std::sscanf(text.c_str(), "%lf,%lf%c", &lat, &lon, &tail) != 2) return false;
    return lat >= -90 && lat <= 90 && lon >= -360 && lon <= 360;
}

double au_pc() {
    return parsecs_per_au;
}
double km_pc() {
    return parsecs_per_km;
}

// Fifteen degrees make an hour: 187.5 gives 12.5 hours and prints as 12h 30m 00.0000s. fmod keeps
// the sign, so -15 first becomes -1 hour and then 23.
std::string hms(double degrees) {
    double hours = std::fmod(degrees, 360.0) / 15.0;
    if (hours < 0) hours += 24.0;
    const int h = static_cast<int>(hours);
    const double minutes = (hours - h) * 60.0;
    const int m = static_cast<int>(minutes);
    char text[32];
    std::snprintf(text, sizeof text, "%02dh %02dm %07.4fs", h, m, (minutes - m) * 60.0);
    return text;
}

// Longitude is brought from atan2's range of -180 to 180 into 0 to 360. A zero vector has no
// direction, so its latitude is set to 0 instead of dividing by zero.
void lon_lat(const vec3d& v, double& lon, double& lat) {
    const double r = length_vec3d(v);
    lon = std::atan2(v.y, v.x) / degree;
    if (lon < 0) lon += 360;
    lat = r > 0 ? std::asin(v.z / r) / degree : 0;
}

void print_vector(const char* name, const vec3d& v, double unit, const char* source) {
    double lon, lat;
    lon_lat(v, lon, lat);
    const vec3d u = scale_vec3d(v, 1.0 / unit);
    // The exact comparison works because callers pass the very value that km_pc returns;
    // kilometres get one decimal, the other unit nine.
    const int digits = unit == km_pc() ? 1 : 9;
    std::printf("%-9s %15.*f %15.*f %15.*f %11.6f %10.6f %15.*f  %s\n", name, digits, u.x, digits,
                u.y, digits, u.z, lon, lat, digits, length_vec3d(u), source);
}

// The local frame of a place on the Earth, as the surface view builds it: up, east, south.
struct horizon_frame {
    vec3d up, east, south;
};

horizon_frame place_frame(double lat, double lon) {
    horizon_frame f;
    f.up = body_surface_direction(lat, lon, 2);
    const vec3d pole = body_surface_direction(90, 0, 2);
    const vec3d e = cross_vec3d(pole, f.up);
    // The cross product shrinks with the cosine of the latitude and vanishes at the poles. There
    // east is taken from the equator point 90 degrees further in longitude, so the frame still
    // follows the longitude given.
    f.east = length_vec3d(e) > 1e-9 ? normalize_vec3d(e) : body_surface_direction(0, lon + 90, 2);
    f.south = normalize_vec3d(cross_vec3d(f.east, f.up));
    return f;
}

// from_place runs from the viewer to the body, not from the Earth's centre. Once it has unit
// length, its dot product with up is the sine of the altitude: 0.5 gives 30 degrees, and a
// negative value means a body below the horizon.
void print_horizon(const char* name, const vec3d& from_place, const horizon_frame& f) {
    const vec3d d = normalize_vec3d(from_place);
    const double altitude = std::asin(dot_vec3d(d, f.up)) / degree;
    // The program counts azimuth from the south; almanacs from the north.
    double from_south = std::atan2(dot_vec3d(d, f.east), dot_vec3d(d, f.south)) / degree;
    if (from_south < 0) from_south += 360;
    const double from_north = std::fmod(from_south + 180.0, 360.0);
    std::printf("%-9s %10.4f %12.4f %12.4f\n", name, altitude, from_north, from_south);
}

int usage(const char* self) {
    std::fprintf(stderr,
                 "usage: %s [--place LAT,LON] YYYY-MM-DDTHH:MM[:SS] [cf96.dat]   (UT; LAT north, "
                 "LON east, degrees)\n",
                 self);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    bool have_place = false;
    double place_lat = 0, place_lon = 0;
    // The option is recognised only as the first argument and with something after it. Both
    // arguments are then erased, so that args[0] is the date in either case.
    if (args.size() >= 2 && args[0] == "--place") {
        if (!parse_place(args[1], place_lat, place_lon)) {
            std::fprintf(stderr, "%s: not a latitude,longitude: %s\n", argv[0], args[1].c_str());
            return 2;
        }
        have_place = true;
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty() || args.size() > 2) return usage(argv[0]);
    double jd = 0;
    if (!parse_date(args[0], jd)) {
        std::fprintf(stderr, "%s: not a date and time: %s\n", argv[0], args[0].c_str());
        return 2;
    }
    const bool series = args.size() == 2 && read_cf96(args[1]);
    if (args.size() == 2 && !series)
        std::fprintf(stderr, "%s: %s not loaded; using the approximate elements\n", argv[0],
                     args[1].c_str());
    init_planet_elements();
    {
        // planet_position and moon_true_offset are read further down without a date, so the time
        // has to be set before any table is printed.
        std::lock_guard<std::mutex> lock(scene_lock);
        set_time_immediately(jd);
    }

    std::printf("JD %.6f UT; geometric positions, ecliptic and equinox of J2000\n", jd);
    // Longitude 0 makes the local time of the second call that of Greenwich, so the two values can
    // be compared directly.
    std::printf("Greenwich mean sidereal time %s (from the Earth's frame %s)\n",
                hms(greenwich_mean_sidereal_time_deg(jd)).c_str(),
                hms(local_sidereal_time_deg(jd, 0)).c_str());
    if (have_place)
        std::printf("Local mean sidereal time at %.4f, %.4f: %s\n", place_lat, place_lon,
                    hms(local_sidereal_time_deg(jd, place_lon)).c_str());

    // The column widths match the row format in print_vector; a change to one needs the same
    // change in the other.
    const char* header = "%-9s %15s %15s %15s %11s %10s %15s  %s\n";
    std::printf("\nHeliocentric (AU)\n");
    std::printf(header, "body", "x", "y", "z", "lon", "lat", "distance", "source");
    for (int i = 0; i < planet_count; ++i)
        print_vector(planet_name(i).english, planet_position(i), au_pc(),
                     position_source_name(planet_position_source(i, jd)));

    // Index 2 is the Earth. Subtracting its heliocentric position makes the other planets
    // geocentric, and the Sun, at the origin, becomes minus that vector.
    const vec3d earth = planet_position(2);
    std::printf("\nGeocentric (AU)\n");
    std::printf(header, "body", "x", "y", "z", "lon", "lat", "distance", "source");
    print_vector("Sun", scale_vec3d(earth, -1), au_pc(),
                 position_source_name(planet_position_source(2, jd)));
    print_vector("Moon", solar_system.moon_true_offset, au_pc(), "lunar series");
    for (int i = 0; i < planet_count; ++i) {
        if (i == 2) continue;
        print_vector(planet_name(i).english, subtract_vec3d(planet_position(i), earth), au_pc(),
                     position_source_name(planet_position_source(i, jd)));
    }

    std::printf("\nMoon (geocentric) and Galilean moons (jovicentric), km\n");
    std::printf(header, "body", "x", "y", "z", "lon", "lat", "distance", "source");
    print_vector("Moon", solar_system.moon_true_offset, km_pc(), "lunar series");
    for (int i = 3; i <= 6; ++i)
        print_vector(satellite_name(i).english, satellite_offset_from_parent(i), km_pc(),
                     "precessing ellipse");

    if (have_place) {
        // The viewer stands on the Earth's equatorial sphere, as the surface view does.
        const horizon_frame f = place_frame(place_lat, place_lon);
        // Heliocentric like the planets' positions, so that subtracting it from them gives
        // viewer-to-body vectors; the radius goes from kilometres to parsecs first.
        const vec3d place =
            add_vec3d(earth, scale_vec3d(f.up, planet_equatorial_radius(2) * km_pc()));
        std::printf(
            "\nFrom %.4f, %.4f (topocentric, degrees; azimuth east of north and, as the "
            "program counts it, east of south)\n",
            place_lat, place_lon);
        std::printf("%-9s %10s %12s %12s\n", "body", "altitude", "azimuth(N)", "azimuth(S)");
        print_horizon("Sun", scale_vec3d(place, -1), f);
        // moon_true_offset is geocentric, so the Earth is added before the viewer's position is
        // taken off. The step from centre to surface matters most here: about 6378 km against
        // 384,400 km shifts the Moon by up to nearly 1 degree.
        print_horizon("Moon",
                      subtract_vec3d(add_vec3d(earth, solar_system.moon_true_offset), place), f);
        for (int i = 0; i < planet_count; ++i) {
            if (i == 2) continue;
            print_horizon(planet_name(i).english, subtract_vec3d(planet_position(i), place), f);
        }
    }
    return 0;
}

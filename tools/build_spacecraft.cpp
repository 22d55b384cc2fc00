// Writes the spacecraft directory: the three models ("Pioneer.3ds", "Voyager.3ds",
// "Cassini.3ds") and the five trajectories (".pth"), built from published mission facts with
// the planet positions the program computes (from cf96.dat when it is given). Then checks
// the trajectories against published distances and directions and prints the errors.
// Usage: build_spacecraft [--cf96 cf96.dat] output-dir
#include <cmath>
#include <cstdio>
#include <string>

#include "foundation/astro.h"
#include "foundation/math3d.h"
#include "foundation/units.h"
#include "solar_system/planetary_series.h"
#include "solar_system/planets.h"
#include "tools/lib/model_3ds_writer.h"
#include "tools/lib/trajectory_builder.h"

namespace {

// The program's heliocentric planet positions in AU; all nine are computed per date, so the
// last date is kept.
vec3d program_planet_au(int planet, double jd) {
    // NaN is unequal to every number, so the first call computes the positions. After that the
    // date must match exactly: asking for two planets at one jd updates once, a new jd updates
    // again. This holds only while nothing else moves the shared planet state in between.
    static double last_jd = std::nan("");
    if (jd != last_jd) {
        update_planet_positions(jd);
        last_jd = jd;
    }
    // Brings the program's length unit to AU, which the trajectory builder and the distances in
    // main work with.
    return scale_vec3d(planet_position(planet), 1.0 / static_cast<double>(astro_units().au_in_pc));
}

// One published distance and direction to compare a trajectory with. craft is an index into the
// list from published_missions(), so reordering that list would pair these figures with the wrong
// mission.
struct distance_check {
    int craft;
    int year, month, day;
    double published_au;
    double ra_deg, dec_deg;  // published direction in the sky (J2000)
    const char* source;
};

// NASA JPL "Voyager mission status" (start of 2023) and the Pioneer 10 distance of 2002
// (NASA Ames, last contact year).
constexpr distance_check checks[] = {
    {2, 2023, 1, 1, 159.0, 258.25, 12.0, "JPL Voyager status"},
    {3, 2023, 1, 1, 132.0, 300.0, -57.5, "JPL Voyager status"},
    {0, 2002, 7, 1, 80.0, 78.8, 25.9, "NASA Ames Pioneer 10"},
};

// The cosine is clamped because rounding can push the product of two unit vectors just past 1, for
// example to 1.0000000000000002, where acos gives NaN.
double angle_deg(const vec3d& a, const vec3d& b) {
    const double c = dot_vec3d(normalize_vec3d(a), normalize_vec3d(b));
    return std::acos(std::fmax(-1.0, std::fmin(1.0, c))) * 180 / 3.14159265358979323846;
}

// Makes a unit vector in equatorial axes and turns it about the x axis by the obliquity e, to
// match the ecliptic axes of the trajectories. With right ascension 90 and declination e, q is (0,
// cos e, sin e) and the result (0, 1, 0), which lies in the ecliptic as it should.
vec3d ecliptic_direction(double ra_deg, double dec_deg) {
    const double pi = 3.14159265358979323846, e = 23.439291111111114 * pi / 180;
    const double ra = ra_deg * pi / 180, dec = dec_deg * pi / 180;
    const vec3d q{std::cos(dec) * std::cos(ra), std::cos(dec) * std::sin(ra), std::sin(dec)};
    return {q.x, std::cos(e) * q.y + std::sin(e) * q.z, -std::sin(e) * q.y + std::cos(e) * q.z};
}

}  // namespace

int main(int argc, char** argv) {
    std::string cf96, out;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--cf96" && i + 1 < argc) {
            cf96 = argv[++i];
        } else if (out.empty() && a.rfind("--", 0) != 0) {
            out = a;
        } else {
            // An unknown option, a second directory or --cf96 without a value clears the output,
            // so the test after the loop prints the usage.
            out.clear();
            break;
        }
    }
    if (out.empty()) {
        std::fprintf(stderr, "usage: %s [--cf96 cf96.dat] output-dir\n", argv[0]);
        return 2;
    }
    // File names are appended directly below, so "data" has to become "data/".
    if (!out.empty() && out.back() != '/') out += '/';
    // A series that was asked for but cannot be read is not fatal: the run goes on, and series
    // selects the wording of the later report.
    const bool series = !cf96.empty() && read_cf96(cf96);
    if (!cf96.empty() && !series)
        std::fprintf(stderr, "build_spacecraft: %s not loaded; using the mean elements\n",
                     cf96.c_str());
    init_planet_elements();

    // Pairs each file name with the function that makes its model, so a model is built only when
    // its turn to be written comes.
    const struct {
        const char* file;
        model_spec_3ds (*make)();
    } models[] = {{"Pioneer.3ds", pioneer_model},
                  {"Voyager.3ds", voyager_model},
                  {"Cassini.3ds", cassini_model}};
    for (const auto& m : models) {
        if (!write_3ds_file(out + m.file, m.make())) {
            std::fprintf(stderr, "build_spacecraft: cannot write %s%s\n", out.c_str(), m.file);
            return 1;
        }
    }

    const std::vector<mission_spec> missions = published_missions();
    std::vector<built_trajectory> built;
    for (const mission_spec& m : missions) {
        // The planet positions come in as a callback, so the builder and the encounter check below
        // use the same ones. Since any failure returns, built keeps one entry for each mission in
        // the same order, and one index serves both lists.
        built.push_back(build_trajectory(m, program_planet_au));
        const built_trajectory& b = built.back();
        if (!b.ok) {
            std::fprintf(stderr, "build_spacecraft: %s: %s\n", m.name.c_str(), b.error.c_str());
            return 1;
        }
        if (!write_trajectory_file(out + m.file_name, b.samples)) {
            std::fprintf(stderr, "build_spacecraft: cannot write %s%s\n", out.c_str(),
                         m.file_name.c_str());
            return 1;
        }
        std::printf("%-10s %6zu samples  %s\n", m.name.c_str(), b.samples.size(),
                    m.file_name.c_str());
        // Measures how far the finished path passes from the planet's centre at each encounter.
        // The distance is only printed; a large one does not stop the run.
        for (const encounter_spec& e : m.encounters) {
            const double d =
                length_vec3d(subtract_vec3d(b.position(e.jd), program_planet_au(e.planet, e.jd)));
            std::printf("    planet %d at JD %.3f: %.0f km from its centre\n", e.planet, e.jd,
                        d * km_per_au);
        }
    }
    std::printf("checks against published positions (planets from the %s):\n",
                series ? "planetary series" : "mean elements");
    for (const distance_check& c : checks) {
        const double jd = julian_date_from_calendar(c.year, c.month, c.day, 0, 0, 0);
        const vec3d p = built[static_cast<std::size_t>(c.craft)].position(jd);
        const double r = length_vec3d(p);
        // The errors are computed minus published, so a plus sign means too far out: 160.59 AU
        // against 159 prints +1.6 AU and +1.0%. They do not affect the exit code.
        std::printf(
            "  %-10s %04d-%02d-%02d  %.1f AU (published %.0f, error %+.1f AU, %+.1f%%), "
            "direction %.1f deg from the published one (%s)\n",
            missions[static_cast<std::size_t>(c.craft)].name.c_str(), c.year, c.month, c.day, r,
            c.published_au, r - c.published_au, 100 * (r - c.published_au) / c.published_au,
            angle_deg(p, ecliptic_direction(c.ra_deg, c.dec_deg)), c.source);
    }
    return 0;
}

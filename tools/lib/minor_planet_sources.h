#pragma once
// From the public source to the minor-planet files: a JSON export of the JPL Small-Body Database
// (as KStars ships it in "asteroids.dat": {"fields": [...], "data": [[...], ...]}) with
// osculating elements of numbered asteroids and trans-Neptunian objects.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "solar_system/minor_planet_format.h"

// One object of the export; the fields the files need.
struct sbdb_body {
    std::string full_name;    // "     1 Ceres (A801 AA)", "       (1993 RP)"
    std::string orbit_class;  // "MBA", "TNO", ...
    std::optional<double> epoch_mjd, eccentricity, semi_major_axis_au, inclination_deg,
        ascending_node_deg, perihelion_argument_deg, mean_anomaly_deg;
};

// False, with a message, when the text is not such an export (a missing field column counts).
bool parse_sbdb_export(std::string_view json, std::vector<sbdb_body>& bodies, std::string& error);

struct sbdb_designation {
    long number = 0;          // 0 when unnumbered
    std::string name;         // "Ceres", empty when unnamed
    std::string provisional;  // "A801 AA"
};
sbdb_designation parse_sbdb_full_name(std::string_view full_name);

// The file record of an elliptic orbit; nothing when an element is missing or the orbit is not
// bound (e >= 1, a <= 0).
std::optional<minor_planet_elements> elements_from_sbdb(const sbdb_body& body, long number);

struct minor_planet_build {
    std::vector<minor_planet_elements> asteroids;  // "mp.dat": numbered, not trans-Neptunian
    std::vector<minor_planet_elements> tnos;       // "TNO.dat": every trans-Neptunian object
    std::vector<small_object_name> names;          // numbered objects with a name, by number
    int unnumbered_asteroids_dropped = 0;
    int without_elements = 0;
};

// Japanese name for an English one, or empty.
using japanese_name_lookup = std::function<std::string(const std::string& english)>;

// Pluto (134340) is a planet here and stays out of both files.
minor_planet_build build_minor_planet_files(const std::vector<sbdb_body>& bodies,
                                            const japanese_name_lookup& japanese);

inline constexpr long pluto_number = 134340;

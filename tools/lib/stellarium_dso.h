#pragma once
// Stellarium's deep-sky catalogue ("nebulae/default/catalog.dat": a gzip'd Qt data stream of
// version 3.16 records) and its names file, reduced to the fields the galaxy and cluster
// builders use.
#include <map>
#include <string>
#include <vector>

struct stellarium_dso {
    unsigned id = 0;
    double ra = 0, dec = 0;  // radians, J2000
    double b_mag = 99, v_mag = 99;
    unsigned type = 0;  // 0..3 galaxies, 7 globular cluster
    std::string morphology;
    double major_axis = 0;  // degrees
    double distance = 0;    // kpc, 0 unknown
    unsigned ngc = 0, ic = 0, messier = 0, pgc = 0, ugc = 0;
};

// Parses the decompressed stream; false (with error) when it is malformed.
bool parse_stellarium_dso(const std::vector<unsigned char>& bytes, std::vector<stellarium_dso>& out,
                          std::string& error);
// Reads and decompresses the gzip file, then parses it.
bool read_stellarium_dso(const std::string& path, std::vector<stellarium_dso>& out,
                         std::string& error);
// "NGC  224   _("Andromeda Galaxy")" lines: the first English name of each designation,
// keyed "NGC 224", "PGC 2121", "M 31".
std::map<std::string, std::string> read_stellarium_dso_names(const std::string& path);

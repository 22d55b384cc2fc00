#pragma once
// From Stellarium's deep-sky catalogue to the cluster and galaxy files: which objects are
// taken, their designations, sizes and colours, and the galaxy-class picture of a
// morphological type.
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tools/lib/stellarium_dso.h"

// Column of the galaxy-class picture: 0 E0-E3, 1 E4-E7, 2 S0, 3 Sa, 4 Sb, 5 Sc-Sd, 6 Sm and
// irregular; 4 when the type says nothing usable. Class 7 (the inclined Sb of M31) is given to
// NGC 224 by the caller.
int galaxy_class_of_type(const std::string& morphology);

// B-V taken when the catalogue has no B magnitude: a typical integrated colour of the Galaxy's
// globular clusters.
constexpr float default_cluster_b_v = 0.7f;

// Integrated B-V of six clusters from the Harris catalogue (2010 edition); the catalogue's own
// B magnitudes of bright clusters are often far off (47 Tuc 1.69, M4 2.73).
constexpr std::pair<unsigned, float> harris_cluster_colours[] = {
    {104, 0.88f}, {5139, 0.78f}, {6205, 0.68f}, {6121, 1.03f}, {6656, 0.98f}, {5904, 0.72f}};

// The B-V written for a cluster: Harris's for those six; else B - V when both magnitudes are
// known and it lies in 0.3..1.4 (integrated colours of the Galaxy's clusters); else the default.
float cluster_b_v(const stellarium_dso& d);

// "globular_cluster.dat" records (40 bytes each) of the globular clusters with a distance and an
// NGC or IC number; the count goes to taken.
std::vector<unsigned char> make_globular_cluster_file(const std::vector<stellarium_dso>& objects,
                                                      int& taken);

// "NBG.dat" records (27 bytes each) of the galaxies with a distance up to max_distance_pc and a
// size; Virgo members (group 11) lie within 6 degrees of NGC 4486 between 12 and 25 Mpc.
// names receives the lines of "nearby_galaxies_name.dat".
std::vector<unsigned char> make_nearby_galaxy_file(const std::vector<stellarium_dso>& objects,
                                                   const std::map<std::string, std::string>& names,
                                                   double max_distance_pc, std::string& name_lines,
                                                   int& taken);

// Turns an SDSS SkyServer CSV export (a header line naming ra, dec and z, then one object per
// line) into 16-byte records of ra, dec, distance (pc, from z by the Hubble law with
// H0 = 70 km/s/Mpc, c z / H0) and the bin value: the redshift. Lines without three numbers
// are counted in skipped.
std::vector<unsigned char> convert_sdss_csv(std::FILE* csv, int& taken, int& skipped,
                                            std::string& error);

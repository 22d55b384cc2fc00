#pragma once
// The extragalactic catalogues: the nearby galaxies of "NBG.dat" with their names, and the
// distant galaxies and quasars of "SDSS_GAL.dat" and "SDSS_QSO.dat" in their colour bins. The
// readers and the drawing arithmetic, without GL.
#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "foundation/math_types.h"

struct nearby_galaxy {
    float ra = 0, dec = 0, distance = 0;
    unsigned char galaxy_class = 0;  // column of the galaxy-class picture, 0..7
    float size = 0;                  // arcminutes, the diameter
    float unused = 0;
    unsigned char group = 0;  // 11: Virgo cluster
    char letter = 0;          // '*', 'N', 'P', 'T', 'U'
    int number = 0;
    float radius = 0;  // parsecs
    vec3f position;    // scene frame, parsecs
    int label = -1;    // into the names, -1 none
    bool selected = false;
};

constexpr std::size_t nearby_galaxy_record_size = 27;
constexpr int virgo_group = 11;

struct galaxy_name {
    std::string japanese, english;
};

struct nearby_galaxy_catalogue {
    std::vector<nearby_galaxy> galaxies;
    std::map<char, std::map<int, int>> indexes;  // letter -> number -> index
    std::vector<galaxy_name> names;
    bool has_andromeda = false, has_virgo = false;
    vec3d andromeda, virgo;  // the last class-7 galaxy; NGC 4486
};

nearby_galaxy decode_nearby_galaxy(const unsigned char* record);

// "NBG.dat": 27-byte records to the end; a partial last record is dropped. False when the file
// cannot be opened.
bool read_nearby_galaxy_file(const std::string& path, nearby_galaxy_catalogue& out);
// "nearby_galaxies_name.dat" (fixed columns, '%' comments); lines naming no known galaxy or
// without an English name are skipped.
void read_nearby_galaxy_names(std::FILE* stream, nearby_galaxy_catalogue& catalogue);

struct sdss_point {
    float ra = 0, dec = 0, distance = 0, bin_value = 0;
    vec3f position;
};

constexpr int sdss_galaxy_bin_count = 10, quasar_bin_count = 20;
using sdss_bins = std::vector<std::vector<sdss_point>>;

// The bin of a bin value, clamped before it is truncated (NaN goes to bin 0).
int sdss_galaxy_bin(float c);
int quasar_bin(float c);

// "SDSS_GAL.dat" / "SDSS_QSO.dat": 16-byte records; bins re-created empty first. A partial last
// record is dropped. False when the file cannot be opened.
bool read_sdss_file(const std::string& path, int bin_count, int (*bin_of)(float), sdss_bins& bins);

// Fade of the nearby galaxies by view distance: 1e9 / D above 1e9 pc, (D - 10000) / 20000
// below 30000 pc, else 1.
float nearby_galaxy_fade(double view_distance);
// Fade of one galaxy at distance e from the camera with limits l2 < l1.
float galaxy_distance_fade(float f0, double e, double l1, double l2);

// Alpha and stride of a distant layer (galaxies: ramp 5e7, 5e8, 3e9 pc; quasars 3e8, 1.9e10,
// 1.9e10), before the thinning setting. stride 0: nothing drawn.
struct sdss_plan {
    float alpha = 0;
    float point_size = 1;
    int stride = 0;
};
sdss_plan plan_sdss_layer(double view_distance, float pixel_angle, float size, double d0,
                          double d1, double d2, int thinning);

// The colour of distant-galaxy bin i of n: B-V from 2.0 (bin 0) to -0.2 (last bin).
vec3f sdss_galaxy_bin_colour(int bin, int bin_count);

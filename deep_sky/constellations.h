#pragma once
// The 88 constellations of "constellation_HIP.dat" (names, label positions, stick figures by HIP
// number, boundaries) and the illustrations of "cnst_illust.dat", mapped onto the sky.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "deep_sky/constellation_format.h"
#include "foundation/bspline.h"
#include "foundation/math_types.h"

struct constellation_record {
    std::string abbreviation;  // three letters; matched case-blind (find_constellation)
    std::string name_en;
    std::string name_ja;        // UTF-8, without the trailing 座
    std::string name_ja_label;  // name_ja followed by 座 with its reading, as drawn
    vec3f label_direction;      // unit vector, equatorial
    std::vector<std::vector<std::int32_t>> stick_lines;  // HIP numbers; -2 is omega Centauri
    std::vector<constellation_boundary_point> boundary;  // degrees, equatorial
};

// A stick-figure entry that stands for the globular cluster omega Centauri, not a star.
constexpr std::int32_t omega_centauri_stick_point = -2;

// In file order.
extern std::vector<constellation_record> constellation_list;

// One illustration: polylines of unit vectors in the scene frame.
struct constellation_figure {
    std::vector<std::vector<vec3f>> polylines;
    // The cap of the sky that holds every point (its centre and the cosine of its angular
    // radius), so that a frame can pass over figures outside its view; -1 is the whole sky.
    vec3f centre{0, 0, 1};
    float cos_radius = -1;
};
extern std::vector<constellation_figure> constellation_figure_list;

// The space view fades the constellations out between these view distances (parsecs).
double constellation_fade_start();  // 400 AU
double constellation_fade_end();    // 1000 AU

// The record of the file's layout as the program keeps it: names in UTF-8, the label position
// as a direction.
constellation_record make_constellation_record(const constellation_file_record& file_record);

// Clears the list and reads the file; false when it cannot be opened. Reading stops at the first
// record that cannot be read.
bool read_constellations(const std::string& path);
// The loader's step: "constellation_HIP.dat" from the data directory.
bool read_constellations();

// Clears the figure list and reads the file; false when it cannot be opened. Reading stops at
// the first figure that cannot be read, keeping those before it.
bool read_constellation_figures(const std::string& path);
// The loader's step: "cnst_illust.dat" from the data directory (no figures when it is missing).
bool read_constellation_figures();
// The figures of the file's bytes, up to the first that cannot be read.
std::vector<constellation_figure> decode_constellation_figures(std::string_view bytes);


struct view_state;
// The four layers (constellation_drawing.cpp), in the modelview of the sky pass or of the space
// view's layers; the callers test the display bits.
void draw_constellation_lines(const view_state& state);
void draw_constellation_boundaries(const view_state& state);
void draw_constellation_figures(const view_state& state);
void draw_constellation_names(const view_state& state);

#pragma once
// The sky tiles of the star table: the stars grouped by their direction from the Sun, each
// tile's stars brightest first, so a sky frame reads only the tiles in view and, in each, only
// the stars bright enough to be drawn (and the few it must place for a label or a mark).
#include <cstdint>
#include <vector>

#include "deep_sky/star_brightness.h"
#include "foundation/math_types.h"

struct star_tile {
    vec3d centre{0, 0, 1};                 // unit direction from the Sun
    double cos_radius = -1, sin_radius = 0;  // the cone about centre holding every star of it
    double nearest = 0;                    // the smallest distance of its stars from the Sun, pc
    std::uint32_t begin = 0, end = 0;      // its stars' positions in the index order
};

// Everything by position in the index order, tile after tile. The last tile holds the stars no
// cone can hold (at the Sun, or with numbers out of range): it is read in every frame, whole.
struct star_tile_index {
    std::vector<star_tile> tiles;
    std::vector<std::uint32_t> star;  // table position
    std::vector<double> x, y, z;      // parsecs, as in the table
    std::vector<double> luminosity;
    std::vector<double> key;  // luminosity / distance² from the Sun: brightness / k seen from it
    std::uint32_t loose_begin = 0;  // where that last tile starts (the size when there is none)
};

// Cells per cube face edge: 6 x 16 x 16 tiles of about 5.6 degrees.
constexpr int star_tile_grid = 16;

star_tile_index build_star_tile_index(const std::vector<vec3d>& positions,
                                      const std::vector<float>& luminosities,
                                      int grid = star_tile_grid);

// A run [begin, end) of the index order.
struct star_order_run {
    std::uint32_t begin = 0, end = 0;
};

// The runs a sphere frame (project_star_on_sphere with these params) must project: every star
// whose point can be visible there and whose brightness can exceed least_brightness, plus the
// stars flagged in keep (by order position; empty for none) whose point can be visible.
// least_brightness <= 0 keeps every star of the tiles in view. A star left out is surely
// hidden or no brighter than least_brightness.
void select_sphere_runs(const star_tile_index& index, const star_projection_params& params,
                        double least_brightness, const std::vector<std::uint8_t>& keep,
                        std::vector<star_order_run>& runs);

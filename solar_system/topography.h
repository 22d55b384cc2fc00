#pragma once
// Planetary topography of the Earth and Mars: a grid of latitude-longitude tiles, each a
// pyramid of height grids (metres), read from "earth_topo.dat" / "mars_topo.dat". `body` is the
// planet number of core/body_numbers.h (planet_earth, planet_mars); other planets have no relief.
#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "core/body_numbers.h"
#include "foundation/math_types.h"

// Limits of the drawing buffers: a file beyond them is refused.
inline constexpr int topography_max_levels = 10;
inline constexpr int topography_max_cells = 256;

struct topography_level {
    int columns = 0, rows = 0;
    // (rows + 3) x (columns + 3), north to south; grid point (r, c) at
    // (r + 1) (columns + 3) + c + 1, r = -1..rows + 1, c = -1..columns + 1.
    std::vector<std::int16_t> heights;
    // Rows -1..rows + 1 (colatitude) and columns -1..columns + 1 (longitude + 180).
    std::vector<float> row_cos, row_sin, column_cos, column_sin;
    unsigned texture = 0;
    float u_west = 0, v_north = 0, u_east = 0, v_south = 0;

    std::int16_t at(int r, int c) const {
        return heights[static_cast<std::size_t>((r + 1) * (columns + 3) + c + 1)];
    }
};

struct topography_tile {
    int last_level = 0;
    float lon_min = 0, lon_max = 0, lat_max = 0, lat_min = 0;
    // North-west, north-east, south-west, south-east.
    std::array<vec3f, 4> corners{};
    vec3f centre{};
    float angular_size = 0;  // radians
    std::vector<topography_level> levels;
};

struct topography_map {
    float radius = 1;
    std::atomic<float> exaggeration{1};
    unsigned default_texture = 0;
    float rotation = 0;
    int columns = 0, rows = 0;
    std::vector<topography_tile> tiles;
};

extern topography_map earth_topography;
extern topography_map mars_topography;
// The map of planet_earth or planet_mars; an empty map for any other body.
topography_map& topography_of(int body);

// Unit vector of a longitude and latitude (degrees) in the body frame.
vec3f topography_unit_vector(float lon, float lat);

// Replaces the map's tiles with the file's. False, with the map unchanged, when the file cannot
// be opened or does not hold a consistent relief (the reason then in error).
bool read_topography(topography_map& map, const std::string& path, std::string* error = nullptr);
bool read_topography_bytes(topography_map& map, const std::vector<unsigned char>& bytes,
                           std::string& error);
void set_topography_longitude_offset(topography_map& map, double degrees);
std::int16_t topography_height(const topography_map& map, double lon, double lat);
vec3f surface_point(const topography_map& map, double lon, double lat);

// The level drawn for a tile of apparent size t (squared, radians²); one coarser while moving.
int topography_level_for(double apparent_size_squared, int last_level, bool moving);
// Whether the relief is drawn at all under a model-view with squared translation d2 and
// squared scale s2: 0 nothing (eye inside), 1 the plain sphere, 2 the tiles.
int topography_draw_mode(double d2, double s2);

// Body-number forms used by the loading and the body drawers.
bool read_topography(int body, const std::string& path);
void set_relief_scale_from_setting(int body);
void set_topography_longitude_offset(int body, double degrees);
bool topography_loaded(int body);
std::int16_t topography_height(int body, double lon, double lat);

struct view_frustum;
// The relief in the body's unit-sphere model-view; the plain sphere without tiles.
void draw_topography(int body, const view_frustum& frustum);
void draw_topography(topography_map& map, const view_frustum& frustum);
// Levels 4 and above of the tiles under a texture rectangle get their own texture.
void assign_topography_detail_texture(int body, int longitude_cell, int latitude_cell,
                                      int longitude_cells, int latitude_cells, float u0, float v0,
                                      float du, float dv, unsigned texture);
void set_topography_default_texture(int body, unsigned texture);

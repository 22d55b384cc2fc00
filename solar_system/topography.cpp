/*
 * Loads the relief of the Earth and Mars, answers height queries and holds the texture rectangles
 * and level choices used for drawing. A file is read whole into bytes, checked and decoded into a
 * fresh list of tiles, and moved into the map only once it has proved consistent. Derived tables
 * of angles, corners and texture edges are filled in during decoding. Longitude offsets and detail
 * textures change those loaded tiles, so they have to follow the reading: a new read replaces the
 * tiles and their texture settings. The body-number functions pick a map through topography_of and
 * pass the work on.
 */
#include "solar_system/topography.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "foundation/units.h"
#include "solar_system/body_appearance.h"

topography_map earth_topography;
topography_map mars_topography;

namespace {

// Stands in for bodies without relief, so that topography_of can return a reference for any
// number.
topography_map no_topography;

constexpr double degrees_to_radians = 3.14159265358979323846 / 180.0;

// Little-endian reader that never runs past the end.
struct byte_reader {
    // Held by reference: the byte vector must outlive the reader.
    const std::vector<unsigned char>& bytes;
    std::size_t at = 0;

    // Relies on at never passing the end, as the subtraction is unsigned and would wrap to a huge
    // value. Code that moves at directly must check the space first.
    std::size_t left() const { return bytes.size() - at; }
    bool u32(std::uint32_t& v) {
        if (left() < 4) return false;
        v = static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
            static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
            static_cast<std::uint32_t>(bytes[at + 3]) << 24;
        at += 4;
        return true;
    }
    bool i32(std::int32_t& v) {
        std::uint32_t u = 0;
        if (!u32(u)) return false;
        std::memcpy(&v, &u, 4);
        return true;
    }
    bool f32(float& v) {
        std::uint32_t u = 0;
        if (!u32(u)) return false;
        // Copies the bit pattern, so a NaN or infinity in the file comes through and the caller
        // has to test for it.
        std::memcpy(&v, &u, 4);
        return true;
    }
};

float wrap_degrees_360(double d) {
    double w = std::fmod(d, 360.0);
    // fmod keeps the sign of its argument: -30 stays -30 and becomes 330 here.
    if (w < 0) w += 360.0;
    return static_cast<float>(w);
}

float wrap_unit(float u) {
    float w = u - std::floor(u);
    // For a tiny negative u the float subtraction can round up to exactly 1, which belongs at 0.
    if (w >= 1) w = 0;
    return w;
}

void fill_level_tables(const topography_tile& t, topography_level& l) {
    // The tables match the height grid: rows + 1 grid lines bound the cells, and one border line
    // lies beyond the tile on either side. Index r + 1 therefore holds row r, starting at -1.
    l.row_cos.resize(static_cast<std::size_t>(l.rows + 3));
    l.row_sin.resize(l.row_cos.size());
    for (int r = -1; r <= l.rows + 1; ++r) {
        // Row 0 is the north edge and row l.rows the south edge: from 60 to 30 degrees in 10 rows,
        // row 2 lies at latitude 54, colatitude 36.
        const double colat = 90.0 - (t.lat_max + r * (t.lat_min - t.lat_max) / l.rows);
        l.row_cos[static_cast<std::size_t>(r + 1)] =
            static_cast<float>(std::cos(colat * degrees_to_radians));
        l.row_sin[static_cast<std::size_t>(r + 1)] =
            static_cast<float>(std::sin(colat * degrees_to_radians));
    }
    l.column_cos.resize(static_cast<std::size_t>(l.columns + 3));
    l.column_sin.resize(l.column_cos.size());
    for (int c = -1; c <= l.columns + 1; ++c) {
        const double lon =
            wrap_degrees_360(t.lon_min + 180.0 + c * (t.lon_max - t.lon_min) / l.columns);
        l.column_cos[static_cast<std::size_t>(c + 1)] =
            static_cast<float>(std::cos(lon * degrees_to_radians));
        l.column_sin[static_cast<std::size_t>(c + 1)] =
            static_cast<float>(std::sin(lon * degrees_to_radians));
    }
    // Default rectangle on a texture covering the whole planet: longitude -180 to 180 maps to u 0
    // to 1, and latitude -90 to 90 to v 0 to 1.
    l.u_west = (t.lon_min + 180) / 360;
    l.u_east = (t.lon_max + 180) / 360;
    l.v_north = t.lat_max / 180 + 0.5f;
    l.v_south = t.lat_min / 180 + 0.5f;
}

void fill_tile_geometry(topography_tile& t) {
    t.corners = {topography_unit_vector(t.lon_min, t.lat_max),
                 topography_unit_vector(t.lon_max, t.lat_max),
                 topography_unit_vector(t.lon_min, t.lat_min),
                 topography_unit_vector(t.lon_max, t.lat_min)};
    const float lon = (t.lon_min + t.lon_max) / 2, lat = (t.lat_max + t.lat_min) / 2;
    t.centre = topography_unit_vector(lon, lat);
    const double colat = (90.0 - lat) * degrees_to_radians;
    // The larger of height and width, the width shrunk by the cosine of the latitude (the sine of
    // the colatitude). A 30 by 30 degree tile centred on latitude 45 measures 30 against about 21,
    // so its size is 60 degrees, about 1.05 radians.
    const double a = std::max<double>(std::fabs(t.lat_max - t.lat_min),
                              std::fabs(t.lon_max - t.lon_min) * std::sin(colat));
    t.angular_size = static_cast<float>(2 * a * degrees_to_radians);
}

bool refuse(std::string& error, const std::string& why) {
    error = why;
    return false;
}

}  // namespace

topography_map& topography_of(int body) {
    if (body == planet_earth) return earth_topography;
    if (body == planet_mars) return mars_topography;
    // Emptied at each request, so the shared map reports no relief even if a caller had put tiles
    // in it.
    no_topography.tiles.clear();
    return no_topography;
}

vec3f topography_unit_vector(float lon, float lat) {
    // The 180 degree shift puts longitude -180 on the +x axis and matches the column tables;
    // latitude 90 points along +z.
    const float a = (lon + 180) * static_cast<float>(degrees_to_radians);
    const float b = lat * static_cast<float>(degrees_to_radians);
    return {std::cos(a) * std::cos(b), std::sin(a) * std::cos(b), std::sin(b)};
}

// Decodes into local variables and touches the map only after the last tile has passed, which is
// what leaves the old relief intact on failure. Bytes left over after the last tile are ignored.
bool read_topography_bytes(topography_map& map, const std::vector<unsigned char>& bytes,
                           std::string& error) {
    byte_reader in{bytes};
    std::int32_t unused = 0, columns = 0, rows = 0;
    float radius = 0;
    if (!in.i32(unused) || !in.f32(radius) || !in.i32(columns) || !in.i32(rows))
        return refuse(error, "the header is cut short");
    if (!std::isfinite(radius) || !(radius > 0)) return refuse(error, "the radius is not positive");
    if (columns <= 0 || rows <= 0) return refuse(error, "the tile grid is empty");
    // The smallest tile takes 16 + 4 + 12 + 32 bytes: more tiles than that do not fit.
    const std::uint64_t tile_count = static_cast<std::uint64_t>(columns) * rows;
    if (tile_count > in.left() / 64) return refuse(error, "the tile grid does not fit the file");

    std::vector<topography_tile> tiles(static_cast<std::size_t>(tile_count));
    for (std::size_t k = 0; k < tiles.size(); ++k) {
        topography_tile& t = tiles[k];
        std::int32_t last = 0;
        if (!in.f32(t.lon_min) || !in.f32(t.lon_max) || !in.f32(t.lat_max) || !in.f32(t.lat_min) ||
            !in.i32(last))
            return refuse(error, "tile " + std::to_string(k) + " is cut short");
        if (!std::isfinite(t.lon_min) || !std::isfinite(t.lon_max) || !std::isfinite(t.lat_max) ||
            !std::isfinite(t.lat_min) || !(t.lon_max > t.lon_min) || !(t.lat_max > t.lat_min) ||
            t.lat_max > 90 || t.lat_min < -90 || t.lon_max - t.lon_min > 360)
            return refuse(error, "tile " + std::to_string(k) + " has impossible edges");
        // The file gives the index of the last level, not the count: 0 means one level and 9 is
        // the highest accepted.
        if (last < 0 || last >= topography_max_levels)
            return refuse(error, "tile " + std::to_string(k) + " has " + std::to_string(last + 1) +
                                     " levels");
        t.last_level = last;
        t.levels.resize(static_cast<std::size_t>(last + 1));
        for (topography_level& l : t.levels) {
            std::int32_t level_columns = 0, level_rows = 0;
            if (!in.i32(unused) || !in.i32(level_columns) || !in.i32(level_rows))
                return refuse(error, "tile " + std::to_string(k) + " is cut short");
            if (level_columns <= 0 || level_rows <= 0 || level_columns > topography_max_cells ||
                level_rows > topography_max_cells)
                return refuse(error, "tile " + std::to_string(k) + " has a level of " +
                                         std::to_string(level_columns) + " x " +
                                         std::to_string(level_rows) + " cells");
            l.columns = level_columns;
            l.rows = level_rows;
            const std::size_t n = static_cast<std::size_t>(level_rows + 3) *
                                  static_cast<std::size_t>(level_columns + 3);
            // Checked before the resize and in units of two bytes, so a short file is refused
            // without reading past its end.
            if (in.left() / 2 < n) return refuse(error, "tile " + std::to_string(k) + " is cut short");
            l.heights.resize(n);
            for (std::size_t i = 0; i < n; ++i) {
                const unsigned v = bytes[in.at] | static_cast<unsigned>(bytes[in.at + 1]) << 8;
                in.at += 2;
                // Heights are signed: bytes FF FF give 65535, which becomes -1.
                l.heights[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
            }
            // Needs the tile edges and the level's rows and columns, which are set by now.
            fill_level_tables(t, l);
        }
        fill_tile_geometry(t);
    }
    // Exaggeration, rotation and default texture are not in the file and keep their values.
    map.radius = radius;
    map.columns = columns;
    map.rows = rows;
    map.tiles = std::move(tiles);
    return true;
}

bool read_topography(topography_map& map, const std::string& path, std::string* error) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        // The body-number overload compares this exact text to stay silent about a missing file;
        // change both together.
        if (error != nullptr) *error = "cannot be opened";
        return false;
    }
    std::vector<unsigned char> bytes;
    unsigned char buffer[65536];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    std::string why;
    if (failed) why = "cannot be read";
    const bool ok = !failed && read_topography_bytes(map, bytes, why);
    if (!ok && error != nullptr) *error = why;
    return ok;
}

void set_topography_longitude_offset(topography_map& map, double degrees) {
    map.rotation = static_cast<float>(degrees);
    // A fraction of a full turn: 90 degrees gives 0.25, so a tile from u 0.5 to 1.0 moves to 0.75
    // to 1.25. The east edge may pass 1, which keeps it east of the west edge.
    const float shift = static_cast<float>(degrees / 360.0);
    for (topography_tile& t : map.tiles)
        for (topography_level& l : t.levels) {
            // The rectangle keeps its width; only its west edge wraps.
            const float width = l.u_east - l.u_west;
            l.u_west = wrap_unit(l.u_west + shift);
            l.u_east = l.u_west + width;
        }
}

// Finds the tile by arithmetic, then blends the four surrounding heights of its finest level. An
// empty map or a position that is not finite gives 0.
std::int16_t topography_height(const topography_map& map, double lon, double lat) {
    if (map.tiles.empty() || !std::isfinite(lon) || !std::isfinite(lat)) return 0;
    // Longitude and tile column wrap together, so 180 lands on the -180 edge of column 0.
    lon = std::fmod(lon + 180.0, 360.0);
    if (lon < 0) lon += 360.0;
    lon -= 180.0;
    // Assumes equal tiles stored row by row from the north-west. With 12 columns, longitude 10
    // gives 190 * 12 / 360 = 6.33, column 6; the minimum guards against rounding up to one past
    // the last.
    const int column = std::min(map.columns - 1,
                                static_cast<int>((lon + 180.0) * map.columns / 360.0));
    const int row =
        std::clamp(static_cast<int>((90.0 - lat) * map.rows / 180.0), 0, map.rows - 1);
    const topography_tile& t =
        map.tiles[static_cast<std::size_t>(row) * static_cast<std::size_t>(map.columns) +
                  static_cast<std::size_t>(column)];
    const double x = (lon - t.lon_min) / (t.lon_max - t.lon_min);
    const double y = (t.lat_max - lat) / (t.lat_max - t.lat_min);
    // The tile's own edges have the last word: a place outside them, including a latitude beyond a
    // pole that was clamped to an end row, gives 0.
    if (!(x >= 0 && x <= 1 && y >= 0 && y <= 1)) return 0;
    const topography_level& l = t.levels.back();
    // On the south edge y is 1 and r equals l.rows; the row r + 1 read below is then the stored
    // border row. Columns work alike at the east edge.
    const int r = std::min(l.rows, static_cast<int>(y * l.rows));
    const int c = std::min(l.columns, static_cast<int>(x * l.columns));
    const double fy = y * l.rows - r, fx = x * l.columns - c;
    const double h = l.at(r, c) * (1 - fy) * (1 - fx) + l.at(r, c + 1) * fx * (1 - fy) +
                     l.at(r + 1, c + 1) * fx * fy + l.at(r + 1, c) * fy * (1 - fx);
    // The cast drops the fraction towards zero: 12.7 becomes 12 and -12.7 becomes -12.
    return static_cast<std::int16_t>(h);
}

vec3f surface_point(const topography_map& map, double lon, double lat) {
    const vec3f u = topography_unit_vector(static_cast<float>(lon), static_cast<float>(lat));
    if (map.tiles.empty()) return u;
    // The result is in units of the body's radius, so height and map.radius must share a unit:
    // 6000 at exaggeration 10 over a radius of 6000000 gives a factor of 1.01.
    const float s = 1 + topography_height(map, lon, lat) * map.exaggeration.load() / map.radius;
    return {u.x * s, u.y * s, u.z * s};
}

int topography_level_for(double t, int last_level, bool moving) {
    int level = 0;
    for (int w = last_level; w >= 0; --w) {
        const double size = std::ldexp(0.0034906585289636027, w);
        if (size * size < t) {
            level = w;
            break;
        }
    }
    if (moving && level > 0) --level;
    return level;
}

int topography_draw_mode(double d2, double s2) {
    // Written as a negated comparison so that a NaN also ends in drawing nothing.
    if (!(d2 - s2 > 0)) return 0;
    const double limit = std::tan(0.10471975803375244);
    // The limit is the tangent of about 6 degrees, squared to avoid square roots: roughly 0.011.
    // With s2 = 1, d2 = 100 gives 0.01 and the plain sphere, while d2 = 81 gives 0.012 and the
    // tiles.
    return s2 / d2 < limit * limit ? 1 : 2;
}

bool read_topography(int body, const std::string& path) {
    topography_map& map = topography_of(body);
    // Compared by address, so a body without relief is turned away before a file is opened.
    if (&map == &no_topography) return false;
    std::string error;
    if (read_topography(map, path, &error)) return true;
    // A missing file quietly leaves the relief out; a broken one is worth a word.
    if (error != "cannot be opened")
        std::fprintf(stderr, "Celvan: %s: %s; the planet is drawn without relief\n", path.c_str(),
                     error.c_str());
    return false;
}

void set_relief_scale_from_setting(int body) {
    // Copies the setting into the map's atomic, which the height and surface calculations load; a
    // changed setting has no effect on them until this runs.
    topography_of(body).exaggeration.store(relief_exaggeration());
}

void set_topography_longitude_offset(int body, double degrees) {
    set_topography_longitude_offset(topography_of(body), degrees);
}

bool topography_loaded(int body) {
    return !topography_of(body).tiles.empty();
}

std::int16_t topography_height(int body, double lon, double lat) {
    return topography_height(topography_of(body), lon, lat);
}

void assign_topography_detail_texture(int body, int longitude_cell, int latitude_cell,
                                      int longitude_cells, int latitude_cells, float u0, float v0,
                                      float du, float dv, unsigned texture) {
    topography_map& map = topography_of(body);
    for (int i = 0; i < latitude_cells; ++i) {
        const int row = latitude_cell + i;
        // Cells outside the grid are skipped, so a rectangle may overhang the map, and a map with
        // no rows is left alone.
        if (row < 0 || row >= map.rows) continue;
        for (int j = 0; j < longitude_cells; ++j) {
            const int column = longitude_cell + j;
            if (column < 0 || column >= map.columns) continue;
            topography_tile& t =
                map.tiles[static_cast<std::size_t>(row) * static_cast<std::size_t>(map.columns) +
                          static_cast<std::size_t>(column)];
            if (t.levels.size() <= 3) continue;
            for (std::size_t w = 4; w < t.levels.size(); ++w) {
                topography_level& l = t.levels[w];
                l.texture = texture;
                // The rectangle is split evenly among its cells, counted from its north-west
                // corner even where some are skipped: with u0 = 0 and du = 0.25, cell j = 2 spans
                // 0.5 to 0.75.
                l.u_west = u0 + j * du;
                l.u_east = u0 + (j + 1) * du;
                l.v_north = v0 + i * dv;
                l.v_south = v0 + (i + 1) * dv;
            }
        }
    }
}

void set_topography_default_texture(int body, unsigned texture) {
    topography_of(body).default_texture = texture;
}

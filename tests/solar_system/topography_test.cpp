/*
 * Builds a tiny height file in memory, reads it with the real reader and checks what follows from
 * it: sampled heights, surface points, tile geometry and texture coordinates. The same bytes, cut
 * short or with one field changed, show that the reader refuses bad input without changing the
 * map. Level choice and draw mode are checked on plain numbers, without a map. Several tests share
 * one loaded map, so a test that changes it has to put it back.
 */
#include "solar_system/topography.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/record_bytes.h"

namespace {

// 2 x 2 tiles of 180 x 90 degrees, one level of 2 x 2 cells each; the extended grid point
// (r, c) of tile k holds 1000 k + 100 (r + 1) + 10 (c + 1), a plane, so bilinear sampling of it
// is exact.
std::vector<unsigned char> small_file(int cells = 2) {
    std::vector<unsigned char> out;
    // The header is 16 bytes, with the body radius of 1000 m at offset 4 and the column and row
    // counts after it. The tests that patch or cut the bytes rely on this layout.
    append_le_u32(out, 0);
    append_le_f32(out, 1000);
    append_le_u32(out, 2);
    append_le_u32(out, 2);
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column) {
            const int k = row * 2 + column;
            append_le_f32(out, -180.0f + 180 * column);
            append_le_f32(out, 0.0f + 180 * column);
            append_le_f32(out, 90.0f - 90 * row);
            append_le_f32(out, 0.0f - 90 * row);
            append_le_u32(out, 0);
            append_le_u32(out, 0);
            append_le_u32(out, static_cast<std::uint32_t>(cells));
            append_le_u32(out, static_cast<std::uint32_t>(cells));
            // The grid has cells + 1 points a side plus one extra point beyond each edge, so 5 x 5
            // heights for two cells. With 32 bytes of tile fields and 50 of heights, four tiles
            // and the header make 344 bytes.
            for (int r = -1; r <= cells + 1; ++r)
                for (int c = -1; c <= cells + 1; ++c) {
                    // The largest value is 3000 + 400 + 40 = 3440, which fits in two bytes,
                    // written low byte first.
                    const int h = 1000 * k + 100 * (r + 1) + 10 * (c + 1);
                    out.push_back(static_cast<unsigned char>(h & 0xff));
                    out.push_back(static_cast<unsigned char>(h >> 8));
                }
        }
    return out;
}

topography_map& loaded_map() {
    // The map is filled on first use and then lives until the program ends, so tests may run in
    // any order or alone.
    static topography_map map;
    std::string error;
    if (map.tiles.empty()) {
        EXPECT_TRUE(read_topography_bytes(map, small_file(), error)) << error;
    }
    return map;
}

}  // namespace

TEST(topography, height_at_corners_edges_meridian_and_poles) {
    const topography_map& map = loaded_map();
    struct point {
        const char* what;
        double lon, lat;
        int expected;
    };
    // A cell spans 90 x 45 degrees. At (-135, 45) the point lies half a cell east and one cell
    // south of tile 0's corner, which gives 100 x 2 + 10 x 1.5 = 215. On a shared edge the tile to
    // the east or south wins: at (-90, 0) tile 2 gives 2120, where tile 0 would give 320.
    const point points[] = {
        {"north-west corner of tile 0", -180, 90, 110},
        {"inside tile 0", -135, 45, 215},
        {"180 E wraps onto -180", 180, 90, 110},
        {"beyond 180 wraps", 225, 45, 215},
        {"below -180 wraps", -315, 45, 1215},
        {"lon 0 starts tile 1", 0, 45, 1210},
        {"north pole", 45, 90, 1115},
        {"south pole: the extra row", -135, -90, 2315},
        {"equator starts the southern row", -90, 0, 2120},
        {"east edge of tile 1 near 180", 179.999999, 45, 1230},
    };
    for (const point& p : points)
        EXPECT_NEAR(topography_height(map, p.lon, p.lat), p.expected, 1) << p.what;
}

TEST(topography, no_tiles_means_sea_level_and_unit_sphere) {
    topography_map empty;
    EXPECT_EQ(topography_height(empty, 86.9, 27.9), 0);
    const vec3f p = surface_point(empty, 0, 0);
    EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 1, 1e-6);
    // A NaN longitude belongs to no tile, and it must give sea level rather than reach a tile
    // index.
    EXPECT_EQ(topography_height(loaded_map(), NAN, 0), 0);
}

TEST(topography, surface_point_lifts_by_exaggerated_height) {
    topography_map& map = loaded_map();
    map.exaggeration.store(10);
    const vec3f p = surface_point(map, -135, 45);  // 215 m on a 1000 m body
    EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 1 + 2150.0 / 1000, 1e-4);
    // The shared map goes back to true scale, because other tests sample the same object.
    map.exaggeration.store(1);
}

TEST(topography, reader_refuses_every_truncation_and_keeps_what_it_had) {
    const std::vector<unsigned char> full = small_file();
    // Every length from empty to one byte short is tried, so the cut falls inside each field in
    // turn. The map already holds four tiles, which shows that a failed read does not replace a
    // good map.
    for (std::size_t n = 0; n < full.size(); ++n) {
        topography_map map;
        std::string error;
        ASSERT_TRUE(read_topography_bytes(map, full, error));
        const std::vector<unsigned char> cut(full.begin(), full.begin() + static_cast<long>(n));
        EXPECT_FALSE(read_topography_bytes(map, cut, error)) << n << " bytes";
        EXPECT_EQ(map.tiles.size(), 4u) << n << " bytes";
        EXPECT_FALSE(error.empty());
    }
}

TEST(topography, reader_refuses_inconsistent_counts) {
    struct bad_field {
        const char* what;
        std::size_t offset;
        std::uint32_t value;
    };
    // Offsets: header 16 bytes; tile 0's edges 16..31, its last level 32, level 0 at 36.
    const bad_field cases[] = {
        {"radius 0", 4, 0},
        {"no columns", 8, 0},
        {"negative rows", 12, 0xffffffffu},
        {"a grid far larger than the file", 8, 0x40000000u},
        {"west edge east of the east edge", 16, 0x43340000u},  // 180.0f
        {"eleven levels", 32, 10},
        {"negative last level", 32, 0xfffffff0u},
        {"a level without cells", 40, 0},
        {"a level of 257 cells", 44, 257},
        {"a level claiming more heights than remain", 40, 200},
    };
    for (const bad_field& b : cases) {
        std::vector<unsigned char> bytes = small_file();
        for (int i = 0; i < 4; ++i)
            bytes[b.offset + static_cast<std::size_t>(i)] =
                static_cast<unsigned char>(b.value >> (8 * i));
        topography_map map;
        std::string error;
        EXPECT_FALSE(read_topography_bytes(map, bytes, error)) << b.what;
        EXPECT_TRUE(map.tiles.empty()) << b.what;
    }
}

TEST(topography, missing_file_leaves_the_map_alone) {
    topography_map map;
    std::string error;
    EXPECT_FALSE(read_topography(map, "/nonexistent/earth_topo.dat", &error));
    EXPECT_TRUE(map.tiles.empty());
}

TEST(topography, tile_geometry_after_reading) {
    const topography_tile& t = loaded_map().tiles[0];  // -180..0, 90..0
    // North-west corner at longitude -180: angle 0 in the body frame, on the pole.
    EXPECT_NEAR(t.corners[0].z, 1, 1e-6);
    EXPECT_NEAR(t.corners[2].x, 1, 1e-6);  // south-west: (-180, 0)
    // Twice the tile's 180-degree width, scaled by the sine of 45 degrees and turned into radians:
    // about 4.44.
    EXPECT_NEAR(t.angular_size, 2 * 180 * std::sin(45 * M_PI / 180) * M_PI / 180, 1e-4);
}

TEST(topography, level_for_a_table_of_camera_distances) {
    // A 2-degree tile under the camera on a unit sphere: t = (4 degrees)^2 / (D - 1)^2, and
    // level w is taken while 2^w x 0.2 degrees stays below sqrt(t).
    const double a = 4 * M_PI / 180;
    struct row {
        double height;  // D - 1, in radii
        bool moving;
        int level;
    };
    // At height 7 the root of t is 4 / 7 = 0.57 degrees, which lies between 0.4 and 0.8, so level
    // 1. At height 1 the rule alone would reach level 4, but the tile's last level, 3, caps it.
    // Motion takes one level off, never going below 0.
    const row rows[] = {{25, false, 0}, {15, false, 0}, {7, false, 1},  {4, false, 2},
                        {2, false, 3},  {1, false, 3},  {0.1, false, 3}, {0.1, true, 2},
                        {15, true, 0}};
    for (const row& r : rows)
        EXPECT_EQ(topography_level_for(a * a / (r.height * r.height), 3, r.moving), r.level)
            << r.height << (r.moving ? " moving" : "");
    EXPECT_EQ(topography_level_for(4, 9, false), 9);
}

TEST(topography, plain_sphere_below_six_degrees_and_nothing_inside) {
    const double t6 = std::tan(6 * M_PI / 180);
    // The squared distance comes first and the squared radius second, so (1, 4) puts the eye
    // inside the sphere.
    EXPECT_EQ(topography_draw_mode(1, 4), 0);  // eye inside
    EXPECT_EQ(topography_draw_mode(1, 1), 0);  // on the sphere
    EXPECT_EQ(topography_draw_mode(1, t6 * t6 * 0.99), 1);
    EXPECT_EQ(topography_draw_mode(1, t6 * t6 * 1.01), 2);
}

TEST(topography, longitude_offset_wraps_west_edge_and_keeps_width) {
    topography_map map;
    std::string error;
    ASSERT_TRUE(read_topography_bytes(map, small_file(), error));
    set_topography_longitude_offset(map, 180);
    EXPECT_EQ(map.rotation, 180);
    const topography_level& west = map.tiles[0].levels[0];  // u 0..0.5 before
    const topography_level& east = map.tiles[1].levels[0];  // u 0.5..1 before
    // Only the west edge wraps, and the east edge follows at the old width. Were both wrapped
    // separately, this tile's east edge would land on 0 instead of 1 and the texture would run
    // backwards.
    EXPECT_FLOAT_EQ(west.u_west, 0.5f);
    EXPECT_FLOAT_EQ(west.u_east, 1.0f);
    EXPECT_FLOAT_EQ(east.u_west, 0.0f);
    EXPECT_FLOAT_EQ(east.u_east, 0.5f);
    EXPECT_FLOAT_EQ(west.v_north, 1.0f);
    EXPECT_FLOAT_EQ(west.v_south, 0.5f);
}

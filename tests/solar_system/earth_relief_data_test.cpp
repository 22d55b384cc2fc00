// The built "earth_topo.dat" of the default data set (CELVAN_DATA_DIR): heights at known places
// as far as its source, SRTM sampled every 30 km over land from 60 N to 56 S, can show them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "solar_system/topography.h"

TEST(earth_relief_data, known_places_in_the_sources_range) {
    const char* data = std::getenv("CELVAN_DATA_DIR");
    if (!data || !std::ifstream(std::string(data) + "/earth_topo.dat"))
        GTEST_SKIP() << "no earth_topo.dat in CELVAN_DATA_DIR (scripts/build-data makes it)";
    topography_map map;
    std::string error;
    ASSERT_TRUE(read_topography(map, std::string(data) + "/earth_topo.dat", &error)) << error;
    EXPECT_EQ(map.columns, 180);
    EXPECT_EQ(map.rows, 90);
    EXPECT_FLOAT_EQ(map.radius, 6378140);
    struct place {
        const char* name;
        double lon, lat;
        int low, high;
    };
    const place places[] = {
        // A 30 km sample cannot hold the summit itself.
        {"Mt. Everest", 86.925, 27.988, 4500, 8850},
        {"Tibetan plateau", 90, 32, 4200, 5500},
        {"Altiplano", -68, -18, 3300, 4500},
        // The lowest land: within a cell of the shore the sample is still below sea level or low.
        {"Dead Sea", 35.5, 31.5, -450, 300},
        {"Death Valley", -116.9, 36.3, -100, 1500},
        {"Caspian Sea", 50, 42, -100, 100},
        // No bathymetry, and nothing beyond SRTM's latitudes.
        {"mid-Pacific", -150, 0, 0, 0},
        {"Antarctica", 0, -85, 0, 0},
    };
    for (const place& p : places) {
        const int h = topography_height(map, p.lon, p.lat);
        EXPECT_GE(h, p.low) << p.name;
        EXPECT_LE(h, p.high) << p.name;
    }
}

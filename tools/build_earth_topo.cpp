// Builds "earth_topo.dat" from Marble's srtm2 elevation tiles (marble-qt-data): the two level-0
// PNG tiles make one global 1350 x 675 grid of SRTM heights in metres (0.267 degrees a pixel).
// Usage: build_earth_topo <srtm2 directory> <output file>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/image_files.h"
#include "foundation/units.h"
#include "solar_system/topography.h"
#include "tools/lib/topography_sources.h"

namespace {

bool read_tile(const std::string& path, image_buffer& image) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    const bool ok = read_png(f, image) && image.channels >= 3;
    std::fclose(f);
    return ok;
}

struct block {
    int column, row, columns, rows;
};
// The Earth's detail images lie over these 2-degree tiles; they get one level more.
constexpr block detail_blocks[] = {{148, 17, 22, 22}, {9, 33, 10, 5}, {53, 51, 5, 10}};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: build_earth_topo <srtm2 directory> <output file>\n");
        return 2;
    }
    const std::string dir = argv[1];
    image_buffer west, east;
    if (!read_tile(dir + "/0/000000/000000_000000.png", west) ||
        !read_tile(dir + "/0/000000/000000_000001.png", east) || west.height != east.height ||
        west.width != east.width || west.width != west.height) {
        std::fprintf(stderr, "build_earth_topo: %s holds no pair of level-0 srtm2 tiles\n", argv[1]);
        return 1;
    }
    height_grid grid;
    grid.width = 2 * west.width;
    grid.height = west.height;
    grid.west_lon = -180;
    grid.step = 360.0 / grid.width;
    grid.metres.resize(static_cast<std::size_t>(grid.width) * grid.height);
    for (int half = 0; half < 2; ++half) {
        const image_buffer& im = half == 0 ? west : east;
        for (int y = 0; y < im.height; ++y)
            for (int x = 0; x < im.width; ++x) {
                // Images are stored bottom-up.
                const std::size_t i =
                    (static_cast<std::size_t>(im.height - 1 - y) * im.width + x) * im.channels;
                grid.metres[static_cast<std::size_t>(y) * grid.width + half * im.width + x] =
                    marble_srtm2_height(im.pixels[i + 1], im.pixels[i + 2]);
            }
    }
    // Nothing on land lies below the Dead Sea's shore or above Everest.
    const int replaced = clean_height_grid(grid, -450, 8850, 1500);

    pyramid_layout layout;
    layout.radius = static_cast<float>(earth_equatorial_radius_km * 1000);
    for (const block& b : detail_blocks)
        for (int i = 0; i < b.rows; ++i)
            for (int j = 0; j < b.columns; ++j)
                layout.deeper_tiles.push_back((b.row + i) * layout.columns + b.column + j);
    const std::vector<unsigned char> bytes = build_topography_file(grid, layout);
    std::FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() ||
        std::fclose(out) != 0) {
        std::fprintf(stderr, "build_earth_topo: cannot write %s\n", argv[2]);
        return 1;
    }

    // What the program reads back at a few known places.
    topography_map map;
    std::string error;
    if (!read_topography(map, argv[2], &error)) {
        std::fprintf(stderr, "build_earth_topo: %s does not read back: %s\n", argv[2], error.c_str());
        return 1;
    }
    std::printf("earth_topo.dat: %dx%d grid, %d voids and spikes filled, %zu bytes\n", grid.width,
                grid.height, replaced, bytes.size());
    struct place {
        const char* name;
        double lon, lat;
    };
    const place places[] = {{"Mt. Everest", 86.925, 27.988}, {"Tibetan plateau", 90, 32},
                            {"Altiplano", -68, -18},        {"Dead Sea", 35.5, 31.5},
                            {"Death Valley", -116.9, 36.3}, {"mid-Pacific", -150, 0}};
    for (const place& p : places)
        std::printf("  %-16s %6d m\n", p.name, topography_height(map, p.lon, p.lat));
    return 0;
}

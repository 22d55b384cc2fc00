// Builds "mars_topo.dat" from a global MOLA MEGDR topography grid of NASA's PDS (for example
// megt90n000cb.img with its megt90n000cb.lbl, 4 pixels a degree, heights in metres above the
// areoid). No package ships one, so the data set has no Mars relief until this is run.
// Usage: build_mars_topo <label .lbl> <image .img> <output file>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "solar_system/topography.h"
#include "tools/lib/topography_sources.h"

namespace {

bool slurp(const char* path, std::vector<unsigned char>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: build_mars_topo <label .lbl> <image .img> <output file>\n");
        return 2;
    }
    std::vector<unsigned char> label_bytes, image;
    if (!slurp(argv[1], label_bytes) || !slurp(argv[2], image)) {
        std::fprintf(stderr, "build_mars_topo: cannot read %s or %s\n", argv[1], argv[2]);
        return 1;
    }
    megdr_label label;
    height_grid grid;
    std::string error;
    if (!parse_megdr_label(std::string(label_bytes.begin(), label_bytes.end()), label, error) ||
        !read_megdr_grid(label, image, grid, error)) {
        std::fprintf(stderr, "build_mars_topo: %s\n", error.c_str());
        return 1;
    }
    pyramid_layout layout;
    layout.radius = 3396190;
    // No level finer than the grid: a 2-degree tile spans 2 x resolution pixels.
    const double pixels = 2 * label.map_resolution;
    layout.default_last_level =
        std::clamp(static_cast<int>(std::floor(std::log2(pixels))), 0, 8);
    const std::vector<unsigned char> bytes = build_topography_file(grid, layout);
    std::FILE* out = std::fopen(argv[3], "wb");
    if (out == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() ||
        std::fclose(out) != 0) {
        std::fprintf(stderr, "build_mars_topo: cannot write %s\n", argv[3]);
        return 1;
    }
    topography_map map;
    if (!read_topography(map, argv[3], &error)) {
        std::fprintf(stderr, "build_mars_topo: %s does not read back: %s\n", argv[3], error.c_str());
        return 1;
    }
    std::printf("mars_topo.dat: %dx%d grid, levels 0..%d, %zu bytes; Olympus Mons %d m, Hellas %d m\n",
                grid.width, grid.height, layout.default_last_level, bytes.size(),
                topography_height(map, 226.2, 18.65), topography_height(map, 70, -42.4));
    return 0;
}

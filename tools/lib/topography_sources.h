#pragma once
// Height sources for the relief files and the writer of their tile pyramids.
#include <cstdint>
#include <string>
#include <vector>

// A global grid of heights in metres, pixel-centred: column 0 starts at west_lon, row 0 at 90
// north, each pixel `step` degrees wide and tall.
struct height_grid {
    int width = 0, height = 0;
    double west_lon = -180, step = 1;
    std::vector<float> metres;
    float at(int x, int y) const {
        return metres[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

// Bilinear height at a longitude and latitude; longitudes wrap, latitudes stop at the edges.
double sample_height(const height_grid& grid, double lon, double lat);

// Marble's srtm2 tiles store a signed 16-bit height in metres, big-endian in green (high byte)
// and blue (low byte); red is unused.
std::int16_t marble_srtm2_height(unsigned char green, unsigned char blue);

// Replaces SRTM voids and the spikes where the tiles were resampled across voids or across the
// wrap from 0 to -1 m: a height outside [lowest, highest], or standing more than `spike` metres
// above or below every valid neighbour, becomes the mean of its valid neighbours (repeated
// until every hole is filled). Returns the number of heights replaced.
int clean_height_grid(height_grid& grid, float lowest, float highest, float spike);

// One "earth_topo.dat"/"mars_topo.dat": columns x rows tiles of equal size from -180 and 90,
// tile k with levels 0..last_level(k), level w of 2^w x 2^w cells, heights sampled from grid.
struct pyramid_layout {
    float radius = 0;
    int columns = 180, rows = 90;
    int default_last_level = 3;
    // Tiles listed here (row * columns + column) take one level more.
    std::vector<int> deeper_tiles;
};
std::vector<unsigned char> build_topography_file(const height_grid& grid,
                                                 const pyramid_layout& layout);

// NASA's MOLA MEGDR: a PDS3 label ("KEY = VALUE" lines) and its raw image of 16-bit integers,
// rows from the north, samples eastward from the westernmost longitude.
struct megdr_label {
    int lines = 0, line_samples = 0, sample_bits = 0;
    bool big_endian = true;
    double map_resolution = 0;  // pixels per degree
    double maximum_latitude = 0, minimum_latitude = 0, westernmost_longitude = 0,
           easternmost_longitude = 0;
};
bool parse_megdr_label(const std::string& text, megdr_label& label, std::string& error);
// A global grid from the label and the image's bytes; false when they disagree.
bool read_megdr_grid(const megdr_label& label, const std::vector<unsigned char>& image,
                     height_grid& grid, std::string& error);

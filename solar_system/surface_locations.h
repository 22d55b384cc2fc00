#pragma once
// Surface locations and landmarks of the Earth and Mars. `body` is the planet number of
// core/body_numbers.h (planet_earth, planet_mars).
#include <span>
#include <string>
#include <vector>

#include "core/body_numbers.h"

// Type: 0 region, 1 site, 2 summit or water body. Alignment: 'R' right of the marker, 'L' left
// of it, 'l' left and one line down, 'D' right and one line down.
struct location_row {
    const char* english;
    const char* japanese;
    float longitude, latitude;
    float size;  // extent as a fraction of the body's radius
    unsigned char type;
    char align;
};

struct surface_location {
    std::string english, japanese;
    float longitude = 0, latitude = 0, size = 0;
    int type = 0;
    char align = 'R';
    float label_size = 1, marker_opacity = 1, label_opacity = 1;
    bool label_shown = true;
};

// The Earth's 16 rows (the default landing site's takes the configured landing place) and
// Mars's 29.
std::span<const location_row> earth_location_rows();
std::span<const location_row> mars_location_rows();
extern std::vector<surface_location> earth_locations;
extern std::vector<surface_location> mars_locations;
std::vector<surface_location>& locations_of(int body);

void build_surface_locations(std::vector<surface_location>& list,
                             std::span<const location_row> rows);
// Appends the body's first `rows` rows to its list.
void build_surface_locations(int body, int rows);

// Opacity of a place of this size (fraction of radius) with R² the body's squared radius and d²
// the squared distance from the eye to it, both in eye units; 0 when it is not shown.
float location_opacity(double size, double r2, double d2);
// Opacity of the landing cross with R² and D² the squared radius and distance to the centre.
float landing_info_opacity(double r2, double d2);
std::string landing_coordinates_text(double lon, double lat);
std::string landing_height_text(int height_m);

// In the body's unit-sphere model-view: every marker and label of the body, and the landing
// point's cross and texts (with relief or, relief-free, only the coordinates).
void draw_surface_locations(int body, bool english, float text_size);
void draw_landing_point_info(int body, double longitude, double latitude, float text_size);
void draw_landing_point_relief_free(int body, double longitude, double latitude, float text_size);

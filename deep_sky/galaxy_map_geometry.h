#pragma once
// The layout of "ourgalaxy_model.dat" and where its maps lie in the Galaxy, shared by the
// reader and by the builder in tools/. Header only, so that the builder needs no drawer.
//
// Model frame: galactic Cartesian axes (x from the Sun towards the centre, y towards l = 90,
// z to the north galactic pole) in parsecs with the origin at the Galactic centre; the Sun lies
// at (-8000, 0, 0).
#include <cmath>
#include <cstddef>

#include "foundation/celestial_frames.h"
#include "foundation/math3d.h"
#include "foundation/math_types.h"

inline constexpr float galaxy_sun_centre_pc = 8000.0f;

// Two 512 x 512 maps (row x 512 + column) and four point lists.
inline constexpr int galaxy_map_size = 512;
inline constexpr std::size_t galaxy_map_pixels =
    static_cast<std::size_t>(galaxy_map_size) * galaxy_map_size;
inline constexpr int galaxy_point_list_count = 4;
inline constexpr const char* galaxy_model_file_name = "ourgalaxy_model.dat";
// Where the Galactic centre and the Sun lie on the maps (column, row).
inline constexpr float galaxy_map_centre_column = 256.5f, galaxy_map_centre_row = 295.5f;
inline constexpr float galaxy_map_sun_column = 118.0f, galaxy_map_sun_row = 227.5f;

// Scale (pixels per parsec) and rotation of the maps, derived from the two pixels above.
struct galaxy_map_geometry {
    float scale = 0;
    float cos_theta = 1, sin_theta = 0;
};
inline const galaxy_map_geometry& galaxy_map_frame() {
    static const galaxy_map_geometry frame = [] {
        const float dc = galaxy_map_sun_column - galaxy_map_centre_column;
        const float dr = galaxy_map_sun_row - galaxy_map_centre_row;
        galaxy_map_geometry g;
        g.scale = std::hypot(dc, dr) / galaxy_sun_centre_pc;
        const float theta = std::atan2(-dr, -dc);
        g.cos_theta = std::cos(theta);
        g.sin_theta = std::sin(theta);
        return g;
    }();
    return frame;
}

// Map coordinates of a model point (x, y); pixel (trunc(row), trunc(column)) holds it.
struct galaxy_map_position {
    float column = 0, row = 0;
};
inline galaxy_map_position galaxy_map_position_of(float x, float y) {
    const galaxy_map_geometry& g = galaxy_map_frame();
    return {galaxy_map_centre_column + g.scale * (x * g.cos_theta - y * g.sin_theta),
            galaxy_map_centre_row + g.scale * (x * g.sin_theta + y * g.cos_theta)};
}
// The model point (x, y) at map coordinates (column, row): the inverse of the above.
inline void galaxy_map_point_at(float column, float row, float& x, float& y) {
    const galaxy_map_geometry& g = galaxy_map_frame();
    const float a = (column - galaxy_map_centre_column) / g.scale;
    const float b = (row - galaxy_map_centre_row) / g.scale;
    x = a * g.cos_theta + b * g.sin_theta;
    y = -a * g.sin_theta + b * g.cos_theta;
}

// Scene point (ecliptic, Sun at the origin, pc) to the model frame and back.
inline vec3f scene_to_galaxy_model(const vec3d& p) {
    const vec3d g = mat3d_mul_vec3d(celestial_frames().scene_to_gal, p);
    return {static_cast<float>(g.x - galaxy_sun_centre_pc), static_cast<float>(g.y),
            static_cast<float>(g.z)};
}
inline vec3d galaxy_model_to_scene(const vec3f& p) {
    return mat3d_mul_vec3d(celestial_frames().gal_to_scene,
                           vec3d{p.x + static_cast<double>(galaxy_sun_centre_pc), p.y, p.z});
}
// The Galactic centre in the scene: G2S (8000, 0, 0).
inline vec3d galactic_centre_in_scene() {
    return mat3d_mul_vec3d(celestial_frames().gal_to_scene, vec3d{galaxy_sun_centre_pc, 0, 0});
}

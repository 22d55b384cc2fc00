#pragma once
// The per-frame projection of the whole star table from plain frame numbers; the drawers that
// take a view state build the parameters and call these.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "deep_sky/star_brightness.h"
#include "deep_sky/star_catalogue.h"
#include "deep_sky/star_colours.h"

// Writes direction, distance_squared, point_state, brightness and sprite_size of every star.
// A hidden star gets brightness and size 0, so nothing stale reaches its label.
void project_star_table_in_space(const star_projection_params& params);
void project_star_table_on_sphere(const star_projection_params& params);

// Smaller tables are projected whole: the sky tiles pay off on a catalogue.
constexpr std::size_t indexed_star_table_size = 4096;

// What the sky frame shows of a star besides its sprite.
struct sphere_star_needs {
    std::shared_ptr<const star_label_set> labels;  // the label texts drawn; null for none
    bool marks = false;                            // every star in view may get a mark
};

// The sky frame's projection: the same numbers as project_star_table_on_sphere for every star
// that can show (in view, and bright enough for a sprite, or labelled, or with marks on), read
// through the sky tiles; every other star is left hidden with brightness and size 0. Does no
// work while nothing it reads has changed since its last call. The table is known by its
// storage, size and star_table_generation: positions edited in place need a new read.
void project_sphere_stars(const star_projection_params& params, const sphere_star_needs& needs);

// The table positions, ascending, of the stars the last project_sphere_stars left visible;
// null when the table was projected whole or has changed since, or the space view projected.
const std::vector<std::uint32_t>* sphere_visible_stars();

// What a sprite needs of a visible star, side by side with sphere_visible_stars, so the sprites
// are built without reading the table again.
struct sphere_star {
    vec3d direction;
    float sprite_size = 0;
    float brightness = 0;
    float temperature = 0;
    std::uint8_t point_state = 0;
};
const std::vector<sphere_star>* sphere_visible_star_data();
// Changes whenever the stars' per-frame numbers may have changed: what is built from them (the
// sprites) is kept while it stands still.
std::uint64_t star_projection_serial();

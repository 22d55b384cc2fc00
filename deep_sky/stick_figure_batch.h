#pragma once
// Every constellation's stick lines as one packed vertex array that lives from frame to frame,
// so that the layer draws with a few calls. Looking the HIP numbers up in the catalogue's index
// was most of the layer's cost: the table positions are kept and looked up again only when the
// lines or the catalogue change. The vertices are placed again from them on every update (the
// camera moves with the planet, and in space with the frame's projection).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/math_types.h"

struct constellation_record;

struct stick_figure_batch {
    std::vector<float> xyz;                  // x, y, z of every vertex, strip after strip
    std::vector<std::int32_t> first, count;  // per stick line, in vertices; a count may be 0 or 1
    std::vector<std::size_t> strips_end;     // per constellation: one past its last stick line

    // What the positions were looked up for.
    struct entry {
        std::int32_t hip = 0;
        std::int64_t star = 0;  // table position; omega Centauri or not in the catalogue below
    };
    static constexpr std::int64_t omega_centauri = -1, not_in_catalogue = -2;
    std::vector<entry> entries;  // every stick-line entry, in order
    std::vector<std::vector<std::vector<std::int32_t>>> lines;
    const void* table = nullptr;
    std::size_t table_size = 0, index_size = 0;
    bool looked_up = false;
};

// Brings the batch up to date for the constellations' stick lines, the catalogue (star_table,
// hip_index) and the camera, sphere radius and view as stick_figure_strips takes them: strip k
// of constellation c holds that function's strip as floats. GL thread (or a test) only.
void update_stick_figure_batch(stick_figure_batch& batch,
                               const std::vector<constellation_record>& constellations,
                               const vec3d& camera, double radius, bool in_space);

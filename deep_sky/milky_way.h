#pragma once
// The Milky Way background: a panorama of the sky on a sphere in Galactic orientation (its
// pole the north Galactic pole), seen from inside. The texture follows the Milky Way mode:
// 0 off, 1 "milkyway.jpg", 2 "milkyway2.jpg", 3 "milkyway_IR.jpg".
#include <string>

// The file of a mode; empty for 0 and for any value outside 0..3 (the mode comes in over the
// network as a byte).
std::string milky_way_texture_file(int mode);

// Whether, how opaque and how large the background is drawn.
struct milky_way_placement {
    bool drawn = false;
    float alpha = 0;
    double radius = 0;
};
// Space view: fully opaque up to 2000 pc from the Sun, fading out to nothing at 3000 pc, on
// the sky sphere (radius in parsecs). Surface view: opaque on the unit sky sphere.
milky_way_placement place_milky_way(int mode, bool surface_view, double camera_distance_pc,
                                    double sky_radius_pc);

// Clears the loaded flag so that the next frame loads the texture of the current mode; any
// thread may call it (the Milky Way mode setter does).
void clear_milky_way_texture();
// (Re)loads the texture of the current mode, releasing the previous one; GL thread. The name
// stays 0 when the mode is 0 or the file cannot be loaded.
void select_milky_way_texture();
// The current background texture name (0 when there is none).
unsigned milky_way_texture();
// Deletes the background texture and clears the loaded flag; GL thread, before the context
// goes.
void release_milky_way_texture();

struct view_state;
void draw_milky_way_background(const view_state& state);

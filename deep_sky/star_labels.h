#pragma once
// Which star labels a frame draws and how their texts join; the GL passes are
// draw_star_labels_in_space and draw_star_labels_on_sphere (star_catalogue.h).
#include <string>

#include "deep_sky/star_catalogue.h"
#include "foundation/math_types.h"

// True when star_display_bits asks for any label: names, Bayer, Flamsteed or HIP numbers.
bool star_labels_wanted(int star_bits);

// Opacity of a star's label in the space view, from its distance to the camera and to the Sun
// in view distances; 0 hides it (too near, too far, or crowding the solar system).
float space_star_label_alpha(const vec3d& position, const vec3d& camera, double view_distance);

// A label is drawn only for a star whose point the frame's projection left visible and that
// has a text to show.
bool star_label_drawn(const star_record& star, const std::string& name,
                      const std::string& designation);

// The designation as it follows a name, "(designation)", or alone.
std::string star_designation_text(const std::string& name, const std::string& designation);

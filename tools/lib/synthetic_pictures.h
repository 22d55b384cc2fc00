#pragma once
// Pictures for which no open image exists, made from models and published data: the galaxy
// classes from analytic light profiles, Milky Way panoramas from a model of the Galaxy's
// disc, bulge and dust, ring strips from ring radii and optical depths, and the splash star
// field.
#include <vector>

#include "foundation/image_buffer.h"
#include "tools/lib/texture_making.h"

// The eight columns of "galaxy_class.png", each side x side, RGBA with alpha = brightness.
// Order: 0 E0, 1 E5, 2 S0, 3 Sa, 4 Sb, 5 Sc, 6 irregular, 7 an inclined Sb like M31 (the
// class the catalogue gives Andromeda). The galaxy's radius reaches 0.8 of the half side
// (the sprite is drawn 1/0.8 larger than the radius) and the border is black.
image_buffer render_galaxy_classes(int side);

// A Milky Way panorama in milky_way_layout (Galactic longitude 180 at the left edge, growing
// to the right), from line-of-sight sums through an exponential disc with spiral arms, a
// bar-shaped bulge and a dust layer seen from the Sun 8 kpc from the centre. The infrared
// form has a tenth of the dust's extinction and redder colours. RGB.
image_buffer render_milky_way_model(int width, int height, bool infrared);

// Saturn's main rings (D, C, B, Cassini division, A with the Encke and Keeler gaps, F) and
// Uranus's nine main rings with their radii (km) and normal optical depths.
// Sources: Saturn, Cuzzi et al. (2009) in "Saturn from Cassini-Huygens" ring summary;
// Uranus, French, Nicholson et al. (1991) "Uranian ring orbits", Icarus 73.
std::vector<ring_band> saturn_ring_bands();
std::vector<ring_band> uranus_ring_bands();

// The splash picture: a star field with black-body colours and a faint band of light, with
// the caption strip at the top and the status strip at the bottom left dark. RGB.
image_buffer render_splash(int width, int height, unsigned seed);

#pragma once
// Render tests of the sky layers: only the Milky Way background and the grids are drawn, the
// camera looks along a chosen scene direction, and label glyphs are plain boxes so that no
// font enters the pictures.
#include <string>

#include "foundation/gl_texture.h"
#include "foundation/math_types.h"
#include "render_harness.h"

struct glyph_source;

class sky_layer_view {
  public:
    // The harness's context must be current. Saves what it changes; end() puts it back.
    void begin();
    void end();

  private:
    // The settings this view and set_test_view change.
    struct saved_settings {
        int stereo_mode, interaction_mode, star_bits, constellation_bits, galaxy_bits;
        int scale_line_bits, milky_way_mode;
        float global_fade;
        bool right_eye_only, ecliptic, equatorial, galactic;
    };
    bool begun = false;
    saved_settings saved{};
    const glyph_source* single_byte_source = nullptr;
    const glyph_source* double_byte_source = nullptr;
    texture_manager textures;
    unsigned saved_grid_list = 0;
};

// Looks along `forward` with `up` (made perpendicular to it) at the top of the picture.
void aim_camera(const vec3d& forward, const vec3d& up);

// Unit vector of a longitude and latitude in degrees.
vec3d unit_direction(double longitude_deg, double latitude_deg);

// Scene (ecliptic) direction of a J2000 right ascension and declination, degrees, for an
// obliquity in degrees: Meeus, Astronomical Algorithms (1998), eq. 13.1 and 13.2.
vec3d ecliptic_direction(double ra_deg, double dec_deg, double obliquity_deg);

// The brightest of each channel within `radius` pixels of (x, y), y from the bottom.
rgb_pixel brightest_near(const image_buffer& image, int x, int y, int radius);

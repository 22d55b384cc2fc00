#pragma once
// The pure image operations of the texture builder: resampling, reprojection of
// equirectangular maps between sky or body frames, crops of a global raster, channel and
// alpha conversions, and ring strips. Everything works on image_buffer (rows bottom-up) and
// reports an unusable input by returning an empty image (width 0).
#include <string>
#include <vector>

#include "foundation/image_buffer.h"
#include "foundation/math_types.h"

// One pixel as floats 0..255, channels as in the image (unused channels 0).
struct pixel_value {
    float c[4] = {0, 0, 0, 0};
};

// Reads pixel (x, y) counted from the top-left corner, as a picture is looked at.
pixel_value pixel_top_down(const image_buffer& image, int x, int y);
void set_pixel_top_down(image_buffer& image, int x, int y, const pixel_value& value);

// Bilinear sample at (u, v): u 0..1 from the left edge, v 0..1 from the top edge, at pixel
// centres (u = (x + 0.5) / width). With wrap_x the left and right edges meet (an
// equirectangular map); otherwise, and always at the top and bottom, edges are clamped.
pixel_value sample_bilinear(const image_buffer& image, double u, double v, bool wrap_x);

// Scales to width x height: bilinear when enlarging, averaged over the covered area when
// reducing, so that a map shrunk to a quarter does not alias.
image_buffer resample_image(const image_buffer& source, int width, int height, bool wrap_x);

// The same pixels with another channel count (grey <-> RGB, alpha added as 255 or dropped).
image_buffer convert_channels(const image_buffer& source, int channels);

// Grey image whose value is the source's alpha (a cloud layer stored as white with alpha).
image_buffer grey_from_alpha(const image_buffer& source);

// RGBA: the colour of rgb with the grey value (first channel) of mask as alpha; the mask is
// resampled to the colour image when the sizes differ.
image_buffer with_alpha_from_mask(const image_buffer& rgb, const image_buffer& mask);

// RGBA with alpha = the brightest colour channel (for pictures drawn on black).
image_buffer with_alpha_from_brightness(const image_buffer& rgb);

// Grey mask, 255 where a true-colour Earth map shows open water (blue clearly above red and
// at least green, and dark), 0 elsewhere: the glint layer when no ocean mask is packaged.
image_buffer ocean_mask_from_colour(const image_buffer& earth);

// How an equirectangular map lays its longitude out: the longitude (degrees) at the left
// edge and whether longitude grows to the right (+1) or to the left (-1). Latitude is +90 at
// the top edge and -90 at the bottom.
struct equirect_layout {
    double left_longitude = -180;
    int direction = 1;
};

// Longitude and latitude (degrees) of the centre of top-down pixel (x, y).
void equirect_pixel_angles(const equirect_layout& layout, int width, int height, int x, int y,
                           double& longitude, double& latitude);
// Fractional (u, v) of a direction given as longitude and latitude (degrees), u in 0..1.
void equirect_uv(const equirect_layout& layout, double longitude, double latitude, double& u,
                 double& v);

vec3d direction_from_angles(double longitude_deg, double latitude_deg);
void angles_from_direction(const vec3d& d, double& longitude_deg, double& latitude_deg);

// Reprojects a map: every output pixel's direction in the output frame is turned by
// to_source (v_source = to_source x v_output) and looked up in the source map. Each output
// pixel averages samples x samples points spread over it.
image_buffer reproject_equirect(const image_buffer& source, const equirect_layout& source_layout,
                                int width, int height, const equirect_layout& output_layout,
                                const mat3d& to_source, int samples = 2);

// The layout the body drawers expect: longitude -180 at the left edge, east to the right
// (the sphere's seam lies opposite the prime meridian).
inline constexpr equirect_layout body_map_layout{-180, 1};

// The layout of the Milky Way background: the sphere is turned 180 degrees about the
// Galactic pole before it is drawn, so its seam is at l = 180 and l grows with the sphere's
// longitude (to the right in the file).
inline constexpr equirect_layout milky_way_layout{180, 1};

// A rectangle of a global raster_width x raster_height raster (longitude -180 at the left
// edge, +90 at the top), cut from a world map of any size: x0, y0 count from the raster's
// top-left corner.
image_buffer crop_global_raster(const image_buffer& world, int raster_width, int raster_height,
                                int x0, int y0, int width, int height);

// A ring strip: the texture's s runs from the inner to the outer radius; all rows are equal
// so that any t reads the same profile. RGBA.
// From a radial picture covering source_inner..source_outer (its first row is used).
image_buffer ring_strip_from_radial(const image_buffer& source, double source_inner,
                                    double source_outer, double inner, double outer, int width,
                                    int rows = 4);

// One ring or division: radii in km and its normal optical depth; tau 0 clears what lies
// below it (a gap). Later entries override earlier ones where they overlap.
struct ring_band {
    double inner_km;
    double outer_km;
    double optical_depth;
};

// A strip made from published ring radii and optical depths: per pixel the covered share of
// each band, alpha = 1 - exp(-tau) weighted by coverage, colour the given RGB.
image_buffer ring_strip_from_bands(const std::vector<ring_band>& bands, double inner_km,
                                   double outer_km, int width, const float colour[3],
                                   int rows = 4);

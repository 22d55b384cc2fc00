/*
 * Samples, converts, reprojects and assembles 8-bit images for the texture builders. The
 * resampling functions work backwards: for each output pixel they find the matching places in the
 * source, average several bilinear samples as floats, and round to bytes once on writing.
 * Coordinates count rows from the top while the buffer stores the bottom row first; the two pixel
 * accessors do that flip. The per-pixel conversions run straight through the storage, since their
 * input and output share the same row order.
 */
#include "tools/lib/texture_making.h"

#include <algorithm>
#include <cmath>

#include "foundation/math3d.h"

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double deg = pi / 180.0;

// The limit of four channels matches the four components of pixel_value that the accessors fill.
bool usable(const image_buffer& image) {
    return image.width > 0 && image.height > 0 && image.channels >= 1 && image.channels <= 4 &&
           image_is_consistent(image);
}

std::uint8_t to_byte(float v) {
    // Written as a negated test so that NaN also becomes 0; casting it to an integer would be
    // undefined.
    if (!(v > 0)) return 0;
    if (v >= 255) return 255;
    return static_cast<std::uint8_t>(std::lround(v));
}

pixel_value lerp(const pixel_value& a, const pixel_value& b, double t) {
    pixel_value r;
    for (int i = 0; i < 4; ++i) r.c[i] = static_cast<float>(a.c[i] + (b.c[i] - a.c[i]) * t);
    return r;
}

double wrap_unit(double u) {
    u -= std::floor(u);
    // A tiny negative u such as -1e-20 becomes exactly 1.0 after the subtraction, through
    // rounding; returning 0 keeps the result below 1.
    return u >= 1.0 ? 0.0 : u;
}

}  // namespace

// The caller must keep x and y inside the image, as nothing is checked here. With y = 0 the last
// stored row is read. Components past the image's channel count keep their initial value.
pixel_value pixel_top_down(const image_buffer& image, int x, int y) {
    pixel_value p;
    const std::int64_t row = image.height - 1 - y;
    const std::uint8_t* s =
        image.pixels.data() + (row * image.width + x) * static_cast<std::int64_t>(image.channels);
    for (int i = 0; i < image.channels; ++i) p.c[i] = s[i];
    return p;
}

// Components of value beyond the image's channels are ignored, so a four-component sum can be
// written to an image of any channel count. The same bounds duty lies with the caller.
void set_pixel_top_down(image_buffer& image, int x, int y, const pixel_value& value) {
    const std::int64_t row = image.height - 1 - y;
    std::uint8_t* d =
        image.pixels.data() + (row * image.width + x) * static_cast<std::int64_t>(image.channels);
    for (int i = 0; i < image.channels; ++i) d[i] = to_byte(value.c[i]);
}

// u and v run from 0 to 1 from the left and top edges. With wrap_x the left and right borders are
// neighbours, as on a full-circle map; otherwise the border column is repeated.
pixel_value sample_bilinear(const image_buffer& image, double u, double v, bool wrap_x) {
    if (wrap_x) u = wrap_unit(u);
    // Pixel centres lie at (i + 0.5) / width, hence the half. At width 4 and u = 0, fx is -0.5, so
    // with wrapping columns 3 and 0 are mixed equally, which hides the seam.
    double fx = u * image.width - 0.5;
    double fy = std::clamp(v * image.height - 0.5, 0.0, image.height - 1.0);
    if (!wrap_x) fx = std::clamp(fx, 0.0, image.width - 1.0);
    const int x0 = static_cast<int>(std::floor(fx));
    const int y0 = static_cast<int>(std::floor(fy));
    const double tx = fx - x0;
    const double ty = fy - y0;
    auto column = [&](int x) {
        // The remainder of a negative number is negative or zero in C++, so the width is added
        // before the second remainder: -1 becomes width - 1.
        if (wrap_x) return ((x % image.width) + image.width) % image.width;
        return std::clamp(x, 0, image.width - 1);
    };
    const int xa = column(x0), xb = column(x0 + 1);
    const int ya = y0, yb = std::min(y0 + 1, image.height - 1);
    const pixel_value top = lerp(pixel_top_down(image, xa, ya), pixel_top_down(image, xb, ya), tx);
    const pixel_value bottom =
        lerp(pixel_top_down(image, xa, yb), pixel_top_down(image, xb, yb), tx);
    return lerp(top, bottom, ty);
}

image_buffer resample_image(const image_buffer& source, int width, int height, bool wrap_x) {
    image_buffer out;
    if (!usable(source) || !alloc_image(out, width, height, source.channels)) return out;
    // Enough samples per output pixel to cover the source pixels under it.
    const int nx = std::clamp(static_cast<int>(std::ceil(double(source.width) / width)), 1, 8);
    // Reducing 4096 rows to 1024 takes 4 samples down each output pixel, and enlarging takes 1.
    // The cap of 8 each way limits the work to 64 samples per output pixel.
    const int ny = std::clamp(static_cast<int>(std::ceil(double(source.height) / height)), 1, 8);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            pixel_value sum;
            for (int j = 0; j < ny; ++j) {
                for (int i = 0; i < nx; ++i) {
                    const double u = (x + (i + 0.5) / nx) / width;
                    const double v = (y + (j + 0.5) / ny) / height;
                    const pixel_value p = sample_bilinear(source, u, v, wrap_x);
                    for (int k = 0; k < 4; ++k) sum.c[k] += p.c[k];
                }
            }
            for (float& c : sum.c) c /= float(nx * ny);
            set_pixel_top_down(out, x, y, sum);
        }
    }
    return out;
}

// Alpha is the last channel of a two- or four-channel source and 255 for the others. Colour isn't
// multiplied by alpha when alpha is dropped. Asking for the source's own channel count yields a
// plain copy.
image_buffer convert_channels(const image_buffer& source, int channels) {
    image_buffer out;
    if (!usable(source) || !alloc_image(out, source.width, source.height, channels)) return out;
    const std::int64_t n = std::int64_t{source.width} * source.height;
    for (std::int64_t i = 0; i < n; ++i) {
        const std::uint8_t* s = source.pixels.data() + i * source.channels;
        std::uint8_t* d = out.pixels.data() + i * channels;
        // In a two-channel source the second byte is alpha, not green, so only s[0] may be read as
        // light.
        const bool grey_in = source.channels <= 2;
        const std::uint8_t alpha =
            (source.channels == 2 || source.channels == 4) ? s[source.channels - 1] : 255;
        std::uint8_t rgb[3];
        if (grey_in) {
            rgb[0] = rgb[1] = rgb[2] = s[0];
        } else {
            rgb[0] = s[0], rgb[1] = s[1], rgb[2] = s[2];
        }
        // Rec. 601 luma for colour to grey.
        const std::uint8_t grey =
            grey_in ? s[0] : to_byte(0.299f * rgb[0] + 0.587f * rgb[1] + 0.114f * rgb[2]);
        switch (channels) {
        case 1: d[0] = grey; break;
        case 2: d[0] = grey, d[1] = alpha; break;
        case 3: d[0] = rgb[0], d[1] = rgb[1], d[2] = rgb[2]; break;
        default: d[0] = rgb[0], d[1] = rgb[1], d[2] = rgb[2], d[3] = alpha; break;
        }
    }
    return out;
}

// An image without an alpha channel falls back to its luma, so a plain grey mask passes through
// unchanged.
image_buffer grey_from_alpha(const image_buffer& source) {
    image_buffer out;
    if (!usable(source)) return out;
    if (source.channels != 2 && source.channels != 4) return convert_channels(source, 1);
    if (!alloc_image(out, source.width, source.height, 1)) return out;
    const std::int64_t n = std::int64_t{source.width} * source.height;
    for (std::int64_t i = 0; i < n; ++i)
        out.pixels[i] = source.pixels[i * source.channels + source.channels - 1];
    return out;
}

// Replaces whatever alpha rgb had. If either image is unusable the result is an empty image, not
// one without transparency.
image_buffer with_alpha_from_mask(const image_buffer& rgb, const image_buffer& mask) {
    image_buffer out = convert_channels(rgb, 4);
    if (out.width == 0 || !usable(mask)) return image_buffer{};
    // The mask's luma is used, not its alpha; a mask that keeps its shape in alpha has to go
    // through grey_from_alpha first.
    image_buffer m = convert_channels(mask, 1);
    if (m.width != out.width || m.height != out.height)
        m = resample_image(m, out.width, out.height, false);
    if (m.width == 0) return image_buffer{};
    const std::int64_t n = std::int64_t{out.width} * out.height;
    for (std::int64_t i = 0; i < n; ++i) out.pixels[i * 4 + 3] = m.pixels[i];
    return out;
}

image_buffer with_alpha_from_brightness(const image_buffer& rgb) {
    image_buffer out = convert_channels(rgb, 4);
    const std::int64_t n = std::int64_t{out.width} * out.height;
    for (std::int64_t i = 0; i < n; ++i) {
        std::uint8_t* p = out.pixels.data() + i * 4;
        // The brightest component becomes the alpha: (200, 50, 10) gets 200, and black becomes
        // fully transparent.
        p[3] = std::max({p[0], p[1], p[2]});
    }
    return out;
}

image_buffer ocean_mask_from_colour(const image_buffer& earth) {
    image_buffer out;
    const image_buffer rgb = convert_channels(earth, 3);
    if (rgb.width == 0 || !alloc_image(out, rgb.width, rgb.height, 1)) return out;
    const std::int64_t n = std::int64_t{rgb.width} * rgb.height;
    for (std::int64_t i = 0; i < n; ++i) {
        const int r = rgb.pixels[i * 3], g = rgb.pixels[i * 3 + 1], b = rgb.pixels[i * 3 + 2];
        // Blue must clearly exceed red, be at least equal to green, and the pixel must be dark.
        // (10, 40, 90) passes: 90 > 10 + 3 + 8 and the sum 140 is below 330. The constant 8 keeps
        // black out, and white fails on the red test.
        const bool water = b > r + r / 3 + 8 && b >= g && r + g + b < 3 * 110;
        out.pixels[i] = water ? 255 : 0;
    }
    return out;
}

// Gives the angles of the pixel's centre. Longitude isn't brought into a fixed range: with a left
// edge of 180, direction +1 and width 360, column 0 gives 180.5 and the last column 539.5.
void equirect_pixel_angles(const equirect_layout& layout, int width, int height, int x, int y,
                           double& longitude, double& latitude) {
    longitude = layout.left_longitude + layout.direction * 360.0 * (x + 0.5) / width;
    latitude = 90.0 - 180.0 * (y + 0.5) / height;
}

// Inverse of the mapping above, taking longitudes from any turn because u is wrapped. Multiplying
// by direction undoes it only if direction is +1 or -1. With a left edge of 180 and direction +1,
// longitude -170 gives -350 / 360, wrapped to about 0.028.
void equirect_uv(const equirect_layout& layout, double longitude, double latitude, double& u,
                 double& v) {
    u = wrap_unit(layout.direction * (longitude - layout.left_longitude) / 360.0);
    v = (90.0 - latitude) / 180.0;
}

// Returns a unit vector with x towards longitude 0 on the equator and z towards the north pole;
// angles_from_direction uses the same axes.
vec3d direction_from_angles(double longitude_deg, double latitude_deg) {
    const double l = longitude_deg * deg, b = latitude_deg * deg;
    return {std::cos(b) * std::cos(l), std::cos(b) * std::sin(l), std::sin(b)};
}

void angles_from_direction(const vec3d& d, double& longitude_deg, double& latitude_deg) {
    const double r = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    longitude_deg = std::atan2(d.y, d.x) / deg;
    // Rounding can push z / r just past 1, where asin would return NaN, hence the clamp. The
    // vector needn't be of unit length, and a zero vector gives latitude 0.
    latitude_deg = r > 0 ? std::asin(std::clamp(d.z / r, -1.0, 1.0)) / deg : 0.0;
}

// to_source turns directions of the output's frame into the source's frame, not the other way
// round, because each output sample looks up its place in the source.
image_buffer reproject_equirect(const image_buffer& source, const equirect_layout& source_layout,
                                int width, int height, const equirect_layout& output_layout,
                                const mat3d& to_source, int samples) {
    image_buffer out;
    if (!usable(source) || !alloc_image(out, width, height, source.channels)) return out;
    samples = std::clamp(samples, 1, 8);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            pixel_value sum;
            for (int j = 0; j < samples; ++j) {
                for (int i = 0; i < samples; ++i) {
                    // Sub-pixel position expressed as a fractional pixel of the output.
                    const double fx = x + (i + 0.5) / samples - 0.5;
                    // With one sample the offset is zero and the pixel's centre is used; with two,
                    // the offsets are -0.25 and 0.25.
                    const double fy = y + (j + 0.5) / samples - 0.5;
                    // Same formulas as equirect_pixel_angles, which takes whole pixels only; the
                    // two must stay in step.
                    const double lon =
                        output_layout.left_longitude + output_layout.direction * 360.0 *
                                                           (fx + 0.5) / width;
                    const double lat = 90.0 - 180.0 * (fy + 0.5) / height;
                    const vec3d d = mat3d_mul_vec3d(to_source, direction_from_angles(lon, lat));
                    double slon, slat, u, v;
                    angles_from_direction(d, slon, slat);
                    equirect_uv(source_layout, slon, slat, u, v);
                    const pixel_value p = sample_bilinear(source, u, v, true);
                    for (int k = 0; k < 4; ++k) sum.c[k] += p.c[k];
                }
            }
            for (float& c : sum.c) c /= float(samples * samples);
            set_pixel_top_down(out, x, y, sum);
        }
    }
    return out;
}

// Treats world as if it were scaled to raster_width by raster_height and cuts a window out of
// that, without ever building the large raster. A window may cross the left or right edge, since u
// wraps; rows beyond the top or bottom repeat the border row.
image_buffer crop_global_raster(const image_buffer& world, int raster_width, int raster_height,
                                int x0, int y0, int width, int height) {
    image_buffer out;
    if (!usable(world) || raster_width <= 0 || raster_height <= 0 ||
        !alloc_image(out, width, height, world.channels))
        return out;
    // Averages over the world pixels one raster pixel covers when the world map is larger.
    const int n = std::clamp(static_cast<int>(std::ceil(double(world.width) / raster_width)), 1, 8);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            pixel_value sum;
            // The count n comes from the widths alone and serves both axes.
            for (int j = 0; j < n; ++j) {
                for (int i = 0; i < n; ++i) {
                    const double u = (x0 + x + (i + 0.5) / n) / raster_width;
                    const double v = (y0 + y + (j + 0.5) / n) / raster_height;
                    const pixel_value p = sample_bilinear(world, u, v, true);
                    for (int k = 0; k < 4; ++k) sum.c[k] += p.c[k];
                }
            }
            for (float& c : sum.c) c /= float(n * n);
            set_pixel_top_down(out, x, y, sum);
        }
    }
    return out;
}

// The source holds radius along its width, from source_inner at the left edge to source_outer at
// the right; the output does the same for inner to outer.
image_buffer ring_strip_from_radial(const image_buffer& source, double source_inner,
                                    double source_outer, double inner, double outer, int width,
                                    int rows) {
    image_buffer out;
    if (!usable(source) || !(source_outer > source_inner) || !(outer > inner) ||
        !alloc_image(out, width, rows, 4))
        return out;
    // Four channels are needed so that radii outside the source can be transparent; a source
    // without alpha becomes opaque.
    const image_buffer rgba = convert_channels(source, 4);
    // Averages the source over each output pixel's radial span.
    const double px = (outer - inner) / width;
    const double source_px = (source_outer - source_inner) / source.width;
    // An output pixel spanning 100 km over source pixels of 25 km takes 4 samples.
    const int n = std::clamp(static_cast<int>(std::ceil(px / source_px)), 1, 16);
    for (int x = 0; x < width; ++x) {
        pixel_value sum;
        for (int i = 0; i < n; ++i) {
            const double r = inner + (x + (i + 0.5) / n) * px;
            pixel_value p;  // outside the source: transparent
            if (r >= source_inner && r <= source_outer) {
                const double u = (r - source_inner) / (source_outer - source_inner);
                // This v is the centre of the top row, so that row alone is read and the others
                // have no influence.
                p = sample_bilinear(rgba, u, 0.5 / rgba.height, false);
            }
            for (int k = 0; k < 4; ++k) sum.c[k] += p.c[k];
        }
        for (float& c : sum.c) c /= float(n);
        for (int y = 0; y < rows; ++y) set_pixel_top_down(out, x, y, sum);
    }
    return out;
}

// Every pixel gets the same colour, on a 0 to 255 scale; the bands show only in alpha.
image_buffer ring_strip_from_bands(const std::vector<ring_band>& bands, double inner_km,
                                   double outer_km, int width, const float colour[3], int rows) {
    image_buffer out;
    if (!(outer_km > inner_km) || !alloc_image(out, width, rows, 4)) return out;
    const double px = (outer_km - inner_km) / width;
    for (int x = 0; x < width; ++x) {
        const double a = inner_km + x * px;
        // Optical depth per sub-interval of the pixel, later bands overriding earlier ones.
        constexpr int sub = 64;
        double opacity = 0;
        for (int s = 0; s < sub; ++s) {
            const double r0 = a + s * px / sub, r1 = r0 + px / sub;
            double tau = 0;
            for (const ring_band& band : bands) {
                // Length shared by the band and the sub-interval, zero or negative when they don't
                // overlap.
                const double cover = std::min(r1, band.outer_km) - std::max(r0, band.inner_km);
                if (cover <= 0) continue;
                const double share = cover / (r1 - r0);
                // The order of bands matters: a gap of depth 0 must come after the ring it cuts.
                // Covering half a sub-interval of depth 1, it leaves 0.5; covering it whole, it
                // leaves 0.
                tau = tau * (1 - share) + band.optical_depth * share;
            }
            // Opacity is averaged, not depth, because the exponential isn't linear. A pixel half
            // at depth 4 and half empty gets about 0.49, whereas the mean depth of 2 would give
            // 0.86.
            opacity += 1.0 - std::exp(-tau);
        }
        opacity /= sub;
        pixel_value p;
        for (int k = 0; k < 3; ++k) p.c[k] = colour[k];
        p.c[3] = static_cast<float>(255.0 * opacity);
        for (int y = 0; y < rows; ++y) set_pixel_top_down(out, x, y, p);
    }
    return out;
}

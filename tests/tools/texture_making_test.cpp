#include "tools/lib/texture_making.h"

#include <gtest/gtest.h>

#include <cmath>

#include "foundation/celestial_frames.h"

namespace {

// A black map with bright round spots (radius in degrees) at the given directions.
struct spot {
    double longitude, latitude;
};

image_buffer map_with_spots(int width, int height, const equirect_layout& layout,
                            const std::vector<spot>& spots, double radius_deg) {
    image_buffer image;
    alloc_image(image, width, height, 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double lon, lat;
            equirect_pixel_angles(layout, width, height, x, y, lon, lat);
            const vec3d d = direction_from_angles(lon, lat);
            float v = 0;
            for (const spot& s : spots) {
                const vec3d e = direction_from_angles(s.longitude, s.latitude);
                const double c = d.x * e.x + d.y * e.y + d.z * e.z;
                if (c > std::cos(radius_deg * M_PI / 180)) v = 255;
            }
            set_pixel_top_down(image, x, y, {{v, v, v, 0}});
        }
    return image;
}

void brightest(const image_buffer& image, int& bx, int& by) {
    float best = -1;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const float v = pixel_top_down(image, x, y).c[0];
            if (v > best) best = v, bx = x, by = y;
        }
}

double angle_between(double l1, double b1, double l2, double b2) {
    const vec3d a = direction_from_angles(l1, b1), c = direction_from_angles(l2, b2);
    return std::acos(std::clamp(a.x * c.x + a.y * c.y + a.z * c.z, -1.0, 1.0)) * 180 / M_PI;
}

// Stars at known equatorial (J2000) and Galactic coordinates land where the background sphere
// shows that Galactic direction, from a source in the packaged panorama's layout.
TEST(texture_making, equatorial_panorama_lands_in_galactic_layout) {
    struct {
        const char* what;
        double ra, dec, l, b;
    } stars[] = {
        {"Galactic centre (Sgr A*)", 266.4168, -29.0078, 359.944, -0.046},
        {"Deneb", 310.358, 45.280, 84.285, 1.998},
        {"Vega", 279.2347, 38.7837, 67.448, 19.237},
        {"Betelgeuse", 88.7929, 7.4071, 199.787, -8.959},
        {"Sirius", 101.2872, -16.7161, 227.230, -8.890},
    };
    const equirect_layout source_layout{90, -1};
    for (const auto& s : stars) {
        const image_buffer source = map_with_spots(720, 360, source_layout, {{s.ra, s.dec}}, 1.5);
        const image_buffer out = reproject_equirect(source, source_layout, 181, 91,
                                                    milky_way_layout, celestial_frames().gal_to_eq);
        ASSERT_EQ(out.width, 181);
        int x = -1, y = -1;
        brightest(out, x, y);
        double l, b;
        equirect_pixel_angles(milky_way_layout, 181, 91, x, y, l, b);
        EXPECT_LT(angle_between(l, b, s.l, s.b), 2.5) << s.what << " at l " << l << " b " << b;
    }
}

// The sphere is turned half a turn about the pole before drawing: its seam (s = 0) faces
// l = 180, the middle column is the Galactic centre and l grows with s.
TEST(texture_making, milky_way_layout_centres_the_galactic_centre) {
    double l, b;
    equirect_pixel_angles(milky_way_layout, 360, 180, 180, 90, l, b);
    EXPECT_NEAR(std::fmod(l, 360.0), 0.5, 1e-9);
    EXPECT_NEAR(b, -0.5, 1e-9);
    equirect_pixel_angles(milky_way_layout, 360, 180, 270, 90, l, b);
    EXPECT_NEAR(std::fmod(l, 360.0), 90.5, 1e-9);
}

// The same map in two longitude layouts: a spot moves by the change of origin and direction.
TEST(texture_making, reprojection_between_longitude_origins) {
    const equirect_layout zero_left{0, 1};
    const image_buffer source = map_with_spots(360, 180, zero_left, {{30, 20}}, 2);
    const image_buffer out =
        reproject_equirect(source, zero_left, 361, 181, body_map_layout, mat3d{});
    int x = -1, y = -1;
    brightest(out, x, y);
    EXPECT_NEAR(x, 210, 1);  // -180 at the left edge: longitude 30 is column 210
    EXPECT_NEAR(y, 70, 1);
}

// Each detail crop of the relief raster shows the place it is named for.
TEST(texture_making, detail_crops_show_their_places) {
    struct {
        const char* what;
        int x0, y0, w, h;
        double lon, lat;
    } crops[] = {
        {"Japan (Tokyo)", 6735, 773, 1024, 1024, 139.7, 35.7},
        {"Hawaii (Big Island)", 409, 1501, 256, 128, -155.5, 19.6},
        {"Chile (Santiago)", 2412, 2321, 256, 512, -70.65, -33.45},
    };
    for (const auto& c : crops) {
        const image_buffer world = map_with_spots(1440, 720, body_map_layout, {{c.lon, c.lat}}, 0.4);
        const image_buffer out = crop_global_raster(world, 8192, 4096, c.x0, c.y0, c.w, c.h);
        ASSERT_EQ(out.width, c.w) << c.what;
        ASSERT_EQ(out.height, c.h) << c.what;
        const int ex = static_cast<int>((c.lon + 180) / 360 * 8192) - c.x0;
        const int ey = static_cast<int>((90 - c.lat) / 180 * 4096) - c.y0;
        ASSERT_TRUE(ex >= 0 && ex < c.w && ey >= 0 && ey < c.h) << c.what;
        EXPECT_GT(pixel_top_down(out, ex, ey).c[0], 200) << c.what;
        EXPECT_LT(pixel_top_down(out, ex < c.w / 2 ? c.w - 1 : 0, ey).c[0], 10) << c.what;
        // Rows are stored bottom-up: the top row of the picture is the last row in memory.
        EXPECT_EQ(out.pixels.size(), static_cast<std::size_t>(c.w) * c.h * 3);
    }
}

TEST(texture_making, resampling_keeps_a_mark_in_place_and_averages_when_reducing) {
    image_buffer image;
    alloc_image(image, 64, 32, 1);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) set_pixel_top_down(image, x, y, {{x < 32 ? 0.f : 200.f}});
    const image_buffer half = resample_image(image, 16, 8, true);
    EXPECT_EQ(pixel_top_down(half, 4, 2).c[0], 0);
    EXPECT_EQ(pixel_top_down(half, 12, 2).c[0], 200);
    // A one-pixel line is averaged, not dropped, when a map shrinks by 4.
    image_buffer line;
    alloc_image(line, 64, 32, 1);
    for (int y = 0; y < 32; ++y) set_pixel_top_down(line, 21, y, {{255}});
    const image_buffer quarter = resample_image(line, 16, 8, true);
    EXPECT_NEAR(pixel_top_down(quarter, 5, 3).c[0], 255 / 4.0, 40);
}

TEST(texture_making, alpha_from_masks_and_from_alpha) {
    image_buffer rgb, mask;
    alloc_image(rgb, 4, 2, 3);
    alloc_image(mask, 2, 1, 1);
    for (auto& v : rgb.pixels) v = 90;
    mask.pixels = {0, 255};
    const image_buffer rgba = with_alpha_from_mask(rgb, mask);
    ASSERT_EQ(rgba.channels, 4);
    EXPECT_EQ(pixel_top_down(rgba, 0, 0).c[3], 0);
    EXPECT_EQ(pixel_top_down(rgba, 3, 1).c[3], 255);
    EXPECT_EQ(pixel_top_down(rgba, 3, 1).c[0], 90);
    const image_buffer grey = grey_from_alpha(rgba);
    ASSERT_EQ(grey.channels, 1);
    EXPECT_EQ(pixel_top_down(grey, 3, 0).c[0], 255);
    image_buffer broken;
    broken.width = 4, broken.height = 4, broken.channels = 3;  // no pixels behind the size
    EXPECT_EQ(with_alpha_from_mask(broken, mask).width, 0);
    EXPECT_EQ(resample_image(broken, 2, 2, false).width, 0);
}

TEST(texture_making, ring_strip_from_a_radial_picture_maps_radii) {
    image_buffer radial;
    alloc_image(radial, 100, 2, 2);  // grey + alpha over 100..200 km, a ring at 150 km
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 100; ++x)
            set_pixel_top_down(radial, x, y, {{200, x == 50 ? 255.f : 0.f}});
    const image_buffer strip = ring_strip_from_radial(radial, 100, 200, 125, 225, 100);
    ASSERT_EQ(strip.channels, 4);
    int best = -1;
    float top = -1;
    for (int x = 0; x < 100; ++x)
        if (pixel_top_down(strip, x, 0).c[3] > top) top = pixel_top_down(strip, x, 0).c[3], best = x;
    EXPECT_NEAR(best, 25, 1);
    EXPECT_EQ(pixel_top_down(strip, 90, 0).c[3], 0);  // beyond the picture: clear
    for (int y = 1; y < strip.height; ++y)
        EXPECT_EQ(pixel_top_down(strip, best, y).c[3], top);
}

TEST(texture_making, ring_strip_from_optical_depths) {
    const float colour[3] = {100, 100, 100};
    const std::vector<ring_band> bands = {{0, 100, 1.0}, {40, 50, 0.0}, {75, 75.5, 3.0}};
    const image_buffer strip = ring_strip_from_bands(bands, 0, 100, 100, colour);
    struct {
        int x;
        double alpha;
    } expect[] = {
        {10, 255 * (1 - std::exp(-1.0))},                          // plain band
        {45, 0},                                                   // gap inside it
        {75, 255 * 0.5 * ((1 - std::exp(-3.0)) + (1 - std::exp(-1.0)))},  // narrow ring, half a pixel
    };
    for (const auto& e : expect) EXPECT_NEAR(pixel_top_down(strip, e.x, 0).c[3], e.alpha, 2) << e.x;
    EXPECT_EQ(ring_strip_from_bands(bands, 10, 10, 100, colour).width, 0);
}

}  // namespace

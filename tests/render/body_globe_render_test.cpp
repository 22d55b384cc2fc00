// Globes of the size charts: a lit textured unit globe with its flattening, the Earth's clouds
// and Saturn's rings.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "body_render_fixture.h"
#include "core/view_targets.h"
#include "render_harness.h"
#include "solar_system/body_drawing.h"

namespace {

// Planet i as a globe of radius 0.3 in the middle of the frame, seen from +z with the light
// from the viewer, rotated so its pole lies in the picture's plane (up).
image_buffer globe_picture(int planet, int width, int height) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double aspect = static_cast<double>(width) / height;
    glOrtho(-aspect, aspect, -1, 1, -5, 5);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const GLfloat light[4] = {0, 0, 1, 0};
    glLightfv(GL_LIGHT0, GL_POSITION, light);
    glEnable(GL_LIGHT0);
    set_body_material();
    glPushMatrix();
    // In front of the eye, as the charts place it: the sphere drawer skips a sphere around it.
    glTranslated(0, 0, -3);
    glScaled(0.3, 0.3, 0.3);
    glRotated(-75, 1, 0, 0);  // pole up, tipped 15 degrees toward the viewer
    draw_planet_globe(planet);
    glPopMatrix();
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glFinish();
    return read_framebuffer(width, height);
}

}  // namespace

TEST_F(body_render, chart_globes) {
    set_body_display_flags_value(0, 0x01);
    const image_buffer saturn = globe_picture(5, harness.width, harness.height);
    EXPECT_EQ(compare_with_reference("body_globe_saturn", saturn, 3), "");
    // Globe in the middle; the bright ring across it at 1.55 radii left and right.
    const rgb_pixel centre = pixel_at(saturn, 160, 140);
    EXPECT_GT(centre.r, 150);
    const int ring_x = 160 + static_cast<int>(1.55 * 0.3 * 120);
    const rgb_pixel ring = pixel_at(saturn, ring_x, 120);
    EXPECT_GT(ring.r, 120);
    EXPECT_EQ(pixel_at(saturn, 160 + static_cast<int>(2.6 * 0.3 * 120), 120).r, 0);

    const image_buffer plain = globe_picture(2, harness.width, harness.height);
    set_body_display_flags_value(0, 0x21);  // with clouds
    const image_buffer cloudy = globe_picture(2, harness.width, harness.height);
    // The cloud bands lighten some of the blue globe, and nothing outside it.
    int lighter = 0;
    for (int y = 0; y < plain.height; ++y)
        for (int x = 0; x < plain.width; ++x) {
            const rgb_pixel a = pixel_at(plain, x, y), b = pixel_at(cloudy, x, y);
            if (b.r > a.r + 40) ++lighter;
        }
    EXPECT_GT(lighter, 500);
    EXPECT_EQ(pixel_at(cloudy, 160 + 45, 120).r, 0);  // 1.25 radii out
}

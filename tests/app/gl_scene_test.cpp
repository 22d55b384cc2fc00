// The GL set-up with the real drawers, and the on-screen buttons, in an off-screen
// compatibility context.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <vector>

#include "app/gl_scene.h"
#include "app/screen_buttons.h"
#include "platform/gl_offscreen.h"

namespace {

class gl_scene_test : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        if (!open_gl_offscreen(context, 100, 100, error)) GTEST_SKIP() << error;
    }
    // The off-screen target is a framebuffer object: draw to its attachment again after the
    // set-up chose the window's back buffer.
    void draw_to_framebuffer() {
        while (glGetError() != GL_NO_ERROR) {
        }
        glDrawBuffer(GL_COLOR_ATTACHMENT0);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
    }
    gl_offscreen_context context;
};

}  // namespace

TEST_F(gl_scene_test, fixed_state_lights_and_lists) {
    while (glGetError() != GL_NO_ERROR) {
    }
    init_gl_scene();
    // The grid labels make their glyphs on first use: a glyph list begun while the label list
    // is being compiled would be an invalid operation.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT1));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT2));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    GLint value = 0;
    glGetIntegerv(GL_BLEND_SRC, &value);
    EXPECT_EQ(value, GL_SRC_ALPHA);
    glGetIntegerv(GL_BLEND_DST, &value);
    EXPECT_EQ(value, GL_ONE_MINUS_SRC_ALPHA);
    glGetIntegerv(GL_PACK_ALIGNMENT, &value);
    EXPECT_EQ(value, 1);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &value);
    EXPECT_EQ(value, 1);
    GLfloat position[4] = {};
    glGetLightfv(GL_LIGHT1, GL_POSITION, position);
    EXPECT_FLOAT_EQ(position[2], 1);
    EXPECT_FLOAT_EQ(position[3], 0);
    GLfloat specular[4] = {};
    glGetLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    EXPECT_FLOAT_EQ(specular[0], 0.5f);
    EXPECT_TRUE(glIsList(unit_quad_list));
    EXPECT_TRUE(glIsList(grid_label_list));
    EXPECT_FALSE(compiling_display_list());
    EXPECT_EQ(galaxy_class_texture, 0u);  // no "galaxy_class.png": drawn untextured
    const unsigned quad = unit_quad_list;
    release_gl_scene();
    EXPECT_FALSE(glIsList(quad));
    EXPECT_EQ(unit_quad_list, 0u);
}

TEST_F(gl_scene_test, unit_quad_covers_minus_one_to_one) {
    init_gl_scene();
    draw_to_framebuffer();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-2, 2, -2, 2, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glColor3f(1, 1, 1);
    glCallList(unit_quad_list);
    unsigned char inside[3] = {}, outside[3] = {};
    glReadPixels(50, 50, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, inside);
    glReadPixels(10, 10, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, outside);
    EXPECT_EQ(inside[0], 255);
    EXPECT_EQ(outside[0], 0);
}

TEST_F(gl_scene_test, only_the_hovered_pair_is_drawn_in_client_pixels) {
    init_gl_scene();
    draw_to_framebuffer();
    glViewport(0, 0, 100, 100);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    layout_screen_buttons(100, 100);
    time_minus_button.state = time_plus_button.state = button_idle;
    zoom_minus_button.state = button_idle;
    zoom_plus_button.state = button_hover;
    draw_screen_buttons();
    std::vector<unsigned char> pixels(100 * 100 * 3);
    glReadPixels(0, 0, 100, 100, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    // Client (x, y) from the top left is row 99 - y of the bottom-up read-back.
    auto at = [&](int x, int y) { return &pixels[((99 - y) * 100 + x) * 3]; };
    const unsigned char* zoom_plus_centre = at(88, 88);
    EXPECT_EQ(zoom_plus_centre[0], 0);
    EXPECT_NEAR(zoom_plus_centre[1], 178, 2);  // hovered: green 0.7
    EXPECT_NEAR(at(88, 83)[1], 178, 2);        // the plus sign's upright
    EXPECT_NEAR(at(88, 64)[1], 128, 2);        // the other button of the pair, idle: 0.5
    EXPECT_NEAR(at(88, 58)[1], 0, 2);          // a minus has no upright
    EXPECT_EQ(at(88, 12)[1], 0);               // the time pair is not shown
    EXPECT_EQ(at(64, 12)[1], 0);
    // The overlay leaves the state as it found it.
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
}

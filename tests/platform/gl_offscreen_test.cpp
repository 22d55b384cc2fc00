/*
 * Draws with immediate mode into a 32 by 16 offscreen context, a red quad over the left half of a
 * blue clear, and checks the pixels read back. The version string must not mention a Core profile.
 */
#include "platform/gl_offscreen.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

TEST(gl_offscreen, legacy_drawing_reads_back) {
    gl_offscreen_context context;
    std::string error;
    ASSERT_TRUE(open_gl_offscreen(context, 32, 16, error)) << error;
    // A compatibility context: immediate mode must work.
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 32, 0, 16, -1, 1);
    glColor3f(1, 0, 0);
    glBegin(GL_QUADS);
    glVertex2f(0, 0);
    glVertex2f(16, 0);
    glVertex2f(16, 16);
    glVertex2f(0, 16);
    glEnd();
    glFinish();
    std::vector<unsigned char> pixels(32 * 16 * 3);
    // With no row padding, the pixel at x, y starts at byte (y * 32 + x) * 3.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 32, 16, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Column 4 of row 8 lies inside the quad, which spans x from 0 to 16; column 28 keeps the
    // clear colour.
    const unsigned char* left = &pixels[(8 * 32 + 4) * 3];
    const unsigned char* right = &pixels[(8 * 32 + 28) * 3];
    EXPECT_EQ(left[0], 255);
    EXPECT_EQ(left[2], 0);
    EXPECT_EQ(right[0], 0);
    EXPECT_EQ(right[2], 255);
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(std::strstr(version, "Core"), nullptr) << version;
}

/*
 * Swaps in a pixel-sized orthographic projection for flat drawing, then puts back the matrices and
 * attributes it saved.
 */
#include "app/overlay_2d.h"

#include <GL/gl.h>

void begin_overlay_2d() {
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const double x = viewport[0], y = viewport[1], w = viewport[2], h = viewport[3];
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Passing the larger y as the bottom makes y grow downwards.
    glOrtho(x, x + w, y + h - 1, y, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
}

void end_overlay_2d() {
    // The matrix stacks are separate from the saved attributes.
    glPopAttrib();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

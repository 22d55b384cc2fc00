/*
 * Replaces the current modelview by multiplying each step on the right, so the step written last
 * acts first on a vertex; a caller that needs the old matrix must push it beforehand.
 */
#include "presentation/hud_modelview.h"

#include <GL/gl.h>

#include "core/configuration.h"
#include "core/display_settings.h"
#include "core/screen_geometry.h"
#include "foundation/math3d.h"

void load_hud_modelview(float angle_degrees) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const mat4d screen = screen_matrix();
    glMultMatrixd(screen.m);
    const mat4d base = quatd_to_gl_matrix(base_orientation());
    glMultMatrixd(base.m);
    glRotatef(angle_degrees - settings.menu_ring_angle.load(), 0.0f, 1.0f, 0.0f);
    glTranslatef(0.0f, 0.0f, -1.2f * config.screen_z);
}

void load_menu_modelview(float angle_degrees) {
    load_hud_modelview(angle_degrees);
    // A width of 2 moves the origin by -1 and +1; both shifts use the width.
    glTranslatef(-config.screen_w / 2, config.screen_w / 2, 0.0f);
}

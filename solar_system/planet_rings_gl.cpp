/*
 * Draws a ring mesh as triangle strips, one between each pair of neighbouring radii, with a grey
 * level per vertex worked out from the current model-view and light. Both must therefore be set
 * before the call, in a current OpenGL context. The brightness buffer is shared by all calls, so
 * they must not overlap.
 */
#include <GL/gl.h>

#include "solar_system/body_drawing.h"
#include "solar_system/planet_rings.h"

void draw_rings(const ring_mesh& mesh) {
    if (mesh.vertices.size() != static_cast<std::size_t>(ring_radius_count * ring_angle_count))
        return;
    GLfloat light[4] = {0, 0, 1, 0};
    // OpenGL returns the position in eye coordinates, the space in which the brightness table
    // compares directions.
    glGetLightfv(GL_LIGHT0, GL_POSITION, light);
    double modelview[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    // Reused frame to frame: only the brightness changes.
    static std::vector<float> brightness;
    ring_brightness_table(mesh, modelview, {light[0], light[1], light[2]}, brightness);

    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    enable_bound_texture();
    glEnable(GL_BLEND);
    // Rings are seen from either side, so neither face may be culled.
    glDisable(GL_CULL_FACE);
    auto emit = [&](int k, int j) {
        const std::size_t i = static_cast<std::size_t>(k * ring_angle_count + j);
        const float b = brightness[i];
        glColor3f(b, b, b);
        glTexCoord2f(mesh.radial_texture[static_cast<std::size_t>(k)], 0);
        const vec3f& v = mesh.vertices[i];
        glVertex3f(v.x, v.y, v.z);
    };
    for (int k = 0; k + 1 < ring_radius_count; ++k) {
        glBegin(GL_TRIANGLE_STRIP);
        for (int j = 0; j + 1 < ring_angle_count; ++j) {
            emit(k, j);
            emit(k + 1, j);
            emit(k, j + 1);
            emit(k + 1, j + 1);
        }
        glEnd();
    }
    glPopAttrib();
}

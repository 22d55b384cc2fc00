// Drawing the air's shell additively over its planet.
#include <GL/gl.h>

#include <cmath>

#include "solar_system/atmosphere.h"

namespace {

vec3d unit(const vec3d& v) {
    const double n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return n > 0 ? vec3d{v.x / n, v.y / n, v.z / n} : vec3d{};
}
vec3d cross(const vec3d& a, const vec3d& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double dot(const vec3d& a, const vec3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Keeps its contents between frames. At a step of 2 or 4 only those rows and columns are refilled,
// so the drawing loops must use the step of the same job.
sky_grid grid;  // drawing thread only

}  // namespace

// Takes the planet's centre from the translation of the model-view and its eye-unit radius from
// the length of the first column, which holds only for a uniform scale. No GL state changes until
// the job is accepted and the grid filled.
void draw_atmosphere(bool multiple, double ground_radius_m, double scale_height_m, int heights,
                     float density, float intensity, double table_scale) {
    double mv[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    const vec3d t{mv[12], mv[13], mv[14]};
    const double D = std::sqrt(dot(t, t));
    const double E = std::sqrt(mv[0] * mv[0] + mv[1] * mv[1] + mv[2] * mv[2]);
    if (!(D > 0)) return;
    // Light 0's direction as GL keeps it, in eye coordinates.
    GLfloat lp[4] = {0, 0, 1, 0};
    glGetLightfv(GL_LIGHT0, GL_POSITION, lp);

    const vec3d z = unit({-t.x / D, -t.y / D, -t.z / D});
    vec3d x, y;
    // z points from the planet to the eye, the axis on which the job places the eye. Crossing it
    // with whichever of the x and y axes it leans on less avoids a null product. Straight ahead, z
    // = (0, 0, 1) gives back the eye's own x and y.
    if (std::fabs(z.y) > std::fabs(z.x)) {
        y = unit(cross(z, {1, 0, 0}));
        x = cross(y, z);
    } else {
        x = unit(cross({0, 1, 0}, z));
        y = cross(z, x);
    }
    const vec3d l_eye = unit({lp[0], lp[1], lp[2]});
    const vec3d light = unit({dot(l_eye, x), dot(l_eye, y), dot(l_eye, z)});

    atmosphere_job job;
    if (!prepare_atmosphere_job(E, D, multiple, ground_radius_m, scale_height_m, heights, density,
                                intensity, table_scale, light, job))
        return;
    run_sky_workers(job, grid, atmosphere_thread_count());

    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_CURRENT_BIT);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // A rotation and shift without scale, since the grid's positions are already in eye units.
    const double frame[16] = {x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0,
                              t.x, t.y, t.z, 1};
    glLoadMatrixd(frame);
    glDepthMask(GL_FALSE);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_DEPTH_TEST);
    if (job.inside) glDisable(GL_CULL_FACE);
    const int e = job.step;
    for (int pass = 0; pass < 2; ++pass)
        for (int k = 0; k + e <= 16; k += e) {
            glBegin(GL_TRIANGLE_STRIP);
            for (int j = 0; j < sky_columns; j += e)
                for (int row : {k, k + e}) {
                    const sky_vertex& v = grid.pass[static_cast<std::size_t>(pass)]
                                                   [static_cast<std::size_t>(row)]
                                                   [static_cast<std::size_t>(j)];
                    glColor4fv(v.colour);
                    glVertex3f(v.position.x, v.position.y, v.position.z);
                }
            glEnd();
        }
    glPopMatrix();
    glPopAttrib();
    // Set after the pop, so the caller is left with this blend function and depth writes on,
    // whatever it had before.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_TRUE);
}

/*
 * Draws a galaxy seen close up as a glow mesh turned to the viewer, with two sets of halo points
 * added over it. Position and size come from the current modelview, so the caller must first move
 * the origin to the galaxy. The point sets are built beforehand by build_halo_models; until then
 * only the glow appears.
 */
#include "deep_sky/galaxy_closeup.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "core/view_camera.h"
#include "foundation/colour.h"
#include "foundation/math3d.h"
#include "foundation/random.h"

namespace {

halo_point_set set_a, set_b;
constexpr double glow_sphere_pc = 102000;

// Worked out on the first call and kept; scaled so that its largest component is 1.
vec3f glow_colour() {
    static const vec3f c = normalize_to_max_component(blackbody_colour(4424.242f));
    return c;
}

}  // namespace

void build_halo_models() {
    // The fixed seed comes before both builds so that the points are the same on every run; keep
    // the order of the two builds as well.
    seed_random(1234);
    set_a.colour = normalize_to_max_component(blackbody_colour(4771.2417f));
    build_halo_points(95, 560, 20.5, 130, set_a);
    set_b.colour = normalize_to_max_component(blackbody_colour(3782.3833f));
    build_halo_points(125, 560, 3.3, 130, set_b);
}

const halo_point_set& halo_set_a() {
    return set_a;
}
const halo_point_set& halo_set_b() {
    return set_b;
}

// The argument a is the glow radius over its distance, and k is the wanted point size in pixels.
// Above 2 the size is capped; below 1 the point stays one pixel and dims with its area, so k of
// 0.5 gives a quarter of the light. Under k of 0.1 nothing is drawn.
void draw_halo_points(const view_state& v, float a) {
    if (!(v.pixel_angle > 0)) return;
    const double k = (0.001 / v.pixel_angle) * (a / 1.1);
    double alpha = 1, size = std::min(k, 2.0);
    if (k < 1) {
        alpha = k * k;
        size = 1;
    }
    if (alpha < 0.01) return;
    glPointSize(static_cast<float>(size));
    for (const halo_point_set* s : {&set_a, &set_b}) {
        const float f = static_cast<float>(alpha);
        // The dimming is applied to the linear colour before the sRGB encoding, and glColor3f
        // leaves alpha at 1.
        glColor3f(linear_to_srgb(f * s->colour.x), linear_to_srgb(f * s->colour.y),
                  linear_to_srgb(f * s->colour.z));
        glBegin(GL_POINTS);
        for (const vec3d& p : s->points) glVertex3d(p.x, p.y, p.z);
        glEnd();
    }
    glPointSize(1);
}

void draw_closeup_galaxy(const view_state& v) {
    double m[16];
    glPushMatrix();
    glScaled(glow_sphere_pc, glow_sphere_pc, glow_sphere_pc);
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    glPopMatrix();
    // The first column's length is the sphere's radius in eye units, and the last column is its
    // centre there.
    const double re = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    const vec3d t{m[12], m[13], m[14]};
    const double de = length_vec3d(t);
    const double a = de > 0 ? re / de : 1e6;
    if (!(a >= 0.01)) return;
    glow_mesh mesh;
    build_glow_mesh(re, de, glow_colour(), mesh);
    const billboard_frame b = make_billboard_frame(scale_vec3d(t, -1));
    const double frame[16] = {b.u.x, b.u.y, b.u.z, 0, b.v.x, b.v.y, b.v.z, 0,
                              b.w.x, b.w.y, b.w.z, 0, t.x,   t.y,   t.z,   1};
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT |
                 GL_POINT_BIT);
    glPushMatrix();
    // Replaces the modelview outright, because t is already in eye coordinates; the columns are
    // the billboard axes and then the centre.
    glLoadMatrixd(frame);
    glDepthMask(GL_FALSE);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    const int sr = mesh.radial_stride, sa = mesh.angular_stride;
    const auto vertex = [&](int i, int j) {
        const std::size_t at = static_cast<std::size_t>(i) * (glow_angles + 1) + j;
        glColor3f(mesh.colours[at].x, mesh.colours[at].y, mesh.colours[at].z);
        glVertex3f(mesh.vertices[at].x, mesh.vertices[at].y, mesh.vertices[at].z);
    };
    if (sr <= glow_rings) {
        glBegin(GL_TRIANGLE_FAN);
        vertex(0, 0);
        int j = 0;
        for (; j <= glow_angles; j += sa) vertex(sr, j);
        // A stride that does not divide glow_angles leaves a gap: with 10 angles and a stride of 4
        // the loop stops at 8, and angle 0 closes the ring.
        if (j - sa != glow_angles) vertex(sr, 0);
        glEnd();
    }
    // The strips start at the ring where the fan ended.
    for (int i = sr; i + sr <= glow_rings; i += sr) {
        glBegin(GL_TRIANGLE_STRIP);
        int j = 0;
        for (; j <= glow_angles; j += sa) {
            vertex(i, j);
            vertex(i + sr, j);
        }
        if (j - sa != glow_angles) {
            vertex(i, 0);
            vertex(i + sr, 0);
        }
        glEnd();
    }
    // Brings back the galaxy's own axes, which the halo points need.
    glPopMatrix();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    draw_halo_points(v, static_cast<float>(a));
    glPopAttrib();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Depth writes are left on, so a caller drawing more blended objects must turn them off again.
    glDepthMask(GL_TRUE);
}

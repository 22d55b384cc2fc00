/*
 * Holds the cluster list, the M13 star model, the shared cloud and M13's place and size as
 * file-wide state, and draws from them with immediate-mode OpenGL. The list must be read before
 * the star model, because it supplies the size the model is scaled by. One drawing pass puts each
 * cluster through distance, view and dust tests and shows it as a point or a cloud; the other
 * draws M13 as thinned points by colour group, then as sprites. Positions are taken relative to
 * the camera.
 */
#include "deep_sky/globular_clusters.h"

#include <GL/gl.h>

#include <cmath>

#include "core/configuration.h"
#include "core/display_settings.h"
#include "core/view_aids.h"
#include "core/view_camera.h"
#include "core/view_targets.h"
#include "deep_sky/galaxy_dust.h"
#include "deep_sky/star_sprites.h"
#include "foundation/approx_exp.h"
#include "foundation/math3d.h"
#include "foundation/outline_font.h"

vec3d omega_centauri_position{-3265.45, -2716.55, -2999.53};

namespace {

std::vector<globular_cluster> clusters;
cluster_model model;
std::vector<vec3f> cloud;
vec3d m13_place;
// Zero until the cluster list has been read with an M13 record in it; read_cluster_model passes it
// on as the scale.
float m13_extent = 0;

double sq(const vec3d& v) {
    return dot_vec3d(v, v);
}

vec3d widen(const vec3f& v) {
    return {v.x, v.y, v.z};
}

}  // namespace

bool read_globular_clusters(const directory_spec& directory) {
    const std::string path = data_file_path(directory, "globular_cluster.dat");
    if (path.empty() || !read_globular_cluster_file(path, clusters)) {
        // A failed read leaves no half-filled list behind, and draw_globular_clusters then returns
        // at once.
        clusters.clear();
        return false;
    }
    for (const globular_cluster& g : clusters) {
        if (g.kind == 1) {
            m13_place = widen(g.position);
            m13_extent = g.size;
            set_deep_sky_point(0, m13_place);
        } else if (g.kind == 2) {
            omega_centauri_position = widen(g.position);
        }
    }
    return true;
}

bool read_globular_clusters() {
    return read_globular_clusters(data_directory(data_dir_data));
}

bool read_cluster_model(const directory_spec& directory) {
    const std::string path = data_file_path(directory, "GC_model.dat");
    if (path.empty()) {
        model = cluster_model();
        return false;
    }
    return read_cluster_model_file(path, m13_extent, model);
}

bool read_cluster_model() {
    return read_cluster_model(data_directory(data_dir_data));
}

void build_cluster_model() {
    const std::vector<vec3f> more = make_cluster_cloud(500);
    // Appends to what the cloud already holds, so a single call gives the 500 points and a second
    // would add 500 more.
    cloud.insert(cloud.end(), more.begin(), more.end());
}

const std::vector<globular_cluster>& globular_clusters() {
    return clusters;
}
const cluster_model& m13_model() {
    return model;
}
const std::vector<vec3f>& cluster_cloud() {
    return cloud;
}
vec3d m13_position() {
    return m13_place;
}
float m13_size() {
    return m13_extent;
}

namespace {

// Called while the matrix is still translated to the cluster, so the label starts from its centre.
// It switches to ordinary alpha blending and leaves it so; the caller sets additive blending again
// for the next cluster.
void draw_cluster_label(const view_state& v, const globular_cluster& g, float q) {
    const rgb_color colour = config.colors[color_name_object];
    glColor4f(colour.red, colour.green, colour.blue, q);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    place_label(1, 0, v.text_size * config.object_name_size, 1, true);
    if (g.kind == 1)
        draw_bilingual_text({"M13", "M13"});
    else if (g.kind == 2)
        draw_bilingual_text({"Omega Cen", "{ω|オメガ}{星団|せいだん}"});
    else
        draw_text_default(g.name);
}

}  // namespace

void draw_globular_clusters(const view_state& v) {
    const double d = v.view_distance;
    // Written as a negated comparison so that a NaN distance also returns.
    if (!(d >= 4000) || clusters.empty()) return;
    const float f = cluster_layer_fade(d);
    const vec3d c = v.effective_camera.position;
    const vec3d anchor = v.view_anchor;
    const double dc2 = sq(subtract_vec3d(anchor, c));
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT |
                 GL_POINT_BIT);
    mat4d m;
    glGetDoublev(GL_MODELVIEW_MATRIX, m.m);
    glEnable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    // A point spans 0.001 of angle but never less than a pixel: a pixel angle of 0.0005 gives 2
    // pixels, while 0.002 would give 0.5 and is raised to 1.
    glPointSize(std::fmax(0.001f / v.pixel_angle, 1.0f));
    const double p2 = static_cast<double>(v.pixel_angle) * v.pixel_angle;
    const vec3f cf{static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(c.z)};
    const bool names = body_display_flag_set(0, body_flag_name);
    const bool selected_only = (settings.star_display_bits.load() & 0x10) != 0;
    for (const globular_cluster& g : clusters) {
        // Drops clusters far out of scale with the view: at a view distance of 10000, catalogue
        // distances from 30 to 20000 pass. A NaN ratio fails too.
        const double ratio = g.distance / d;
        if (!(ratio >= 0.003 && ratio <= 2)) continue;
        // The subtraction is done in double and only the difference is narrowed to float, which
        // keeps precision when the camera is close to the cluster.
        const vec3d rel = subtract_vec3d(widen(g.position), c);
        const vec3f relf{static_cast<float>(rel.x), static_cast<float>(rel.y),
                         static_cast<float>(rel.z)};
        if (!point_in_view(m, relf, v.frustum)) continue;
        const float tau = dust_optical_depth(g.position, cf, 3);
        // Beyond an optical depth of 3 only about a twentieth of the red light is left, and less
        // of the other two channels.
        if (tau > 3) continue;
        // Green and blue are dimmed by larger exponents, which reddens the cluster: a tau of 1
        // leaves about 0.37 of red, 0.26 of green and 0.17 of blue.
        const float dust[3] = {g.colour[0] * approx_exp_neg(tau),
                               g.colour[1] * approx_exp_neg(1.33f * tau),
                               g.colour[2] * approx_exp_neg(1.78f * tau)};
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glPushMatrix();
        glTranslated(rel.x, rel.y, rel.z);
        const double r2 = sq(rel);
        // Squared angle of ten radii, compared with the squared pixel angle so no root is needed.
        // A size of 10 at distance 10000 gives 100 / 10000 = 0.01, squared 0.0001. With the camera
        // exactly at the centre, 1e30 stands for "huge" and avoids dividing by zero.
        const double n = r2 > 0 ? (10.0 * g.size) * (10.0 * g.size) / r2 : 1e30;
        const float o = cluster_point_alpha(f, n, p2);
        if (o >= 0) {
            // Too faint to see: the label is left out as well, and the matrix must be popped here
            // to balance the push.
            if (o < 0.02f) {
                glPopMatrix();
                continue;
            }
            // glColor3f sets alpha to 1, so with additive blending the fade has to be multiplied
            // into the colour itself.
            glColor3f(dust[0] * o, dust[1] * o, dust[2] * o);
            glBegin(GL_POINTS);
            glVertex3f(0, 0, 0);
            glEnd();
        } else {
            const float k = 0.8f * f, s = 2 * g.size;
            glColor3f(dust[0] * k, dust[1] * k, dust[2] * k);
            glBegin(GL_POINTS);
            for (const vec3f& q : cloud) glVertex3f(q.x * s, q.y * s, q.z * s);
            glEnd();
        }
        // With the selected-only bit set, only M13 and omega Centauri keep their names.
        if (names && f > 0 && (g.kind != 0 || !selected_only)) {
            const double a2 = sq(subtract_vec3d(widen(g.position), anchor));
            draw_cluster_label(v, g, anchor_label_alpha(f, a2, dc2));
        }
        glPopMatrix();
    }
    // The pop restores the caller's state; the calls after it then force the defaults later
    // drawing expects, whatever the caller had set.
    glPopAttrib();
    glPointSize(1);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
}

namespace {

// One star sprite of a colour step, pixel_size pixels across, at eye depth `depth`.
void draw_model_sprite(const vec3d& p, double depth, float pixel_size, float pixel_angle, int step,
                       float alpha) {
    const GLuint base = star_sprite_list_base();
    if (base == 0 || star_texture() == 0) return;
    glPushMatrix();
    glTranslated(p.x, p.y, p.z);
    face_viewer();
    // Half the sprite's width in scene units: 8 pixels at a pixel angle of 0.001 and depth 20 give
    // 0.5 x 8 x 0.001 x 20 = 0.08, so the size on screen stays the same at every depth.
    const double h = 0.5 * pixel_size * pixel_angle * depth;
    glScaled(h, h, 1);
    glColor4f(1, 1, 1, alpha);
    glCallList(base + static_cast<GLuint>(step));
    glPopMatrix();
}

}  // namespace

void draw_cluster_model(const view_state& v) {
    const cluster_model_plan plan = plan_cluster_model(v.view_distance, v.pixel_angle);
    // A stride of 0 must not reach the loops below, which would never advance.
    if (plan.stride == 0) return;
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT | GL_POINT_BIT |
                 GL_TEXTURE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glPointSize(plan.point_size);
    const std::size_t n = static_cast<std::size_t>(plan.stride);
    const vec3d rel = subtract_vec3d(m13_place, v.effective_camera.position);
    for (int i = 0; i < cluster_model_group_count; ++i) {
        const vec3f& colour = model.group_colours[i];
        glColor4f(colour.x, colour.y, colour.z, plan.alpha);
        glBegin(GL_POINTS);
        const std::vector<cluster_model_star>& group = model.groups[i];
        // Thins the group evenly: a stride of 3 draws stars 0, 3, 6 and so on.
        for (std::size_t k = 0; k < group.size(); k += n)
            glVertex3d(rel.x + group[k].position.x, rel.y + group[k].position.y,
                       rel.z + group[k].position.z);
        glEnd();
    }
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    double m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, star_texture());
    const view_frustum& fr = v.frustum;
    for (std::size_t k = 0; k < model.bright.size(); k += n) {
        const cluster_model_star& s = model.bright[k];
        const vec3d p{rel.x + s.position.x, rel.y + s.position.y, rel.z + s.position.z};
        // Eye coordinates from the column-major modelview matrix. The eye looks along negative z,
        // so the depth is negated to be positive in front.
        const double ex = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
        const double ey = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
        const double depth = -(m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]);
        // Rejects stars behind or too near the camera before the division by depth.
        if (depth < config.near_z || fr.near <= 0) continue;
        // Projects onto the near plane, where the frustum's edges are given: ex = 2 at depth 10
        // with near = 1 lands at 0.2. The test uses the star's centre only.
        const double sx = ex * fr.near / depth, sy = ey * fr.near / depth;
        if (sx < fr.left || sx > fr.right || sy < fr.bottom || sy > fr.top) continue;
        if (s.style.point_size > 1)
            draw_model_sprite(p, depth, s.style.point_size, v.pixel_angle, s.style.step,
                              plan.alpha);
    }
    glPopAttrib();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
}

#include "deep_sky/star_brightness.h"
#include "deep_sky/star_labels.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "core/configuration.h"
#include "core/display_settings.h"
#include "core/view_aids.h"
#include "core/view_camera.h"
#include "deep_sky/star_colours.h"
#include "deep_sky/star_projection.h"
#include "foundation/math3d.h"
#include "foundation/outline_font.h"

namespace {

constexpr int label_bits = star_bit_names | star_bit_bayer | star_bit_flamsteed | star_bit_hip;

// Depth test off while the labels draw and on afterwards; texturing and lighting off.
struct label_gl_state {
    label_gl_state() {
        glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_LIGHTING);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glMatrixMode(GL_MODELVIEW);
    }
    ~label_gl_state() {
        glPopAttrib();
        glEnable(GL_DEPTH_TEST);
    }
    label_gl_state(const label_gl_state&) = delete;
    label_gl_state& operator=(const label_gl_state&) = delete;
};

}  // namespace

bool star_labels_wanted(int star_bits) {
    return (star_bits & label_bits) != 0;
}

float space_star_label_alpha(const vec3d& position, const vec3d& camera, double view_distance) {
    if (!(view_distance > 0)) return 0.0f;
    const double r = length_vec3d(position) / view_distance;
    const double m = length_vec3d(subtract_vec3d(position, camera)) / view_distance;
    float a = label_alpha_in_range(0.03, 1.2, m, 1);
    if (a > 0 && r < 0.06) a *= label_alpha_in_range(0.04, 0.7, r, 1) / 0.9f;
    return a > 0 ? a : 0.0f;
}

bool star_label_drawn(const star_record& star, const std::string& name,
                      const std::string& designation) {
    // A hidden point's label would fall off the screen or be hidden with it: drawing every
    // label text of the catalogue each frame is what made full labelling slow.
    return star.point_state != point_hidden && (!name.empty() || !designation.empty());
}

std::string star_designation_text(const std::string& name, const std::string& designation) {
    if (designation.empty()) return {};
    return name.empty() ? designation : "(" + designation + ")";
}

void draw_star_labels_in_space(const view_state& v) {
    if (!star_labels_wanted(settings.star_display_bits.load())) return;
    const std::shared_ptr<const star_label_set> labels = star_labels();
    const std::size_t n =
        std::min({star_table.size(), labels->names.size(), labels->designations.size()});
    const label_gl_state gl;
    const vec3d c = v.effective_camera.position;
    const rgb_color colour = config.colors[color_name_object];
    const float size = v.text_size * config.object_name_size;
    for (std::size_t i = 0; i < n; ++i) {
        const star_record& s = star_table[i];
        const std::string& name = labels->names[i];
        const std::string& designation = labels->designations[i];
        if (!star_label_drawn(s, name, designation)) continue;
        const float a = space_star_label_alpha(s.position, c, v.view_distance);
        if (!(a > 0)) continue;
        glColor4f(colour.red, colour.green, colour.blue, a);
        glPushMatrix();
        const vec3d p = subtract_vec3d(s.position, c);
        glTranslated(p.x, p.y, p.z);
        place_label(s.sprite_size * 0.2f, 45, size, 1.4f, true);
        draw_text_default(name);
        if (!designation.empty()) {
            glScalef(0.8f, 0.8f, 0.8f);
            draw_text_default(star_designation_text(name, designation));
        }
        glPopMatrix();
    }
}

void draw_star_labels_on_sphere(const view_state& v) {
    if (!star_labels_wanted(settings.star_display_bits.load())) return;
    const std::shared_ptr<const star_label_set> labels = star_labels();
    const std::size_t n =
        std::min({star_table.size(), labels->names.size(), labels->designations.size()});
    const label_gl_state gl;
    double m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    const vec3d t{m[12], m[13], m[14]};  // the sphere's centre in eye space
    const vec3d c = v.effective_camera.position;
    const double text_scale = v.text_size * 3.3 * config.screen_w / 180.0;
    // Only the stars the sky frame left in view, when its projection kept that list.
    const std::vector<std::uint32_t>* listed = sphere_visible_stars();
    const std::size_t count = listed ? listed->size() : n;
    for (std::size_t at = 0; at < count; ++at) {
        const std::size_t i = listed ? (*listed)[at] : at;
        if (i >= n) continue;
        const star_record& s = star_table[i];
        const std::string& name = labels->names[i];
        const std::string& designation = labels->designations[i];
        if (!star_label_drawn(s, name, designation)) continue;
        const vec3d offset = subtract_vec3d(s.position, c);
        const double length = length_vec3d(offset);
        if (!(length > 0)) continue;
        const vec3d u = scale_vec3d(offset, 0.995 / length);
        glPushMatrix();
        glTranslated(u.x, u.y, u.z);
        const double f = face_viewer_at(t) / config.screen_z;
        const double o = s.sprite_size * 0.2 / 1.4142 * f;
        glTranslated(o, o, 0);
        const double k = f * text_scale;
        glScaled(k, k, k);
        glColor4f(0.9f, 0.9f, 1.0f, 0.8f);
        draw_text_default(name);
        if (!designation.empty()) {
            glColor3f(0.7f, 0.7f, 0.6f);
            draw_text_default(star_designation_text(name, designation));
        }
        glPopMatrix();
    }
}

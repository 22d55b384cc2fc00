/*
 * Draws star names and designations as text in two passes, one for the space view and one for the
 * sky sphere. Both passes stop early unless a label bit is set, then take the shared label set and
 * walk it through for_each_drawn_label, which filters by the point state stored in star_table. The
 * projection of the same frame therefore has to run first. The space pass sends each text to GL
 * with its own matrix and a distance fade, while the sphere pass gathers the texts in eye space
 * and draws them as one batch.
 */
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
#include "foundation/math3d.h"
#include "foundation/outline_font.h"
#include "foundation/text_batch.h"

namespace {

// One of these four bits is enough to make star_labels_wanted true, and the passes then use both
// names and designations from the label set.
constexpr int label_bits = star_bit_names | star_bit_bayer | star_bit_flamsteed | star_bit_hip;

// Depth test off while the labels draw and on afterwards; texturing and lighting off.
struct label_gl_state {
    label_gl_state() {
        // These two groups cover the enable flags and the current colour. The blend function and
        // the matrix mode belong to other groups, so they stay as set here after the pop.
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
        // Comes after the pop, so depth testing ends up on even if it was off when the pass began.
        glEnable(GL_DEPTH_TEST);
    }
    label_gl_state(const label_gl_state&) = delete;
    label_gl_state& operator=(const label_gl_state&) = delete;
};

// Calls f(star, name, designation) for each star of the first n that shows a label, in table
// order. `visible` (ascending, may be null) lists the stars the sky frame left in view: walked
// instead when it is the shorter list, as with every star designated by its HIP number.
template <class F>
void for_each_drawn_label(const star_label_set& labels, std::size_t n,
                          const std::vector<std::uint32_t>* visible, F&& f) {
    // Both branches are lvalues of the same type, so the reference binds to the chosen list
    // without copying it. On equal lengths the labelled list is walked.
    const std::vector<std::uint32_t>& walked =
        visible && visible->size() < labels.labelled.size() ? *visible : labels.labelled;
    for (const std::uint32_t i : walked) {
        // Ends the walk instead of skipping one entry, which relies on the list ascending: after
        // the first index past n, the rest are past it too.
        if (i >= n) break;
        const star_record& s = star_table[i];
        if (star_label_drawn(s, labels.names[i], labels.designations[i]))
            f(s, labels.names[i], labels.designations[i]);
    }
}

}  // namespace

bool star_labels_wanted(int star_bits) {
    return (star_bits & label_bits) != 0;
}

float space_star_label_alpha(const vec3d& position, const vec3d& camera, double view_distance) {
    // Written as a negated comparison so that NaN is rejected along with zero and negative
    // distances, before the divisions below.
    if (!(view_distance > 0)) return 0.0f;
    const double r = length_vec3d(position) / view_distance;
    const double m = length_vec3d(subtract_vec3d(position, camera)) / view_distance;
    float a = label_alpha_in_range(0.03, 1.2, m, 1);
    // The second fade applies only close to the origin. With a view distance of 100, a star 5 away
    // has r = 0.05 and is faded again, while one 10 away has r = 0.1 and keeps its first value.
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
    // No designation gives an empty text even when there is a name; the name itself is drawn
    // separately by the passes.
    if (designation.empty()) return {};
    return name.empty() ? designation : "(" + designation + ")";
}

void draw_star_labels_in_space(const view_state& v) {
    if (!star_labels_wanted(settings.star_display_bits.load())) return;
    const std::shared_ptr<const star_label_set> labels = star_labels();
    // The shortest of the three arrays bounds the walk, so one index can be used in all of them
    // even if their sizes differ.
    const std::size_t n =
        std::min({star_table.size(), labels->names.size(), labels->designations.size()});
    const label_gl_state gl;
    const vec3d c = v.effective_camera.position;
    const rgb_color colour = config.colors[color_name_object];
    const float size = v.text_size * config.object_name_size;
    for_each_drawn_label(
        *labels, n, nullptr,
        [&](const star_record& s, const std::string& name, const std::string& designation) {
            const float a = space_star_label_alpha(s.position, c, v.view_distance);
            // Leaves before glPushMatrix, so the push and pop stay balanced for faded stars.
            if (!(a > 0)) return;
            glColor4f(colour.red, colour.green, colour.blue, a);
            glPushMatrix();
            // The camera is subtracted in double precision before GL sees the position, so the
            // current modelview must expect camera-relative coordinates.
            const vec3d p = subtract_vec3d(s.position, c);
            glTranslated(p.x, p.y, p.z);
            place_label(s.sprite_size * 0.2f, 45, size, 1.4f, true);
            draw_text_default(name);
            if (!designation.empty()) {
                glScalef(0.8f, 0.8f, 0.8f);
                draw_text_default(star_designation_text(name, designation));
            }
            glPopMatrix();
        });
}

void draw_star_labels_on_sphere(const view_state& v) {
    if (!star_labels_wanted(settings.star_display_bits.load())) return;
    const std::shared_ptr<const star_label_set> labels = star_labels();
    const std::size_t n =
        std::min({star_table.size(), labels->names.size(), labels->designations.size()});
    const label_gl_state gl;
    mat4d modelview;
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview.m);
    const vec3d t{modelview.m[12], modelview.m[13], modelview.m[14]};  // the sphere's centre
    const vec3d c = v.effective_camera.position;
    const double text_scale = v.text_size * 3.3 * config.screen_w / 180.0;
    // Static, so one batch object serves every call; it has to be cleared before new texts go in.
    static text_batch batch;
    clear_text_batch(batch);
    {
        // Lives just for this block, so it is destroyed before the batch is drawn below.
        const batched_text into(batch);
        for_each_drawn_label(
            *labels, n, nullptr,
            [&](const star_record& s, const std::string& name, const std::string& designation) {
                const vec3d offset = subtract_vec3d(s.position, c);
                const double length = length_vec3d(offset);
                // A star exactly at the camera has no direction, and the division below would be
                // by zero.
                if (!(length > 0)) return;
                // Puts the label just inside the unit sphere: an offset of (0, 0, 200) becomes (0,
                // 0, 0.995).
                const vec3d u = scale_vec3d(offset, 0.995 / length);
                float distance = 0;
                batch.frame = facing_text_frame(modelview, u, t, distance);
                batch.stack.clear();
                // Scaling by the distance keeps the apparent text size steady when the sphere's
                // centre is away from the eye.
                const double f = distance / config.screen_z;
                // The same shift goes to x and y, so dividing by the root of 2 makes the diagonal
                // 0.2 times the sprite size. With size 5 and f = 1, o is about 0.707 and the
                // diagonal is 1.
                const double o = s.sprite_size * 0.2 / 1.4142 * f;
                translate_text_frame(batch.frame, o, o);
                scale_text_frame(batch.frame, f * text_scale);
                batch.colour = {0.9f, 0.9f, 1.0f, 0.8f};
                draw_text_default(name);
                if (!designation.empty()) {
                    batch.colour = {0.7f, 0.7f, 0.6f, 1.0f};
                    draw_text_default(star_designation_text(name, designation));
                }
            });
    }
    glPushMatrix();
    // The text frames were built from the modelview already, so drawing under it would transform
    // them twice.
    glLoadIdentity();
    draw_text_batch(batch);
    glPopMatrix();
}

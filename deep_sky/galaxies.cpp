/*
 * Holds the nearby-galaxy, SDSS and quasar tables for the whole program and draws them as sprites,
 * points and names. The readers fill the tables, and the drawing functions then take them as they
 * stand, so before a load there is simply nothing to draw from them. Nearby galaxies are culled,
 * sorted by eye depth and drawn far to near, with our galaxy slotted in at its own depth. The
 * distant layers need no sorting: a plan gives one alpha, point size and stride for all their
 * bins. The sprite lists need a current GL context and must be built before sprites can appear.
 */
#include "deep_sky/galaxies.h"

#include <GL/gl.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "core/configuration.h"
#include "core/display_settings.h"
#include "core/gl_lists.h"
#include "core/view_aids.h"
#include "core/view_camera.h"
#include "core/view_targets.h"
#include "deep_sky/galaxy_closeup.h"
#include "deep_sky/galaxy_model.h"
#include "deep_sky/globular_cluster_data.h"
#include "foundation/math3d.h"
#include "foundation/outline_font.h"
#include "foundation/record_bytes.h"

namespace {

nearby_galaxy_catalogue nearby;
// Sized from the start, so that counting and drawing find the full number of empty bins before any
// file is read.
sdss_bins galaxy_bins(sdss_galaxy_bin_count), qso_bins(quasar_bin_count);
struct depth_entry {
    int index;
    float depth;
};
// Scratch space of draw_nearby_galaxies, which rewrites it on each frame; entries past the ones
// taken in that frame are stale.
std::vector<depth_entry> depth_order;
// 0 means that no lists exist, and the sprites are then skipped.
GLuint sprite_base = 0;
// Exponent of two, 0 to 10, for the extra stride of the distant layers; atomic, so that it may be
// set while another thread draws.
std::atomic<int> thinning{0};

// Goes to double before the camera is subtracted, so that the difference is not rounded to float.
vec3d widen(const vec3f& v) {
    return {v.x, v.y, v.z};
}

}  // namespace

// On failure the table and the depth scratch are emptied together, so no galaxies of an earlier
// load remain. The name file is optional: without it the galaxies keep label -1 and are drawn
// unnamed.
bool read_nearby_galaxies(const directory_spec& directory) {
    const std::string path = data_file_path(directory, "NBG.dat");
    if (path.empty() || !read_nearby_galaxy_file(path, nearby)) {
        nearby = nearby_galaxy_catalogue();
        depth_order.clear();
        return false;
    }
    // Set only when the record was found; otherwise the viewpoint keeps the place it had.
    if (nearby.has_andromeda) set_deep_sky_point(3, nearby.andromeda);
    if (nearby.has_virgo) set_deep_sky_point(4, nearby.virgo);
    if (file_ptr names{open_data_file(directory, "nearby_galaxies_name.dat", "r")})
        read_nearby_galaxy_names(names.get(), nearby);
    depth_order.assign(nearby.galaxies.size(), {0, 0});
    return true;
}

bool read_nearby_galaxies() {
    return read_nearby_galaxies(data_directory(data_dir_data));
}

namespace {

// Even when the path is empty the bins are left with their full count, all empty, so the drawing
// code never meets a missing bin.
bool read_bins(const directory_spec& directory, const char* name, int count, int (*bin)(float),
               sdss_bins& bins) {
    const std::string path = data_file_path(directory, name);
    if (path.empty()) {
        bins.assign(static_cast<std::size_t>(count), {});
        return false;
    }
    return read_sdss_file(path, count, bin, bins);
}

}  // namespace

bool read_sdss_galaxies(const directory_spec& directory) {
    return read_bins(directory, "SDSS_GAL.dat", sdss_galaxy_bin_count, sdss_galaxy_bin,
                     galaxy_bins);
}
// Unlike the overload with a directory, this one also takes the thinning from the configuration.
bool read_sdss_galaxies() {
    set_distant_galaxy_thinning(config.distant_galaxy_thinning);
    return read_sdss_galaxies(data_directory(data_dir_data));
}
bool read_sdss_quasars(const directory_spec& directory) {
    return read_bins(directory, "SDSS_QSO.dat", quasar_bin_count, quasar_bin, qso_bins);
}
bool read_sdss_quasars() {
    return read_sdss_quasars(data_directory(data_dir_data));
}

// One list for each of the eight columns of the class picture: a square from -1 to 1 that is
// scaled when drawn. List 3, for example, spans s from 0.375 to 0.5.
void build_galaxy_sprite_lists() {
    sprite_base = glGenLists(8);
    if (sprite_base == 0) return;
    for (int i = 0; i < 8; ++i) {
        const float s0 = i / 8.0f, s1 = (i + 1) / 8.0f;
        glNewList(sprite_base + static_cast<GLuint>(i), GL_COMPILE);
        glBegin(GL_QUADS);
        glTexCoord2f(s1, 1);
        glVertex3f(1, 1, 0);
        glTexCoord2f(s0, 1);
        glVertex3f(-1, 1, 0);
        glTexCoord2f(s0, 0);
        glVertex3f(-1, -1, 0);
        glTexCoord2f(s1, 0);
        glVertex3f(1, -1, 0);
        glEnd();
        glEndList();
    }
}

void set_distant_galaxy_thinning(int t) {
    thinning = std::clamp(t, 0, 10);
}

long long nearby_galaxy_count() {
    return static_cast<long long>(nearby.galaxies.size());
}
long long sdss_galaxy_count() {
    long long n = 0;
    for (const auto& b : galaxy_bins) n += static_cast<long long>(b.size());
    return n;
}
const nearby_galaxy_catalogue& nearby_galaxy_table() {
    return nearby;
}
const sdss_bins& sdss_galaxy_bins() {
    return galaxy_bins;
}
const sdss_bins& quasar_bins() {
    return qso_bins;
}

// The negative test comes first, because a negative index cast to size_t would turn into a huge
// number.
vec3d nearby_galaxy_position(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= nearby.galaxies.size()) return {};
    return widen(nearby.galaxies[static_cast<std::size_t>(index)].position);
}

namespace {

void draw_our_galaxy_if_shown(const view_state& v) {
    if (settings.galaxy_display_bits.load() & 0x01) draw_our_galaxy(v);
}

// Expects the modelview to be at the galaxy already. The label is shifted by half the sprite scale
// s, and its alpha comes from the squared distances of the galaxy and of the camera (dc2) from the
// view anchor. Under selected_only, names without the mark in the name file are left out.
void draw_galaxy_name(const view_state& v, const nearby_galaxy& g, float f, float s,
                      const vec3d& anchor, double dc2, bool selected_only) {
    if (!body_display_flag_set(0, body_flag_name) || g.label < 0) return;
    if (!g.selected && selected_only) return;
    const vec3d d = subtract_vec3d(widen(g.position), anchor);
    f = anchor_label_alpha(f, dot_vec3d(d, d), dc2);
    if (!(f > 0.01f)) return;
    const rgb_color colour = config.colors[color_name_object];
    glColor4f(colour.red, colour.green, colour.blue, f);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glPushMatrix();
    place_label(s / 2, 0, v.text_size * config.object_name_size, 1, false);
    const galaxy_name& name = nearby.names[static_cast<std::size_t>(g.label)];
    draw_text_default(config.ui_language == 2 ? name.english : name.japanese);
    glPopMatrix();
    // Leaves additive blending on; the sprite and point branches each choose their own mode before
    // drawing.
    glBlendFunc(GL_ONE, GL_ONE);
}

}  // namespace

void draw_nearby_galaxies(const view_state& v) {
    const double d = v.view_distance;
    const float f0 = nearby_galaxy_fade(d);
    // Written as a negated comparison so that NaN also ends here. Past this test d is at least
    // 10200, where the fade is 0.01, so the later divisions by d never meet zero.
    if (!(f0 >= 0.01f) || nearby.galaxies.empty()) {
        draw_our_galaxy_if_shown(v);
        return;
    }
    const double radius = sky_sphere_radius();
    // Galaxies beyond l1 are dropped, and those between l2 and l1 fade out towards it, so none
    // vanishes abruptly at the limit.
    const double l1 = 0.5 * radius, l2 = 0.25 * radius;
    const vec3d c = v.effective_camera.position, anchor = v.view_anchor;
    const vec3d ac = subtract_vec3d(anchor, c);
    const double dc2 = dot_vec3d(ac, ac);
    double m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    if (depth_order.size() < nearby.galaxies.size()) depth_order.resize(nearby.galaxies.size());
    std::size_t taken = 0;
    for (std::size_t j = 0; j < nearby.galaxies.size(); ++j) {
        const vec3d p = subtract_vec3d(widen(nearby.galaxies[j].position), c);
        // NaN lengths fail this test too, which keeps such positions out of the sort.
        if (!(length_vec3d(p) <= l1)) continue;
        // The third row of the column-major modelview gives eye z. The eye looks along -z, so the
        // negated value grows with distance ahead.
        const double z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
        depth_order[taken++] = {static_cast<int>(j), static_cast<float>(-z)};
    }
    if (taken == 0) {
        draw_our_galaxy_if_shown(v);
        return;
    }
    const double ours = our_galaxy_depth(v);
    // Only the entries taken in this frame are sorted, nearest first; the loop below walks them
    // backwards to draw the farthest first.
    std::sort(depth_order.begin(), depth_order.begin() + static_cast<std::ptrdiff_t>(taken),
              [](const depth_entry& a, const depth_entry& b) { return a.depth < b.depth; });
    // True while our galaxy is still to be drawn; it must be drawn exactly once, in the loop or
    // after it.
    bool pending = (settings.galaxy_display_bits.load() & 0x01) != 0;
    const bool selected_only = (settings.star_display_bits.load() & 0x10) != 0;
    const bool virgo_mark = settings.virgo_mark.load();
    const double pf = v.pixel_angle > 0 ? 0.001 / v.pixel_angle : 1;
    const double scale = config.screen_w / 180.0 * 2000.0 / d;
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT |
                 GL_POINT_BIT | GL_TEXTURE_BIT);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glBindTexture(GL_TEXTURE_2D, galaxy_class_texture);
    for (std::size_t k = taken; k-- > 0;) {
        const nearby_galaxy& g = nearby.galaxies[static_cast<std::size_t>(depth_order[k].index)];
        // Our galaxy goes in just before the first one nearer than it. With depths 5, 3, 1 and
        // ours at 4, the order is 5, ours, 3, 1. The state the loop needs is then set again.
        if (pending && ours > depth_order[k].depth) {
            draw_our_galaxy(v);
            glDisable(GL_DEPTH_TEST);
            glDepthMask(GL_FALSE);
            glEnable(GL_BLEND);
            glBindTexture(GL_TEXTURE_2D, galaxy_class_texture);
            pending = false;
        }
        // Half the side of the sprite square. With screen_w 1800 and d 20000, scale is 1, and a
        // radius of 8000 gives 10000.
        float s = static_cast<float>(g.radius * scale / 0.8);
        const vec3d p = subtract_vec3d(widen(g.position), c);
        const float f = galaxy_distance_fade(f0, length_vec3d(p), l1, l2);
        if (!(f >= 0.01f)) continue;
        glPushMatrix();
        glTranslated(p.x, p.y, p.z);
        float mf[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, mf);
        const double tl = std::sqrt(double(mf[12]) * mf[12] + double(mf[13]) * mf[13] +
                                    double(mf[14]) * mf[14]);
        // Measure of the size on screen that chooses between picture and point at 0.5; a galaxy
        // exactly at the eye counts as huge instead of dividing by zero.
        const double n = tl > 0 ? g.radius * config.screen_z * 2000.0 / (d * tl) : 1e30;
        const bool marked = virgo_mark && g.group == virgo_group;
        // A point ignores s, but its name does not: 2 gives the label a shift of 1.
        if (n < 0.5) s = 2;
        // The model replaces the sprite here. It reads its place from the modelview translated
        // above, and it turns depth writes back on when it draws, so they are switched off again
        // after it.
        if (n >= 0.5 && g.letter == 'N' && g.number == 4486) {
            draw_closeup_galaxy(v);
            glEnable(GL_BLEND);
            glDepthMask(GL_FALSE);
        } else if (n >= 0.5) {
            glBlendFunc(GL_ONE, GL_ONE);
            if (galaxy_class_texture != 0) glEnable(GL_TEXTURE_2D);
            if (marked)
                glColor4f(0.2f, 1.0f, 0.4f, f);
            else
                glColor4f(f, f, f, f);
            glPushMatrix();
            face_viewer();
            glScalef(s, s, 1);
            // The class is a raw file byte and may exceed 7; the limit keeps the call within the
            // eight lists.
            if (sprite_base != 0) glCallList(sprite_base + std::min<GLuint>(g.galaxy_class, 7));
            glPopMatrix();
            glDisable(GL_TEXTURE_2D);
        } else {
            glDisable(GL_TEXTURE_2D);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glPointSize(static_cast<float>((marked ? 3.5 : 3.0) * pf));
            if (marked)
                glColor4f(0.2f, 1.0f, 0.4f, f);
            else
                glColor4f(0.9f, 0.9f, 0.9f, f);
            glBegin(GL_POINTS);
            glVertex3f(0, 0, 0);
            glEnd();
        }
        draw_galaxy_name(v, g, f, s, anchor, dc2, selected_only);
        glPopMatrix();
    }
    glPopAttrib();
    glPointSize(1);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_TEXTURE_2D);
    glDepthMask(GL_TRUE);
    // Still pending when no drawn galaxy was nearer than ours, so it goes on top of them all.
    if (pending) draw_our_galaxy(v);
}

namespace {

void draw_distant(const view_state& v, float size, const sdss_bins& bins, double d0, double d1,
                  double d2, bool galaxies) {
    const sdss_plan plan =
        plan_sdss_layer(v.view_distance, v.pixel_angle, size, d0, d1, d2, thinning.load());
    if (plan.stride == 0) return;
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT | GL_POINT_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glPointSize(plan.point_size);
    glPushMatrix();
    const vec3d c = v.effective_camera.position;
    // The modelview holds just the camera rotation, so the camera position is taken off here once
    // for all points.
    glTranslated(-c.x, -c.y, -c.z);
    const rgb_color qso = config.colors[color_qso];
    const int n = static_cast<int>(bins.size());
    for (int i = 0; i < n; ++i) {
        if (galaxies) {
            const vec3f col = sdss_galaxy_bin_colour(i, n);
            glColor4f(col.x, col.y, col.z, plan.alpha);
        } else {
            glColor4f(qso.red, qso.green, qso.blue, plan.alpha);
        }
        const std::vector<sdss_point>& b = bins[static_cast<std::size_t>(i)];
        glBegin(GL_POINTS);
        // Steps through each bin separately, so every non-empty bin keeps at least its first
        // point; stride 4 in a bin of 10 draws points 0, 4 and 8.
        for (std::size_t k = 0; k < b.size(); k += static_cast<std::size_t>(plan.stride))
            glVertex3f(b[k].position.x, b[k].position.y, b[k].position.z);
        glEnd();
    }
    glPopMatrix();
    glPopAttrib();
    // Depth testing is switched on whatever its state was before the call.
    glEnable(GL_DEPTH_TEST);
    glPointSize(1);
}

}  // namespace

void draw_sdss_galaxies(const view_state& v, float size) {
    draw_distant(v, size, galaxy_bins, 5e7, 5e8, 3e9, true);
}

void draw_quasars(const view_state& v, float size) {
    // The ramp ends where the inverse-square dimming begins, so the quasars have no plateau
    // between the two.
    draw_distant(v, size, qso_bins, 3e8, 1.9e10, 1.9e10, false);
}

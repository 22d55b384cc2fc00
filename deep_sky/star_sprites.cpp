/*
 * Turns the projected star table into textured quads and square outlines, both computed in eye
 * space on the CPU and drawn from client arrays. A frame first projects the stars, which fills
 * their direction, state, brightness and size, and then a draw call reads the modelview and builds
 * geometry from those fields. The sky pass uses the list of visible stars and keeps its quads
 * between frames when the projection supplies that list; otherwise it scans the whole table. The
 * texture and display lists are created separately and shared through two file-wide names.
 */
#include "deep_sky/star_brightness.h"
#include "deep_sky/star_sprites.h"

#include "core/configuration.h"
#include "core/display_settings.h"
#include "core/view_camera.h"
#include "deep_sky/star_catalogue.h"
#include "deep_sky/star_colours.h"
#include "deep_sky/star_labels.h"
#include "deep_sky/star_projection.h"
#include "foundation/gl_texture.h"
#include "foundation/math3d.h"
#include "foundation/image_buffer.h"

#include <algorithm>
#include <cmath>

namespace {

// Zero until create_star_texture succeeds, and zero again if a later call fails.
GLuint texture_name = 0;
// Zero until build_star_sprite_lists has compiled its lists; GL does not hand out zero as a list
// name, so it can stand for "none".
GLuint list_base = 0;

// Sprite half-size per unit of eye distance and of sprite size.
double sprite_spread() {
    // With screen_w = 1800 and screen_z = 10 this is 10 * 0.2 / 10 = 0.2.
    return config.screen_w / 180.0 * 0.2 / config.screen_z;
}

// Must be called while the pass's own modelview is current, thus before draw_eye_space replaces it
// with the identity.
star_eye_frame read_modelview_frame() {
    double m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    return modelview_eye_frame(m);
}

void draw_mark_lines(const std::vector<vec3f>& lines, int mode, float alpha, float pixel_angle) {
    if (lines.empty()) return;
    const bool hosts = mode == star_marks_planet_hosts;
    // Dividing an angle by the angle of one pixel gives a width in pixels: at a pixel_angle of
    // 0.0005, planet hosts get 3 and other marks 1.
    const float width = (hosts ? 0.0015f : 0.0005f) / pixel_angle;
    glDisable(GL_TEXTURE_2D);
    // A zero pixel_angle gives an infinite width, and GL rejects widths of zero or less, so
    // anything unusable becomes 1.
    glLineWidth(std::isfinite(width) && width > 0 ? width : 1.0f);
    if (hosts)
        glColor4f(1, 0.9f, 0, alpha);
    else
        glColor4f(0, 1, 0, alpha);
    // Saves the client array state, so the pop also drops the pointer into `lines`, which is not
    // valid beyond the life of that vector.
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, lines.data());
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(lines.size()));
    glPopClientAttrib();
    glLineWidth(1);
}

// Sprites and marks are built in eye space: the modelview is the identity while they draw.
void draw_eye_space(const std::vector<star_sprite_vertex>& quads, const std::vector<vec3f>& marks,
                    int mode, float mark_alpha, float pixel_angle) {
    // With nothing to draw the GL state is left untouched, unlike the full path, which sets
    // blending, texturing and depth writes to fixed values at its end.
    if (quads.empty() && marks.empty()) return;
    glEnable(GL_BLEND);
    // Additive blending: overlapping sprites add their light, so their order does not change the
    // sum.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    // Without depth writes, the transparent corners of one quad cannot block another star behind
    // it. Depth testing itself stays as the caller set it.
    glDepthMask(GL_FALSE);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    if (!quads.empty()) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, star_texture());
        // White leaves the texture's own colours unchanged when they are modulated by the current
        // colour.
        glColor3f(1, 1, 1);
        glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glEnableClientState(GL_VERTEX_ARRAY);
        // This format with stride 0 reads five packed floats per vertex, s, t, x, y, z, so
        // star_sprite_vertex must keep that order and have no padding.
        glInterleavedArrays(GL_T2F_V3F, 0, quads.data());
        glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(quads.size()));
        glPopClientAttrib();
    }
    draw_mark_lines(marks, mode, mark_alpha, pixel_angle);
    glPopMatrix();
    // Ordinary alpha blending is put back, and blending stays enabled for whatever draws next.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_TEXTURE_2D);
    glDepthMask(GL_TRUE);
}

bool marked(const star_record& s, int mode) {
    if (mode == star_marks_multiple) return s.multiple != 0;
    if (mode == star_marks_planet_hosts) return exoplanet_host_set.count(s.hip) != 0;
    return false;
}

// The stars at the listed table positions, or the whole table without a list.
template <class F>
void for_listed_stars(const std::vector<std::uint32_t>* listed, F&& f) {
    if (!listed) {
        for (const star_record& s : star_table) f(s);
        return;
    }
    // A position past the end of the table is skipped, not read.
    for (const std::uint32_t i : *listed)
        if (i < star_table.size()) f(star_table[i]);
}

// Compares exactly, so the smallest camera movement counts as a change. A NaN is unequal even to
// itself and forces a rebuild.
bool same_frame(const star_eye_frame& a, const star_eye_frame& b) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (!(a.rotation.m[r][c] == b.rotation.m[r][c])) return false;
    return a.translation.x == b.translation.x && a.translation.y == b.translation.y &&
           a.translation.z == b.translation.z;
}

// The sky's sprites as the last frame built them: kept while the stars and the pass's
// modelview stand still.
struct sky_sprites {
    // Needed besides the serial: the projection's counter starts at 0 too, so an empty cache could
    // otherwise look current.
    bool built = false;
    std::uint64_t serial = 0;
    star_eye_frame frame;
    double spread = 0;
    std::vector<star_sprite_vertex> quads;
};

// Returns a reference to the single cached set, which the next call may overwrite. The star list
// is not compared; the cache relies on star_projection_serial moving whenever that data changes.
// Passes that alternate between two modelviews rebuild on each switch.
const std::vector<star_sprite_vertex>& sky_sprites_of(const std::vector<sphere_star>& stars,
                                                      const star_eye_frame& frame) {
    static sky_sprites kept;
    const double spread = sprite_spread();
    if (kept.built && kept.serial == star_projection_serial() && same_frame(kept.frame, frame) &&
        kept.spread == spread)
        return kept.quads;
    kept.quads.clear();
    // Four vertices per star is the upper bound, since the tests below can only drop stars.
    // Clearing keeps the storage of earlier frames.
    kept.quads.reserve(4 * stars.size());
    const star_colour_table& table = star_colour_table_value();
    for (const sphere_star& s : stars) {
        // These tests must match those of build_star_sprites for point_far on the sphere, as
        // either function may supply the sky's sprites.
        if (s.point_state != point_far || !(s.sprite_size > 1)) continue;
        if (brightness_percent(s.brightness) < 8) continue;
        append_star_sprite(kept.quads, frame, s.direction, s.sprite_size,
                           star_colour_step(table, s.temperature), spread);
    }
    kept.built = true;
    kept.serial = star_projection_serial();
    kept.frame = frame;
    kept.spread = spread;
    return kept.quads;
}

std::vector<vec3f> marks_of(const std::vector<std::uint32_t>* listed, const star_eye_frame& frame,
                            std::uint8_t wanted, int mode, bool on_sphere) {
    std::vector<vec3f> out;
    if (mode != star_marks_multiple && mode != star_marks_planet_hosts) return out;
    for_listed_stars(listed, [&](const star_record& s) {
        if (s.point_state != wanted || !marked(s, mode)) return;
        // In space a star with a tiny sprite gets no mark. On the sphere this test is skipped, so
        // faint stars in view can be marked too.
        if (!on_sphere && !(s.sprite_size >= 0.01f)) return;
        double size = s.sprite_size;
        // Planet hosts are treated as at least size 1, so a faint host does not get a smaller
        // square than a star of that size.
        if (mode == star_marks_planet_hosts) size = std::max(size, 1.0);
        const vec3d e = add_vec3d(mat3d_mul_vec3d(frame.rotation, s.direction), frame.translation);
        const double h = star_mark_half_side(size, length_vec3d(e));
        const float x0 = static_cast<float>(e.x - h), x1 = static_cast<float>(e.x + h);
        const float y0 = static_cast<float>(e.y - h), y1 = static_cast<float>(e.y + h);
        const float z = static_cast<float>(e.z);
        const vec3f corners[4] = {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
        // GL_LINES takes separate pairs, so a square needs eight vertices. At k = 3 the remainder
        // wraps to corner 0 and closes the outline.
        for (int k = 0; k < 4; ++k) {
            out.push_back(corners[k]);
            out.push_back(corners[(k + 1) % 4]);
        }
    });
    return out;
}
}  // namespace

void build_star_sprite_lists() {
    constexpr int sprites = 16;
    const GLuint base = glGenLists(sprites);
    if (base == 0) return;
    for (int i = 0; i < sprites; ++i) {
        // Each list covers one sixteenth of the texture's width: list 3 spans s from 0.1875 to
        // 0.25. append_star_sprite uses the same division, so the two must change together.
        const float s0 = static_cast<float>(i) / sprites, s1 = static_cast<float>(i + 1) / sprites;
        glNewList(base + static_cast<GLuint>(i), GL_COMPILE);
        glBegin(GL_QUADS);
        glTexCoord2f(s0, 0);
        glVertex2f(-1, -1);
        glTexCoord2f(s1, 0);
        glVertex2f(1, -1);
        glTexCoord2f(s1, 1);
        glVertex2f(1, 1);
        glTexCoord2f(s0, 1);
        glVertex2f(-1, 1);
        glEnd();
        glEndList();
    }
    // Stored after every list is compiled; the early return above leaves the previous value in
    // place.
    list_base = base;
}

void create_star_texture() {
    GLuint name = 0;
    glGenTextures(1, &name);
    image_buffer image;
    // The upload is tried only if rendering succeeded, and the image is released either way.
    const bool ok = render_star_sprites(image, 0.35f, 4.0f) && upload_repeat_texture(name, image);
    release_image(image);
    if (!ok) {
        glDeleteTextures(1, &name);
        // A deleted name must not reach glBindTexture later, so failure is recorded as 0.
        name = 0;
    }
    texture_name = name;
}

GLuint star_texture() {
    return texture_name;
}

GLuint star_sprite_list_base() {
    return list_base;
}

// For a camera-relative direction d, R * (d + camera) + t equals R * d + (R * camera + t), and the
// bracket is the new translation. With no rotation, a camera at (0, 0, 10) and a translation of
// (0, 0, -10) cancel to zero.
star_eye_frame space_eye_frame(const view_state& state) {
    // Directions are offsets from the camera: fold the camera back into the translation.
    return {state.rotation,
            add_vec3d(state.translation,
                      mat3d_mul_vec3d(state.rotation, state.effective_camera.position))};
}

// GL stores matrices by column, so row r of column c is at 4 * c + r: row 0, column 2 is m[8]. The
// last column, from m[12], holds the translation.
star_eye_frame modelview_eye_frame(const double m[16]) {
    star_eye_frame f;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) f.rotation.m[r][c] = m[4 * c + r];
    f.translation = {m[12], m[13], m[14]};
    return f;
}

star_projection_params space_projection_params(const view_state& state, float factor) {
    star_projection_params p;
    p.camera = state.effective_camera.position;
    const star_eye_frame frame = space_eye_frame(state);
    p.world_to_eye = frame.rotation;
    p.eye_translation = frame.translation;
    p.frustum = state.frustum;
    p.near_z = config.near_z;
    p.mid_z = config.mid_z;
    // Half the far distance, brought to the view's scale: far_z = 1000 with camera_scale = 2 gives
    // 250.
    p.pull_in_radius = config.far_z * 0.5 / state.camera_scale;
    p.k = space_brightness_factor(get_l_ref(), factor, state.view_distance);
    p.pow_index = config.image_pow_index;
    return p;
}

// The frame is passed in because the sky is placed by the current modelview; the state supplies
// just the camera and the frustum.
star_projection_params sphere_projection_params(const view_state& state,
                                                const star_eye_frame& frame) {
    star_projection_params p;
    p.camera = state.effective_camera.position;
    p.world_to_eye = frame.rotation;
    p.eye_translation = frame.translation;
    p.frustum = state.frustum;
    p.near_z = config.near_z;
    p.mid_z = config.mid_z;
    p.k = sphere_brightness_factor(get_l_ref());
    p.pow_index = config.image_pow_index;
    return p;
}

// Also discards the sky frame's visible list, so sphere_visible_stars returns null until the next
// sky projection through the tiles.
void project_stars_in_space(const view_state& state, float factor) {
    project_star_table_in_space(space_projection_params(state, factor));
}

void project_stars_on_sphere(const view_state& state) {
    sphere_star_needs needs;
    // Asks the same question as the label pass. Without the label set, labelled stars too faint
    // for a sprite may be left hidden, and their labels would vanish with them.
    if (star_labels_wanted(settings.star_display_bits.load())) needs.labels = star_labels();
    // With marks on, the projection drops its brightness floor from 1 to 0, so faint stars in view
    // are available to be marked.
    needs.marks = settings.star_mark_mode.load() != star_marks_none;
    project_sphere_stars(sphere_projection_params(state, read_modelview_frame()), needs);
}

std::vector<star_sprite_vertex> build_star_sprites(const star_eye_frame& frame, std::uint8_t wanted,
                                                   bool on_sphere) {
    std::vector<star_sprite_vertex> out;
    const star_colour_table& table = star_colour_table_value();
    const double spread = sprite_spread();
    for (const star_record& s : star_table) {
        if (s.point_state != wanted || !(s.sprite_size > 1)) continue;
        // The brightness cut applies to the sky alone; in space the size test is enough.
        if (on_sphere && brightness_percent(s.brightness) < 8) continue;
        append_star_sprite(out, frame, s.direction, s.sprite_size,
                           star_colour_step(table, s.temperature), spread);
    }
    return out;
}

void append_star_sprite(std::vector<star_sprite_vertex>& out, const star_eye_frame& frame,
                        const vec3d& direction, float sprite_size, int step, double spread) {
    // Eye space, so the quad faces the viewer without reading the modelview per sprite.
    const vec3d e = add_vec3d(mat3d_mul_vec3d(frame.rotation, direction), frame.translation);
    // Growing with the eye distance keeps the apparent size constant. A distance of 2, a spread of
    // 0.2 and a size of 3 give a half-side of 1.2.
    const double h = length_vec3d(e) * spread * sprite_size;
    // The step picks one of sixteen columns and should lie in 0 to 15; step 5 covers 0.3125 to
    // 0.375.
    const float s0 = static_cast<float>(step) / 16, s1 = static_cast<float>(step + 1) / 16;
    const float x0 = static_cast<float>(e.x - h), x1 = static_cast<float>(e.x + h);
    const float y0 = static_cast<float>(e.y - h), y1 = static_cast<float>(e.y + h);
    const float z = static_cast<float>(e.z);
    out.push_back({s0, 0, x0, y0, z});
    out.push_back({s1, 0, x1, y0, z});
    out.push_back({s1, 1, x1, y1, z});
    out.push_back({s0, 1, x0, y1, z});
}

double star_sprite_spread() {
    return sprite_spread();
}

void draw_star_sprites(const std::vector<star_sprite_vertex>& quads, float pixel_angle) {
    draw_eye_space(quads, {}, star_marks_none, 1.0f, pixel_angle);
}

// Takes its frame from the view state without reading GL, so the result does not include a shift
// that a stereo eye makes to the modelview.
std::vector<star_sprite_vertex> build_space_sprites(const view_state& state, int far_layer) {
    return build_star_sprites(space_eye_frame(state), far_layer ? point_far : point_near, false);
}

// The size term is 1.5 times the sprite's half-side, and the constant 2 adds a margin, so the
// square encloses the sprite. With screen_w = 1800, screen_z = 10, distance 10 and size 5, the
// sprite's half-side is 10 and the mark's is 20 + 15 = 35.
double star_mark_half_side(double size, double distance) {
    return config.screen_w / 180.0 * (2 + 0.3 * size * distance / config.screen_z);
}

std::vector<vec3f> build_star_marks(const star_eye_frame& frame, std::uint8_t wanted, int mode,
                                    bool on_sphere) {
    return marks_of(nullptr, frame, wanted, mode, on_sphere);
}

void draw_stars(const view_state& state, int far_layer) {
    // The layer's modelview rather than the view state's: each stereo eye moves it.
    const star_eye_frame frame = read_modelview_frame();
    const std::uint8_t wanted = far_layer ? point_far : point_near;
    const int mode = settings.star_mark_mode.load();
    const double alpha = star_mark_alpha(state.view_distance);
    std::vector<vec3f> marks;
    // Marks faded to zero are not built at all, which saves a walk over the table.
    if (mode != star_marks_none && alpha > 0) marks = build_star_marks(frame, wanted, mode, false);
    draw_eye_space(build_star_sprites(frame, wanted, false), marks, mode, static_cast<float>(alpha),
                   state.pixel_angle);
}

void draw_stars_on_sphere(const view_state& state) {
    const star_eye_frame frame = read_modelview_frame();
    const int mode = settings.star_mark_mode.load();
    std::vector<vec3f> marks;
    // The stars the sky frame's projection left in view, when it went through the sky tiles.
    const std::vector<std::uint32_t>* listed = sphere_visible_stars();
    if (mode != star_marks_none) marks = marks_of(listed, frame, point_far, mode, true);
    // Null under the same conditions as the list above, so sprites and marks both use the visible
    // stars or both fall back to the whole table.
    if (const std::vector<sphere_star>* stars = sphere_visible_star_data()) {
        draw_eye_space(sky_sprites_of(*stars, frame), marks, mode, 1.0f, state.pixel_angle);
        return;
    }
    draw_eye_space(build_star_sprites(frame, point_far, true), marks, mode, 1.0f,
                   state.pixel_angle);
}

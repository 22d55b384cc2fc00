#include "deep_sky/star_sprites.h"

#include "core/configuration.h"
#include "core/view_camera.h"
#include "deep_sky/star_catalogue.h"
#include "deep_sky/star_colours.h"
#include "deep_sky/star_projection.h"
#include "foundation/gl_texture.h"
#include "foundation/math3d.h"
#include "foundation/image_buffer.h"

namespace {

GLuint texture_name = 0;
GLuint list_base = 0;

}  // namespace

void build_star_sprite_lists() {
    constexpr int sprites = 16;
    const GLuint base = glGenLists(sprites);
    if (base == 0) return;
    for (int i = 0; i < sprites; ++i) {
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
    list_base = base;
}

void create_star_texture() {
    GLuint name = 0;
    glGenTextures(1, &name);
    image_buffer image;
    const bool ok = render_star_sprites(image, 0.35f, 4.0f) && upload_repeat_texture(name, image);
    release_image(image);
    if (!ok) {
        glDeleteTextures(1, &name);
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

star_projection_params space_projection_params(const view_state& state, float factor) {
    star_projection_params p;
    p.camera = state.effective_camera.position;
    p.world_to_eye = state.rotation;
    // The projection takes offsets from the camera: fold the camera back into the translation.
    p.eye_translation = add_vec3d(state.translation, mat3d_mul_vec3d(state.rotation, p.camera));
    p.frustum = state.frustum;
    p.near_z = config.near_z;
    p.mid_z = config.mid_z;
    p.pull_in_radius = config.far_z * 0.5 / state.camera_scale;
    p.k = space_brightness_factor(get_l_ref(), factor, state.view_distance);
    p.pow_index = config.image_pow_index;
    return p;
}

void project_stars_in_space(const view_state& state, float factor) {
    project_star_table_in_space(space_projection_params(state, factor));
}

std::vector<star_sprite_vertex> build_space_sprites(const view_state& state, int far_layer) {
    std::vector<star_sprite_vertex> out;
    const std::uint8_t wanted = far_layer ? point_far : point_near;
    const star_colour_table& table = star_colour_table_value();
    const vec3d cam = state.effective_camera.position;
    const vec3d t = add_vec3d(state.translation, mat3d_mul_vec3d(state.rotation, cam));
    const double spread = config.screen_w / 180.0 * 0.2 / config.screen_z;
    for (const star_record& s : star_table) {
        if (s.point_state != wanted || !(s.sprite_size > 1)) continue;
        // Eye space, so the quad faces the viewer without reading the modelview per sprite.
        const vec3d e = add_vec3d(mat3d_mul_vec3d(state.rotation, s.direction), t);
        const double h = length_vec3d(e) * spread * s.sprite_size;
        const int step = star_colour_step(table, s.temperature);
        const float s0 = static_cast<float>(step) / 16, s1 = static_cast<float>(step + 1) / 16;
        const float x0 = static_cast<float>(e.x - h), x1 = static_cast<float>(e.x + h);
        const float y0 = static_cast<float>(e.y - h), y1 = static_cast<float>(e.y + h);
        const float z = static_cast<float>(e.z);
        out.push_back({s0, 0, x0, y0, z});
        out.push_back({s1, 0, x1, y0, z});
        out.push_back({s1, 1, x1, y1, z});
        out.push_back({s0, 1, x0, y1, z});
    }
    return out;
}

void draw_stars(const view_state& state, int far_layer) {
    const std::vector<star_sprite_vertex> quads = build_space_sprites(state, far_layer);
    if (quads.empty()) return;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDepthMask(GL_FALSE);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, star_texture());
    glColor3f(1, 1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glInterleavedArrays(GL_T2F_V3F, 0, quads.data());
    glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(quads.size()));
    glPopClientAttrib();
    glPopMatrix();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_TEXTURE_2D);
    glDepthMask(GL_TRUE);
}

// The celestial-sphere variant comes with the surface view.
void project_stars_on_sphere(const view_state&) {}

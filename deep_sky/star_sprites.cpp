#include "deep_sky/star_sprites.h"

#include "deep_sky/star_colours.h"
#include "foundation/gl_texture.h"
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

// The frame's drawers take the view state; they come with the star drawing.
void project_stars_in_space(const view_state&, float) {}
void draw_stars(const view_state&, int) {}

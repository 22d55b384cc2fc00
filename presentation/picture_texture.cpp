/*
 * Keeps an image file as a GL texture made on demand and draws it as a quad that fits a given box.
 * Setting a name makes no GL call; the next draw sees the loaded flag clear, and the load then
 * frees the old texture, reads the file and uploads it. The flag says that a load was tried and a
 * non-zero texture that it worked, so drawing tests both.
 */
#include "presentation/picture_texture.h"

#include <cstdio>

#include "foundation/gl_texture.h"
#include "foundation/image_files.h"

namespace {

char ascii_lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool same_file_name(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    return true;
}

void set_picture_file(picture_texture& picture, const std::string& name) {
    if (name.empty()) {
        // The texture and the flag stay as they are: drawing stops at the empty name, and the next
        // name differs from it and so forces a reload.
        picture.file_name.clear();
        return;
    }
    if (picture.loaded && same_file_name(picture.file_name, name)) return;
    picture.file_name = name;
    picture.loaded = false;
}

bool picture_exists(const picture_texture& picture) {
    return !picture.file_name.empty();
}

bool load_picture(picture_texture& picture) {
    if (picture.file_name.empty() || picture.loaded) return picture.texture != 0;
    if (picture.texture != 0) glDeleteTextures(1, &picture.texture);
    picture.texture = 0;
    // Marked loaded either way: a missing picture is reported once, not every frame.
    picture.loaded = true;
    image_buffer image;
    if (!load_image_file(picture.file_name, image) || image.width <= 0 || image.height <= 0) {
        std::fprintf(stderr, "celvan: cannot read the picture %s\n", picture.file_name.c_str());
        picture.width = picture.height = 0;
        return false;
    }
    glGenTextures(1, &picture.texture);
    if (!upload_repeat_texture(picture.texture, image)) {
        glDeleteTextures(1, &picture.texture);
        picture.texture = 0;
        std::fprintf(stderr, "celvan: cannot upload the picture %s\n", picture.file_name.c_str());
        return false;
    }
    picture.width = image.width;
    picture.height = image.height;
    return true;
}

void picture_fit_scale(float r, float box_width, float box_height, float& sx, float& sy) {
    if (box_width <= 0 || box_height <= 0 || r <= 0) {
        sx = sy = 0;
        return;
    }
    // Whichever side of the box is reached first sets the scale. For r = 0.75, a 16 x 9 box
    // (0.5625) gives sx = 1.33 and sy = 1, full height; a 1 x 1 box gives sx = 1 and sy = 0.75,
    // full width.
    if (box_height / box_width < r) {
        sx = 1 / r;
        sy = 1;
    } else {
        sx = box_width / box_height;
        sy = r * box_width / box_height;
    }
}

void draw_picture(picture_texture& picture, float box_width, float box_height) {
    if (picture.file_name.empty()) return;
    if (!picture.loaded) load_picture(picture);
    // The width test also guards the division below.
    if (picture.texture == 0 || picture.width <= 0) return;
    const float r = static_cast<float>(picture.height) / static_cast<float>(picture.width);
    float sx = 0, sy = 0;
    picture_fit_scale(r, box_width, box_height, sx, sy);
    glPushMatrix();
    glScalef(sx, sy, 1);
    glBindTexture(GL_TEXTURE_2D, picture.texture);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glTexCoord2f(1, 0);
    glVertex2f(1, -1);
    glTexCoord2f(1, 1);
    glVertex2f(1, 1);
    glTexCoord2f(0, 1);
    glVertex2f(-1, 1);
    glEnd();
    glPopMatrix();
}

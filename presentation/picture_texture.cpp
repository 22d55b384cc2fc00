#include "presentation/picture_texture.h"

#include <strings.h>

#include <cstdio>

#include "foundation/gl_texture.h"
#include "foundation/image_buffer.h"
#include "foundation/image_files.h"

void set_picture_file(picture_texture& picture, const std::string& name) {
    if (name.empty()) {
        picture.file_name.clear();
        return;
    }
    if (picture.loaded && strcasecmp(picture.file_name.c_str(), name.c_str()) == 0) return;
    picture.file_name = name;
    picture.failed = false;  // a name set again is tried again
    picture.loaded = false;
}

bool picture_present(const picture_texture& picture) {
    return !picture.file_name.empty();
}

bool load_picture(picture_texture& picture) {
    if (picture.file_name.empty()) return false;
    if (picture.loaded) return true;
    if (picture.failed) return false;
    image_buffer image;
    // A width or height of 0 would divide by zero when the picture is fitted.
    if (!load_image_file(picture.file_name, image) || image.width <= 0 || image.height <= 0) {
        std::fprintf(stderr, "cannot read the picture %s\n", picture.file_name.c_str());
        picture.failed = true;
        return false;
    }
    if (picture.texture) glDeleteTextures(1, &picture.texture);
    picture.texture = 0;
    glGenTextures(1, &picture.texture);
    if (!upload_repeat_texture(picture.texture, image)) {
        std::fprintf(stderr, "cannot upload the picture %s\n", picture.file_name.c_str());
        glDeleteTextures(1, &picture.texture);
        picture.texture = 0;
        picture.failed = true;
        return false;
    }
    picture.width = image.width;
    picture.height = image.height;
    picture.loaded = true;
    return true;
}

void picture_fit(double r, double box_width, double box_height, double& sx, double& sy) {
    if (!(r > 0) || !(box_width > 0) || !(box_height > 0)) {
        sx = sy = 0;
        return;
    }
    if (box_height / box_width < r) {
        sx = 1 / r;
        sy = 1;
    } else {
        sx = box_width / box_height;
        sy = r * box_width / box_height;
    }
}

void draw_picture(picture_texture& picture, double box_width, double box_height) {
    if (!load_picture(picture)) return;
    double sx = 0, sy = 0;
    picture_fit(static_cast<double>(picture.height) / picture.width, box_width, box_height, sx, sy);
    if (sx == 0) return;
    glPushMatrix();
    glScaled(sx, sy, 1);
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

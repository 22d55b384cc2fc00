/*
 * Draws one frame of the program into an off-screen framebuffer, reads it back and judges it
 * against a stored picture. A test calls open, then prepare, then render as often as it likes;
 * each of these works on the current GL context, so the order matters. The size given to open is
 * kept and sets both the viewport and the area read back. The resulting image goes to
 * compare_with_reference or to the pixel helpers, which need no GL.
 */
#include "render_harness.h"

// Must stand before the GL headers: glext.h declares its functions only when this is defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdlib>
#include <sstream>

#include "app/frame_composition.h"
#include "foundation/gl_texture.h"
#include "foundation/image_files.h"

bool render_harness::open(int w, int h) {
    width = w;
    height = h;
    return open_gl_offscreen(context, w, h, error);
}

void render_harness::prepare() const {
    // glGetError may hand out one recorded error at a time, so it is asked until none is left; a
    // later check then sees only errors of the test itself.
    while (glGetError() != GL_NO_ERROR) {
    }
    // Valid only while the off-screen framebuffer object is bound; drawing and reading must name
    // the same attachment, or the picture read is not the one drawn.
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glViewport(0, 0, width, height);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    // Rows are packed without padding. With the default alignment of 4, an RGB row 321 pixels wide
    // would take 964 bytes instead of 963 and shift the rows after it.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

image_buffer render_harness::render() const {
    render_frame();
    glFinish();
    return read_framebuffer(width, height);
}

render_harness::~render_harness() {
    // Comes before the context is closed, as GL objects can only be released while their context
    // exists.
    release_anaglyph_buffers();
    if (context.state) close_gl_offscreen(context);
}

image_buffer read_framebuffer(int width, int height) {
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    image_buffer image;
    alloc_image(image, width, height, 3);
    // Reads from the corner at the full size, whatever the viewport, so margins around a smaller
    // viewport are in the picture too.
    read_pixels_to_image(image, 0, 0, width, height);
    return image;
}

rgb_pixel pixel_at(const image_buffer& image, int x, int y) {
    // A place outside the picture, or an image with fewer than three channels, reads as black.
    if (x < 0 || y < 0 || x >= image.width || y >= image.height || image.channels < 3) return {};
    // In a 320-wide RGB picture (2, 2) is at (2 x 320 + 2) x 3 = 1926.
    const std::size_t i = (static_cast<std::size_t>(y) * image.width + x) * image.channels;
    return {image.pixels[i], image.pixels[i + 1], image.pixels[i + 2]};
}

int lit_pixel_count(const image_buffer& image, int level) {
    int n = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const rgb_pixel p = pixel_at(image, x, y);
            if (p.r > level || p.g > level || p.b > level) ++n;
        }
    return n;
}

std::string compare_with_reference(const std::string& name, const image_buffer& actual,
                                   int tolerance) {
    const std::string reference_path =
        std::string(CELVAN_TEST_DATA_DIR) + "/render/" + name + ".png";
    const char* update = std::getenv("CELVAN_UPDATE_REFERENCES");
    // Only the exact value "1" stores the picture; the test then passes without any comparison.
    if (update && std::string(update) == "1") {
        if (!save_png(actual, reference_path)) return "cannot write " + reference_path;
        return {};
    }
    image_buffer reference;
    std::ostringstream why;
    if (!load_png(reference_path, reference)) {
        why << "no reference " << reference_path;
    } else if (reference.width != actual.width || reference.height != actual.height ||
               reference.channels != actual.channels) {
        why << "size " << actual.width << "x" << actual.height << "x" << actual.channels
            << " against the reference's " << reference.width << "x" << reference.height << "x"
            << reference.channels;
    } else {
        image_buffer difference;
        alloc_image(difference, actual.width, actual.height, actual.channels);
        int worst = 0;
        std::int64_t bad = 0;
        for (std::int64_t i = 0; i < actual.size; ++i) {
            const int d = std::abs(actual.pixels[i] - reference.pixels[i]);
            worst = std::max(worst, d);
            // Counts channel values, not pixels: a pixel that is off in red, green and blue counts
            // three times.
            if (d > tolerance) ++bad;
            // A difference of 3 shows as 48; from 16 on it is capped at 255.
            difference.pixels[i] = static_cast<std::uint8_t>(std::min(255, d * 16));
        }
        if (bad == 0) return {};
        why << bad << " channel values differ by more than " << tolerance << " (worst " << worst
            << ")";
        save_png(difference, name + ".diff.png");
    }
    // Reached on every failure, also for a missing reference or a wrong size, where no difference
    // picture can be made.
    save_png(actual, name + ".actual.png");
    why << "; wrote " << name << ".actual.png";
    return why.str();
}

void load_sky_view(const view_frustum& f, const mat3d& rotation, double radius) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(f.left, f.right, f.bottom, f.top, f.near, f.far);
    glMatrixMode(GL_MODELVIEW);
    double m[16] = {};
    // GL stores matrices by column, so row r, column c goes to 4c + r: row 1, column 2 is m[9]. No
    // translation is set, which keeps the viewer at the centre.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m[4 * c + r] = rotation.m[r][c] * radius;
    m[15] = 1;
    glLoadMatrixd(m);
}

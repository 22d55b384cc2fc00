/*
 * Keeps one off-screen framebuffer object and the GL bindings to return to after using it. A
 * successful probe must come first, since it records the size limits that creation clamps to and
 * refuses to work without. Creation saves the current bindings, builds the buffer and leaves it
 * bound; destruction restores those bindings and deletes the objects. All of this state is
 * file-wide and unlocked.
 */
#include "app/pixel_buffer.h"

// Must stand before the GL headers, or glext.h declares no prototypes for the framebuffer
// functions.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/gl_errors.h"

namespace {

struct probe_result {
    bool available = false;
    pbuffer_limits limits;
};
probe_result probe;

// A non-zero framebuffer name means that a buffer exists; the size is filled in only once it is
// complete.
struct buffer_state {
    GLuint framebuffer = 0, colour = 0, depth = 0;
    int width = 0, height = 0;
    // What create_pbuffer found bound, put back by destroy_pbuffer.
    GLint previous_draw = 0, previous_read = 0;
    GLint previous_draw_buffer = GL_BACK, previous_read_buffer = GL_BACK;
    GLint previous_viewport[4] = {0, 0, 0, 0};
};
buffer_state buffer;

// Matches whole space-separated names only, so a longer extension name that merely contains this
// one does not count. The search goes on after such a partial match.
bool has_extension(const char* extensions, const char* name) {
    if (!extensions) return false;
    const std::size_t n = std::strlen(name);
    for (const char* at = std::strstr(extensions, name); at; at = std::strstr(at + 1, name)) {
        const bool starts = at == extensions || at[-1] == ' ';
        const bool ends = at[n] == '\0' || at[n] == ' ';
        if (starts && ends) return true;
    }
    return false;
}

// The framebuffers are bound first because glDrawBuffer and glReadBuffer act on whichever
// framebuffer is bound at the time.
void restore_previous() {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(buffer.previous_draw));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(buffer.previous_read));
    glDrawBuffer(static_cast<GLenum>(buffer.previous_draw_buffer));
    glReadBuffer(static_cast<GLenum>(buffer.previous_read_buffer));
    const GLint* v = buffer.previous_viewport;
    glViewport(v[0], v[1], v[2], v[3]);
}

void delete_objects() {
    if (buffer.framebuffer) glDeleteFramebuffers(1, &buffer.framebuffer);
    if (buffer.colour) glDeleteRenderbuffers(1, &buffer.colour);
    if (buffer.depth) glDeleteRenderbuffers(1, &buffer.depth);
    // Zeroed names mark the buffer as gone, so a second call deletes nothing.
    buffer.framebuffer = buffer.colour = buffer.depth = 0;
    buffer.width = buffer.height = 0;
}

}  // namespace

pbuffer_limits pbuffer_limits_from(int max_renderbuffer_size, int max_viewport_width,
                                   int max_viewport_height) {
    pbuffer_limits l;
    // The smaller limit wins: 16384 and 8192 give 8192. A negative limit becomes 0, which later
    // counts as no limit known.
    l.max_width = std::max(0, std::min(max_renderbuffer_size, max_viewport_width));
    l.max_height = std::max(0, std::min(max_renderbuffer_size, max_viewport_height));
    return l;
}

bool framebuffer_objects_offered(const char* gl_version, const char* extensions) {
    // atoi stops at the first dot, so "4.6" reads as 4 and passes, while "2.1" reads as 2 and has
    // to offer an extension.
    if (gl_version && std::atoi(gl_version) >= 3) return true;
    return has_extension(extensions, "GL_ARB_framebuffer_object") ||
           has_extension(extensions, "GL_EXT_framebuffer_object");
}

bool clamp_pbuffer_size(int& width, int& height, const pbuffer_limits& limits) {
    if (width < 1 || height < 1 || limits.max_width < 1 || limits.max_height < 1) return false;
    // Each side is clamped by itself, so the proportions can change: 10000 x 4000 within 8192 x
    // 8192 becomes 8192 x 4000.
    width = std::min(width, limits.max_width);
    height = std::min(height, limits.max_height);
    return true;
}

bool load_pbuffer_extensions() {
    // Forgetting the earlier result first means that each early return below leaves the buffer
    // unavailable.
    probe = {};
    clear_gl_errors();
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!framebuffer_objects_offered(version, extensions)) return false;
    GLint renderbuffer = 0;
    GLint viewport_dims[2] = {0, 0};
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport_dims);
    if (glGetError() != GL_NO_ERROR) return false;
    const pbuffer_limits limits =
        pbuffer_limits_from(renderbuffer, viewport_dims[0], viewport_dims[1]);
    if (limits.max_width < 1 || limits.max_height < 1) return false;
    probe.limits = limits;
    probe.available = true;
    return true;
}

bool pbuffer_supported() {
    return probe.available;
}
int pbuffer_max_width() {
    return probe.limits.max_width;
}
int pbuffer_max_height() {
    return probe.limits.max_height;
}
int pbuffer_width() {
    return buffer.width;
}
int pbuffer_height() {
    return buffer.height;
}

bool create_pbuffer(int width, int height) {
    // The size is clamped before it is compared, so repeating an oversized request finds the
    // buffer already made for it.
    if (!probe.available || !clamp_pbuffer_size(width, height, probe.limits)) return false;
    if (buffer.framebuffer) {
        if (buffer.width == width && buffer.height == height) {
            // The bindings saved at the first creation are kept. Draw and read buffer choices
            // belong to the framebuffer object and come back with it.
            glBindFramebuffer(GL_FRAMEBUFFER, buffer.framebuffer);
            return true;
        }
        // Goes first so that the bindings saved below are the original ones and not those of the
        // old buffer.
        destroy_pbuffer();
    }
    clear_gl_errors();
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &buffer.previous_draw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &buffer.previous_read);
    glGetIntegerv(GL_DRAW_BUFFER, &buffer.previous_draw_buffer);
    glGetIntegerv(GL_READ_BUFFER, &buffer.previous_read_buffer);
    glGetIntegerv(GL_VIEWPORT, buffer.previous_viewport);

    glGenFramebuffers(1, &buffer.framebuffer);
    glGenRenderbuffers(1, &buffer.colour);
    glGenRenderbuffers(1, &buffer.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, buffer.colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, buffer.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, buffer.framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffer.colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              buffer.depth);
    // Storage the driver could not give shows as an error or an incomplete buffer.
    const bool made = glGetError() == GL_NO_ERROR &&
                      glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!made) {
        // Binding the previous framebuffer before deletion keeps GL from falling back to
        // framebuffer 0 by itself.
        restore_previous();
        delete_objects();
        clear_gl_errors();
        return false;
    }
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    buffer.width = width;
    buffer.height = height;
    return true;
}

bool destroy_pbuffer() {
    if (!buffer.framebuffer) return true;
    clear_gl_errors();
    restore_previous();
    delete_objects();
    return glGetError() == GL_NO_ERROR;
}

/*
 * Creates a windowless EGL context and a framebuffer object that stands in for the window's
 * buffers. Opening builds display, context and framebuffer in that order, and hands the state to
 * the caller's object only at the end or for cleanup, so a failed open leaves that object closed.
 * All the GL names belong to the one context, which must be current on the calling thread to draw
 * or to delete them.
 */
#include "platform/gl_offscreen.h"

// Must come before the GL headers, which otherwise leave out the prototypes of the framebuffer
// calls used below.
#define GL_GLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

struct gl_offscreen_state {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    GLuint framebuffer = 0;
    GLuint colour = 0;
    GLuint depth = 0;
};

// Constructor and destructor are defined here because unique_ptr can only delete
// gl_offscreen_state where the type is complete.
gl_offscreen_context::gl_offscreen_context() = default;
gl_offscreen_context::~gl_offscreen_context() { close_gl_offscreen(*this); }

namespace {

EGLDisplay surfaceless_display() {
    // An extension entry point has to be looked up at run time; if it is absent, the caller sees
    // EGL_NO_DISPLAY and reports the failure.
    auto get_platform_display = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!get_platform_display) return EGL_NO_DISPLAY;
    return get_platform_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

}  // namespace

bool open_gl_offscreen(gl_offscreen_context& context, int width, int height, std::string& error) {
    // Reopening first frees the earlier context, even if the new size is then rejected.
    close_gl_offscreen(context);
    if (width <= 0 || height <= 0) {
        error = "empty framebuffer size";
        return false;
    }
    auto state = std::make_unique<gl_offscreen_state>();
    // The display is never terminated: that would unload Mesa's driver, whose allocations then
    // show up as leaks of an unknown module, and the display is a process-wide singleton anyway.
    state->display = surfaceless_display();
    if (state->display == EGL_NO_DISPLAY || !eglInitialize(state->display, nullptr, nullptr)) {
        error = "no EGL surfaceless display";
        return false;
    }
    // EGL's default API is OpenGL ES, so this has to precede eglCreateContext.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        error = "EGL cannot bind desktop OpenGL";
        return false;
    }
    // The surface type is named because EGL would otherwise ask for window support. No colour or
    // depth sizes are needed, since drawing goes to the renderbuffers below.
    const EGLint config_attributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(state->display, config_attributes, &config, 1, &count) || count < 1) {
        error = "no EGL config for desktop OpenGL";
        return false;
    }
    // No profile attributes: Mesa then gives a compatibility context.
    state->context = eglCreateContext(state->display, config, EGL_NO_CONTEXT, nullptr);
    if (state->context == EGL_NO_CONTEXT ||
        !eglMakeCurrent(state->display, EGL_NO_SURFACE, EGL_NO_SURFACE, state->context)) {
        error = "cannot create or bind the EGL context";
        // The state struct has no destructor of its own, so the context must be destroyed by hand
        // here.
        if (state->context != EGL_NO_CONTEXT) eglDestroyContext(state->display, state->context);
        return false;
    }
    glGenFramebuffers(1, &state->framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, state->framebuffer);
    glGenRenderbuffers(1, &state->colour);
    glBindRenderbuffer(GL_RENDERBUFFER, state->colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, state->colour);
    glGenRenderbuffers(1, &state->depth);
    glBindRenderbuffer(GL_RENDERBUFFER, state->depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              state->depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        error = "framebuffer incomplete";
        // Handing the state over lets close_gl_offscreen free the GL objects and the context
        // together.
        context.state = std::move(state);
        close_gl_offscreen(context);
        return false;
    }
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // With no surface bound, the context has no size from which to take an initial viewport.
    glViewport(0, 0, width, height);
    context.state = std::move(state);
    context.width = width;
    context.height = height;
    return true;
}

bool make_gl_offscreen_current(gl_offscreen_context& context, bool current) {
    if (!context.state) return false;
    gl_offscreen_state& s = *context.state;
    if (!current) return eglMakeCurrent(s.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (!eglMakeCurrent(s.display, EGL_NO_SURFACE, EGL_NO_SURFACE, s.context)) return false;
    // Without a surface there is no default framebuffer to draw to, and other code may have bound
    // a different one in the meantime.
    glBindFramebuffer(GL_FRAMEBUFFER, s.framebuffer);
    return true;
}

void close_gl_offscreen(gl_offscreen_context& context) {
    if (!context.state) return;
    gl_offscreen_state& s = *context.state;
    // The names can only be deleted while their own context is current. The context is then
    // released before it is destroyed, because EGL keeps a current context alive. The thread ends
    // up with no current context, whichever one it had before.
    if (eglMakeCurrent(s.display, EGL_NO_SURFACE, EGL_NO_SURFACE, s.context)) {
        if (s.framebuffer) glDeleteFramebuffers(1, &s.framebuffer);
        if (s.colour) glDeleteRenderbuffers(1, &s.colour);
        if (s.depth) glDeleteRenderbuffers(1, &s.depth);
    }
    eglMakeCurrent(s.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (s.context != EGL_NO_CONTEXT) eglDestroyContext(s.display, s.context);
    context.state.reset();
    context.width = context.height = 0;
}

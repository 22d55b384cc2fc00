#pragma once
// An OpenGL context without a window, for render tests and headless captures: EGL on Mesa's
// surfaceless platform, drawing into a framebuffer object of a fixed size. The context is a
// compatibility one, so the legacy calls the drawers use work as in the window.
#include <memory>
#include <string>

struct gl_offscreen_state;

struct gl_offscreen_context {
    std::unique_ptr<gl_offscreen_state> state;
    int width = 0;
    int height = 0;

    gl_offscreen_context();
    ~gl_offscreen_context();
    gl_offscreen_context(const gl_offscreen_context&) = delete;
    gl_offscreen_context& operator=(const gl_offscreen_context&) = delete;
};

// Creates the context and a width x height RGBA colour + 24-bit depth framebuffer, and makes it
// current on the calling thread. False (with the reason in error) when there is no EGL or GL.
bool open_gl_offscreen(gl_offscreen_context& context, int width, int height, std::string& error);

// Makes the context current again (or releases it with current = false).
bool make_gl_offscreen_current(gl_offscreen_context& context, bool current);

void close_gl_offscreen(gl_offscreen_context& context);

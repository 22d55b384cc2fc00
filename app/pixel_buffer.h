#pragma once
// The off-screen pixel buffer that renders an image larger than the window. Here it is a
// framebuffer object (colour and depth renderbuffers) in the window's own context, so the
// textures, display lists and lighting of the scene are there already. Main thread only, with
// the window's context current for everything but probe_pbuffer.

// The largest buffer a driver allows: the smaller of its renderbuffer and viewport limits.
struct pbuffer_limits {
    int max_width = 0, max_height = 0;
};
pbuffer_limits pbuffer_limits_from(int max_renderbuffer_size, int max_viewport_width,
                                   int max_viewport_height);
// Framebuffer objects are core from OpenGL 3.0 and an extension before it.
bool framebuffer_objects_offered(const char* gl_version, const char* extensions);
// A request clamped to the limits; false when a side is below 1 or there are no limits.
bool clamp_pbuffer_size(int& width, int& height, const pbuffer_limits& limits);

// Makes the window's context current, probes, releases it. The result stays for the run.
bool probe_pbuffer();
// The probe itself, in the current context.
bool load_pbuffer_extensions();
bool pbuffer_supported();
int pbuffer_max_width();
int pbuffer_max_height();

// Makes a buffer of the size (clamped to the maxima) and draws and reads there; one of the same
// size is kept, one of another size made anew. False, with nothing left behind and the previous
// framebuffer bound again, when it cannot be made.
bool create_pbuffer(int width, int height);
int pbuffer_width();
int pbuffer_height();
// Binds the framebuffer, draw and read buffers and viewport that were current before
// create_pbuffer, and deletes the buffer. False when GL reported an error on the way.
bool destroy_pbuffer();

#pragma once
// Render tests: an off-screen GL context, one frame of render_frame, and a comparison of the
// read-back with a stored reference picture. On a mismatch the actual picture and a difference
// picture (|actual - reference| x 16) are written next to the test so they can be looked at;
// CELVAN_UPDATE_REFERENCES=1 stores the actual picture as the new reference.
#include <string>

#include "foundation/image_buffer.h"
#include "foundation/math_types.h"
#include "platform/gl_offscreen.h"

struct render_harness {
    gl_offscreen_context context;
    int width = 320, height = 240;
    std::string error;

    // False (with error set) when no GL context can be had.
    bool open(int w = 320, int h = 240);
    // Sets the GL state the program's set-up leaves (depth test, blending, the framebuffer).
    void prepare() const;
    // One frame of render_frame into the framebuffer; the picture is read back whole.
    image_buffer render() const;
    ~render_harness();
};

// The whole framebuffer as RGB.
image_buffer read_framebuffer(int width, int height);

// Empty when the picture matches reference "<name>.png" within tolerance per channel; else the
// reason, with the actual and difference pictures written as "<name>.actual.png" and
// "<name>.diff.png" in the current directory.
std::string compare_with_reference(const std::string& name, const image_buffer& actual,
                                   int tolerance = 1);

// The RGB pixel at (x, y), y counted from the bottom.
struct rgb_pixel {
    int r = 0, g = 0, b = 0;
};
rgb_pixel pixel_at(const image_buffer& image, int x, int y);

// The number of pixels brighter than `level` in any channel.
int lit_pixel_count(const image_buffer& image, int level);

// Loads the projection of the frustum and a modelview that turns the scene by `rotation` and
// scales it by `radius`: a sky sphere of that radius seen from its centre.
void load_sky_view(const view_frustum& frustum, const mat3d& rotation, double radius);

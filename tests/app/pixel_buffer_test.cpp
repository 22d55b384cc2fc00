/*
 * Checks how an off-screen buffer's size is bounded and when one is refused. The limits come from
 * renderbuffer and viewport maxima, and clamp_pbuffer_size then fits a request to them in place.
 * These tests pass plain numbers and strings and set up no GL context, so the last one can count
 * on nothing having been made.
 */
#include "app/pixel_buffer.h"

#include <gtest/gtest.h>

namespace {

TEST(pixel_buffer, the_limit_is_the_smaller_of_renderbuffer_and_viewport) {
    const pbuffer_limits a = pbuffer_limits_from(16384, 16384, 8192);
    EXPECT_EQ(a.max_width, 16384);
    EXPECT_EQ(a.max_height, 8192);
    const pbuffer_limits b = pbuffer_limits_from(4096, 16384, 16384);
    EXPECT_EQ(b.max_width, 4096);
    EXPECT_EQ(b.max_height, 4096);
    // A negative renderbuffer size gives a maximum of 0, not -1.
    const pbuffer_limits none = pbuffer_limits_from(-1, 100, 100);
    EXPECT_EQ(none.max_width, 0);
}

TEST(pixel_buffer, framebuffer_objects_come_with_gl_3_or_their_extension) {
    struct row {
        const char* version;
        const char* extensions;
        bool offered;
    };
    // Names must match as whole words: the fourth row holds GL_EXT_framebuffer_object only as the
    // start of longer names, so it does not count.
    const row rows[] = {
        {"4.5 (Compatibility Profile) Mesa 22.3.6", nullptr, true},
        {"2.1 Mesa", "GL_ARB_multitexture GL_EXT_framebuffer_object", true},
        {"2.1 Mesa", "GL_ARB_framebuffer_object GL_ARB_multitexture", true},
        {"2.1 Mesa", "GL_EXT_framebuffer_object_sRGB GL_EXT_framebuffer_objects", false},
        {"1.4", "", false},
        {nullptr, nullptr, false},
    };
    for (const row& r : rows)
        EXPECT_EQ(framebuffer_objects_offered(r.version, r.extensions), r.offered)
            << (r.version ? r.version : "(none)") << " / " << (r.extensions ? r.extensions : "");
}

TEST(pixel_buffer, requests_are_clamped_to_the_limits_and_must_be_at_least_one) {
    const pbuffer_limits limits{4096, 2048};
    struct row {
        int width, height;
        bool made;
        int made_width, made_height;
    };
    const row rows[] = {
        {3000, 2000, true, 3000, 2000}, {5000, 2000, true, 4096, 2000},
        {100, 9999, true, 100, 2048},   {1, 1, true, 1, 1},
        {0, 10, false, 0, 10},          {10, -5, false, 10, -5},
    };
    // Each side is clamped on its own, so 5000x2000 becomes 4096x2000 and the proportions change.
    // A refused request keeps its width and height as they were.
    for (const row& r : rows) {
        int w = r.width, h = r.height;
        EXPECT_EQ(clamp_pbuffer_size(w, h, limits), r.made) << r.width << "x" << r.height;
        EXPECT_EQ(w, r.made_width);
        EXPECT_EQ(h, r.made_height);
    }
    int w = 10, h = 10;
    // Default limits refuse even a valid 10x10.
    EXPECT_FALSE(clamp_pbuffer_size(w, h, pbuffer_limits{}));
}

TEST(pixel_buffer, nothing_is_made_before_a_probe_found_one) {
    EXPECT_FALSE(pbuffer_supported());
    EXPECT_FALSE(create_pbuffer(64, 64));
    EXPECT_TRUE(destroy_pbuffer());
}

}  // namespace

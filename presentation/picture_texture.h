#pragma once
// A picture file loaded into a texture on first use and drawn with its own aspect ratio (the
// title pictures and the still images). Loading and drawing need a current GL context.
#include <GL/gl.h>

#include <string>

struct picture_texture {
    bool loaded = false;
    std::string file_name;  // empty: there is no picture
    int width = 0, height = 0;
    GLuint texture = 0;  // 0: none (also after a failed load)
};

// An empty name marks the picture absent; another name is stored, and the picture reloaded,
// unless it is loaded under the same name (letter case aside).
void set_picture_file(picture_texture& picture, const std::string& name);
bool picture_exists(const picture_texture& picture);
// Reads the file named exactly as set (no directory put in front); false when it cannot be
// read, which leaves the picture without a texture until its name changes.
bool load_picture(picture_texture& picture);
// The quad (-1,-1)..(1,1) scaled to fit a box of half-height 1 and aspect bw : bh, the
// picture's own aspect kept. Nothing when there is no picture or it failed to load.
void draw_picture(picture_texture& picture, float box_width, float box_height);
// The scale draw_picture applies for a picture of height / width r in a box bw x bh.
void picture_fit_scale(float r, float box_width, float box_height, float& sx, float& sy);
bool same_file_name(const std::string& a, const std::string& b);

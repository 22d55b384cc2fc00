#pragma once
// A picture file loaded into a texture on first use and drawn with its own aspect ratio: the
// title pictures and the images of the image display. The file is read by the name as set,
// with no directory put in front.
#include <GL/gl.h>

#include <string>

struct picture_texture {
    bool loaded = false;
    // Set once a read failed, so a bad file is not read again every frame; setting the name
    // again clears it.
    bool failed = false;
    std::string file_name;  // empty = no picture
    int width = 0;
    int height = 0;
    GLuint texture = 0;  // 0 = none
};

// An empty name marks the picture absent. Another name (compared without case) is stored and
// the picture is read again on next use.
void set_picture_file(picture_texture& picture, const std::string& name);
bool picture_present(const picture_texture& picture);
// Reads and uploads the file unless it is loaded; false (with a message on stderr, once per
// name) when the file cannot be read or has no pixels.
bool load_picture(picture_texture& picture);
// Scale factors that fit a picture of height / width r into a box of half-height 1 and aspect
// box_width : box_height, keeping r.
void picture_fit(double r, double box_width, double box_height, double& sx, double& sy);
// The picture as the quad (-1, -1)..(1, 1) fitted as above; nothing when it is absent or
// cannot be read. Texturing is the caller's.
void draw_picture(picture_texture& picture, double box_width, double box_height);

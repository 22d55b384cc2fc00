#pragma once
// OpenGL helpers every drawer uses: texture upload with optional reduction and mipmaps, the
// texture manager that loads each named texture once, frame-buffer read-back and the textured
// unit sphere. Everything here runs on the thread that holds the GL context.
#include <GL/gl.h>

#include <cstdint>
#include <future>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/image_buffer.h"

// Side of a texture reduced by factor r (r >= 2): ceil((side div r) / 4) * 4 + 4; the side
// itself when r <= 1.
int reduced_texture_side(int side, int reduction);

// GL pixel format for a channel count: 1 luminance, 2 luminance + alpha, 4 RGBA, else RGB.
GLenum pixel_format_for_channels(int channels);

// Uploads the image with mipmaps into the bound 2-D texture, scaled down first when
// reduction >= 2. False for an image without consistent pixels or when GLU fails.
bool upload_texture_image(const image_buffer& image, int reduction);

// One mipmap level down from width x height texels of c bytes each (sides powers of two):
// each texel the rounded mean of the 2x2 above it, of the 2 once a side is 1; 1x1 stays.
image_buffer halved_level(const std::uint8_t* pixels, int width, int height, int c);

// The mipmap levels below an image whose sides are powers of two, from half size down to 1x1:
// each texel the rounded mean of the 2x2 above it (of the 2 once a side is 1), the numbers
// gluBuild2DMipmaps makes. Empty for an image of other sides. Needs no GL, so a worker thread
// makes them while the drawing thread does other work.
std::vector<image_buffer> halved_mipmap_levels(const image_buffer& image);

// Uploads the image and its halved_mipmap_levels into the bound 2-D texture: the texture
// upload_texture_image makes without a reduction. False when the GL refuses it (too large for
// this GL, say); the caller then goes through upload_texture_image, which shrinks to fit.
bool upload_texture_levels(const image_buffer& image, const std::vector<image_buffer>& levels);

// Binds the texture, sets repeat wrapping and trilinear filtering and uploads with the
// texture manager's reduction.
bool upload_repeat_texture(GLuint texture, const image_buffer& image);

class texture_manager {
public:
    // Texture files are looked up in this directory through data_file_path. A change forgets
    // earlier failures.
    void set_directory(const std::string& directory);
    const std::string& directory() const { return directory_; }

    // The TextureReduction factor, kept within 1..16.
    void set_reduction(int reduction);
    int reduction() const { return reduction_; }

    // The texture id of the named file, loaded on first use; 0 when the file is missing or
    // unreadable. A name that failed is not tried again until the directory changes or
    // forget_failures is called.
    GLuint load_texture(const std::string& name, int reduction);
    // Starts reading and decoding the named files of the directory on worker threads, while
    // start-up goes on; load_texture of such a name then takes the decoded image and only
    // uploads it. Any thread may prefetch before the GL thread loads; not both at once.
    void prefetch(const std::vector<std::string>& names);
    GLuint find_texture(const std::string& name) const;
    // Deletes a texture this manager loaded; ids it does not know (and 0) are left alone.
    void delete_texture(GLuint texture);
    void forget_failures() { failed_.clear(); }
    // Deletes every texture (needs the context current) and empties the map.
    void delete_all();

    // Number of files read so far (for tests and statistics).
    int files_read() const { return files_read_; }

private:
    std::map<std::string, GLuint> textures_;
    std::set<std::string> failed_;
    struct decoded_image {
        bool ok = false;
        image_buffer image;
        std::vector<image_buffer> levels;  // halved_mipmap_levels, when the sides allow
    };
    std::map<std::string, std::future<decoded_image>> pending_;
    std::string directory_;
    int reduction_ = 1;
    int files_read_ = 0;
};

// The program's texture manager (the configuration copies the directory and reduction in).
extern texture_manager main_textures;

GLuint load_texture(const std::string& name, int reduction);
GLuint find_texture(const std::string& name);
void delete_texture(GLuint texture);

// Reads a rectangle of the current read buffer, bottom-up, into the image. The image keeps its
// channel count when it has one (1 to 4) and is RGB otherwise. False when the size is not
// positive or GL reports an error (the image is then released).
bool read_pixels_to_image(image_buffer& image, int x, int y, int width, int height);

// The strip step (degrees) for a unit sphere under this column-major model-view matrix, or 0
// when the eye is inside or on it. A non-uniform scale is judged by its smallest axis for the
// inside test and by its largest for the level of detail.
int sphere_step(const double modelview[16]);

// The unit sphere with poles on z, as triangle strips of step degrees (a divisor of 180 and
// 360), with texture coordinates (mirrored: s runs 1 to 0) and normals (inward: negated).
void draw_sphere_mesh(int step, bool mirrored, bool inward);

// The unit sphere of the current model-view matrix with the step sphere_step chooses.
void draw_sphere(bool inward);

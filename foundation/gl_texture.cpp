/*
 * Turns image files into mipmapped OpenGL textures cached by name, and draws textured unit spheres
 * whose fineness follows their apparent size. Worker threads started by prefetch decode images and
 * halve them into levels; load_texture later collects the result and makes the GL calls on its
 * caller's thread. Uploading tries the ready-made levels first and falls back to GLU, which
 * rescales sides that are not powers of two. The texture, sphere and pixel-reading functions need
 * a current GL context.
 */
#include "foundation/gl_texture.h"

#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <system_error>
#include <utility>
#include <vector>

#include "foundation/data_files.h"
#include "foundation/image_files.h"
#include "platform/gl_errors.h"

// The free functions below forward to this instance, and upload_repeat_texture takes its reduction
// from it.
texture_manager main_textures;

namespace {

// Indexed directly by degree. The full-circle tables hold 361 entries because the mesh loop also
// visits 360 to close the seam.
struct sphere_tables {
    std::array<float, 181> cos_half{}, sin_half{};  // whole degrees 0..180
    std::array<float, 361> cos_full{}, sin_full{};  // whole degrees 0..360
    sphere_tables() {
        const float pi = 3.14159265358979f;
        for (int i = 0; i <= 180; ++i) {
            cos_half[i] = std::cos(static_cast<float>(i) * pi / 180.0f);
            sin_half[i] = std::sin(static_cast<float>(i) * pi / 180.0f);
        }
        for (int i = 0; i <= 360; ++i) {
            cos_full[i] = std::cos(static_cast<float>(i) * 2.0f * pi / 360.0f);
            sin_full[i] = std::sin(static_cast<float>(i) * 2.0f * pi / 360.0f);
        }
    }
};

// Built on the first call, then shared by later ones.
const sphere_tables& tables() {
    static const sphere_tables t;
    return t;
}

}  // namespace

// Gives a multiple of 4 strictly above the quotient, hence never 0: 1000 by 3 gives 333, then 336
// / 4 * 4 + 4 = 340, and 256 by 1 stays 256.
int reduced_texture_side(int side, int reduction) {
    if (reduction <= 1) return side;
    const int reduced = side / reduction;
    return (reduced + 3) / 4 * 4 + 4;
}

GLenum pixel_format_for_channels(int channels) {
    switch (channels) {
        case 1: return GL_LUMINANCE;
        case 2: return GL_LUMINANCE_ALPHA;
        case 4: return GL_RGBA;
        default: return GL_RGB;
    }
}

// Works on whichever texture is bound to GL_TEXTURE_2D, so callers bind first. A reduction above 1
// shrinks the image before the mipmaps are built.
bool upload_texture_image(const image_buffer& image, int reduction) {
    if (!image_is_consistent(image)) return false;
    // Rows of any width are tightly packed in image_buffer.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // gluScaleImage writes by the pack settings, and the scaled buffer has no room for row
    // padding.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    const GLenum format = pixel_format_for_channels(image.channels);
    if (reduction <= 1) {
        return gluBuild2DMipmaps(GL_TEXTURE_2D, image.channels, image.width, image.height, format,
                                 GL_UNSIGNED_BYTE, image.pixels.data()) == 0;
    }
    const int width = reduced_texture_side(image.width, reduction);
    const int height = reduced_texture_side(image.height, reduction);
    std::vector<std::uint8_t> scaled(static_cast<std::size_t>(width) * height * image.channels);
    if (gluScaleImage(format, image.width, image.height, GL_UNSIGNED_BYTE, image.pixels.data(),
                      width, height, GL_UNSIGNED_BYTE, scaled.data()) != 0)
        return false;
    return gluBuild2DMipmaps(GL_TEXTURE_2D, image.channels, width, height, format,
                             GL_UNSIGNED_BYTE, scaled.data()) == 0;
}

namespace {

bool power_of_two(std::int32_t side) {
    return side > 0 && (side & (side - 1)) == 0;
}

}  // namespace

// Averages each 2 x 2 block per channel, or each pair once one side is 1. Sides halve rounding
// down but stay at least 1, so an odd last row or column would be dropped; halved_mipmap_levels
// passes powers of two.
image_buffer halved_level(const std::uint8_t* in, int width, int height, int c) {
    const int w = std::max(1, width / 2), h = std::max(1, height / 2);
    image_buffer below;
    below.width = w;
    below.height = h;
    below.channels = c;
    below.size = std::int64_t{w} * h * c;
    below.pixels.resize(static_cast<std::size_t>(below.size));
    std::uint8_t* out = below.pixels.data();
    const std::size_t row = static_cast<std::size_t>(width) * c;
    // Adding 2 rounds to nearest: 1, 2, 2, 2 sum to 7, and 9 / 4 = 2. The pair case below rounds
    // down instead, 1 and 2 giving 1.
    if (width > 1 && height > 1) {
        for (int y = 0; y < h; ++y) {
            const std::uint8_t* a = in + 2 * static_cast<std::size_t>(y) * row;
            const std::uint8_t* b = a + row;
            std::uint8_t* o = out + static_cast<std::size_t>(y) * w * c;
            for (int x = 0; x < w; ++x, a += 2 * c, b += 2 * c, o += c)
                for (int k = 0; k < c; ++k)
                    o[k] = static_cast<std::uint8_t>((a[k] + a[k + c] + b[k] + b[k + c] + 2) / 4);
        }
    } else if (width > 1 || height > 1) {
        // A column is a run of texels too: each pair is neighbours in memory either way.
        const std::size_t n = static_cast<std::size_t>(w) * h;
        for (std::size_t i = 0; i < n; ++i)
            for (int k = 0; k < c; ++k)
                out[i * c + k] =
                    static_cast<std::uint8_t>((in[2 * i * c + k] + in[(2 * i + 1) * c + k]) / 2);
    } else {
        std::copy(in, in + c, out);
    }
    return below;
}

// Levels go from half size down to 1 x 1, without the image itself: 8 x 2 yields 4 x 1, 2 x 1 and
// 1 x 1. The list is empty for other than power-of-two sides and for a 1 x 1 image, which sends
// load_texture to GLU.
std::vector<image_buffer> halved_mipmap_levels(const image_buffer& image) {
    std::vector<image_buffer> levels;
    if (!image_is_consistent(image) || !power_of_two(image.width) || !power_of_two(image.height))
        return levels;
    const image_buffer* above = &image;
    while (above->width > 1 || above->height > 1) {
        // The new level is computed before push_back can move the vector's elements; above must
        // then be pointed at the new back, since its old target may have moved.
        levels.push_back(
            halved_level(above->pixels.data(), above->width, above->height, above->channels));
        above = &levels.back();
    }
    return levels;
}

// False does not mean the texture is untouched: a mismatched level stops the upload after earlier
// ones were set. The caller must then upload again or discard the texture.
bool upload_texture_levels(const image_buffer& image, const std::vector<image_buffer>& levels) {
    if (!image_is_consistent(image) || levels.empty()) return false;
    const GLenum format = pixel_format_for_channels(image.channels);
    // Drops errors left by earlier calls, so that the final glGetError speaks for this upload
    // alone.
    clear_gl_errors();
    GLint fits = 0;
    // The proxy target allocates nothing; its width reads back as 0 when the driver cannot take
    // this size and format.
    glTexImage2D(GL_PROXY_TEXTURE_2D, 0, image.channels, image.width, image.height, 0, format,
                 GL_UNSIGNED_BYTE, nullptr);
    glGetTexLevelParameteriv(GL_PROXY_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &fits);
    if (fits == 0) return false;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, image.channels, image.width, image.height, 0, format,
                 GL_UNSIGNED_BYTE, image.pixels.data());
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const image_buffer& l = levels[i];
        if (!image_is_consistent(l) || l.channels != image.channels) return false;
        // The full image is level 0, so entry i becomes mipmap level i + 1.
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i + 1), l.channels, l.width, l.height, 0,
                     format, GL_UNSIGNED_BYTE, l.pixels.data());
    }
    return glGetError() == GL_NO_ERROR;
}

// Leaves the texture bound. The minifying filter reads mipmaps, so the texture is incomplete until
// the upload has succeeded.
bool upload_repeat_texture(GLuint texture, const image_buffer& image) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    return upload_texture_image(image, main_textures.reduction());
}

void texture_manager::set_directory(const std::string& directory) {
    directory_spec spec;
    set_directory_spec(spec, directory);
    if (spec.directory != directory_) {
        // A name that failed may exist in the new directory. Loaded textures stay, so their names
        // keep returning the old images until deleted.
        failed_.clear();
        pending_.clear();  // images of the old directory
    }
    directory_ = spec.directory;
}

void texture_manager::set_reduction(int reduction) { reduction_ = std::clamp(reduction, 1, 16); }

// Looks in the cache, then the failures, then the prefetched images, and last on disk. The cache
// key is the name alone: a texture already loaded is returned whatever reduction is asked for now.
GLuint texture_manager::load_texture(const std::string& name, int reduction) {
    if (const GLuint known = find_texture(name)) return known;
    if (failed_.count(name)) return 0;
    image_buffer image;
    // Counts attempts, including prefetched images and those that fail.
    ++files_read_;
    bool read = false;
    std::vector<image_buffer> levels;
    if (auto ahead = pending_.find(name); ahead != pending_.end()) {
        // Waits if the worker is still decoding. The entry is erased afterwards because its result
        // has been taken.
        decoded_image d = ahead->second.get();
        read = d.ok;
        image = std::move(d.image);
        levels = std::move(d.levels);
        pending_.erase(ahead);
    } else {
        const std::string path = data_file_path(directory_spec{directory_}, name);
        read = !path.empty() && load_image_file(path, image);
    }
    if (!read) {
        // Remembered so that repeated requests, perhaps one per frame, do not go back to the disk.
        failed_.insert(name);
        return 0;
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    // The levels belong to the full-size image, so a reduction bypasses them. They are also empty
    // after a direct read, and GLU then does the work.
    const bool uploaded = (reduction <= 1 && upload_texture_levels(image, levels)) ||
                          upload_texture_image(image, reduction);
    // glIsTexture holds only for a name that has been bound, so this test has to follow
    // glBindTexture.
    if (!uploaded || texture == 0 || !glIsTexture(texture)) {
        if (texture != 0) glDeleteTextures(1, &texture);
        failed_.insert(name);
        return 0;
    }
    textures_[name] = texture;
    return texture;
}

// Starts one decoding task per name not yet loaded, failed or pending. A file that cannot be read
// is not noted here; load_texture records it on collecting the result.
void texture_manager::prefetch(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        if (find_texture(name) || failed_.count(name) || pending_.count(name)) continue;
        const std::string path = data_file_path(directory_spec{directory_}, name);
        try {
            // The levels are of the full-size image: a reduction scales it first.
            const bool full_size = reduction_ <= 1;
            // The task captures copies and touches no member of the manager, so the maps need no
            // lock.
            pending_[name] = std::async(std::launch::async, [path, full_size] {
                decoded_image d;
                d.ok = !path.empty() && load_image_file(path, d.image);
                if (d.ok && full_size) d.levels = halved_mipmap_levels(d.image);
                return d;
            });
        } catch (const std::system_error&) {
            pending_.erase(name);  // no thread: load_texture reads it as before
        }
    }
}

GLuint texture_manager::find_texture(const std::string& name) const {
    const auto it = textures_.find(name);
    return it == textures_.end() ? 0 : it->second;
}

// Ids that this manager did not load are ignored, not deleted. Removing the name lets a later
// load_texture read the file again.
void texture_manager::delete_texture(GLuint texture) {
    if (texture == 0) return;
    for (auto it = textures_.begin(); it != textures_.end(); ++it) {
        if (it->second == texture) {
            glDeleteTextures(1, &texture);
            textures_.erase(it);
            return;
        }
    }
}

void texture_manager::delete_all() {
    for (const auto& [name, texture] : textures_) glDeleteTextures(1, &texture);
    textures_.clear();
    failed_.clear();
    // Destroying a future from std::async waits for its task, so this can block until running
    // decodes end.
    pending_.clear();
}

GLuint load_texture(const std::string& name, int reduction) {
    return main_textures.load_texture(name, reduction);
}
GLuint find_texture(const std::string& name) { return main_textures.find_texture(name); }
void delete_texture(GLuint texture) { main_textures.delete_texture(texture); }

// The image's channel count on entry selects the format read; a count outside 1..4 becomes 3. On a
// GL error the image is released, so no half-filled pixels remain.
bool read_pixels_to_image(image_buffer& image, int x, int y, int width, int height) {
    const int channels = image.channels >= 1 && image.channels <= 4 ? image.channels : 3;
    if (!alloc_image(image, width, height, channels)) return false;
    clear_gl_errors();
    // Rows of any width are tightly packed in image_buffer, whatever the context had set.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // A leftover row length or skip would make glReadPixels write outside the tightly sized
    // buffer.
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glReadPixels(x, y, width, height, pixel_format_for_channels(channels), GL_UNSIGNED_BYTE,
                 image.pixels.data());
    if (glGetError() != GL_NO_ERROR) {
        release_image(image);
        return false;
    }
    return true;
}

// Picks the mesh step in degrees from the sphere's angular radius, 0 meaning do not draw. The
// squared lengths of the first three columns are the axis scales, and the fourth column is the
// centre seen from the eye. Radius 1 at distance 100 gives h = 0.01 and o = 19, hence step 15; at
// distance 10, o = 1 and the step is 3.
int sphere_step(const double m[16]) {
    double smallest = 0.0, largest = 0.0;
    for (int column = 0; column < 3; ++column) {
        const double* c = m + 4 * column;
        const double r2 = c[0] * c[0] + c[1] * c[1] + c[2] * c[2];
        smallest = column == 0 ? r2 : std::min(smallest, r2);
        largest = column == 0 ? r2 : std::max(largest, r2);
    }
    const double d2 = m[12] * m[12] + m[13] * m[13] + m[14] * m[14];
    // Written as a negation so that NaN, which fails every comparison, ends here too.
    if (!(d2 - smallest > 0.0)) return 0;  // eye inside or on the sphere (or a broken matrix)
    // Under uneven scaling the largest axis can exceed the distance; the limit of 1 keeps asin in
    // its domain.
    const double h = std::asin(std::sqrt(std::min(1.0, largest / d2)));
    if (h >= 0.7853982) return 3;
    const double o = std::trunc(0.19634955 / h);  // pi/16 over the angular radius
    if (o >= 86) return 60;
    if (o >= 46) return 45;
    if (o > 30) return 30;
    if (o > 20) return 20;
    if (o >= 16) return 15;
    if (o > 10) return 10;
    if (o >= 6) return 5;
    if (o == 5) return 4;
    return 3;
}

// Draws one triangle strip per band of latitude, from z = 1 to z = -1. The step must divide 180,
// or the last band would index past the tables; each non-zero result of sphere_step does. inward
// flips the normals but not the winding, so face culling is unaffected.
void draw_sphere_mesh(int step, bool mirrored, bool inward) {
    if (step <= 0 || 180 % step != 0 || 360 % step != 0) return;
    const sphere_tables& t = tables();
    const float normal_sign = inward ? -1.0f : 1.0f;
    const float ds = static_cast<float>(step) / 360.0f;
    for (int theta = 0; theta < 180; theta += step) {
        const int rows[2] = {theta, theta + step};
        glBegin(GL_TRIANGLE_STRIP);
        float s = mirrored ? 1.0f : 0.0f;
        for (int phi = 0; phi <= 360; phi += step) {
            // Repeated adding of ds can drift just past 0 or 1, where a repeating texture would
            // wrap to its opposite edge.
            const float sc = std::clamp(s, 0.0f, 1.0f);
            for (int row : rows) {
                const float x = t.sin_half[row] * t.cos_full[phi];
                const float y = t.sin_half[row] * t.sin_full[phi];
                const float z = t.cos_half[row];
                glTexCoord2f(sc, 1.0f - static_cast<float>(row) / 180.0f);
                glNormal3f(normal_sign * x, normal_sign * y, normal_sign * z);
                glVertex3f(x, y, z);
            }
            s += mirrored ? -ds : ds;
        }
        glEnd();
    }
}

// Reads the matrix in force now, so the sphere's placement and scale must be set before the call.
void draw_sphere(bool inward) {
    double modelview[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    const int step = sphere_step(modelview);
    if (step != 0) draw_sphere_mesh(step, false, inward);
}

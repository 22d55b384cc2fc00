// PNG through libpng. Errors come back through png_jmpbuf; only plain data lives in the frames
// that longjmp crosses, and no C++ exception ever passes through the library.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <new>
#include <vector>

#include "foundation/image_file_internal.h"
#include "foundation/image_files.h"

namespace {

// The callbacks reach this through libpng's error pointer. It owns nothing: the stream, image and
// rows belong to the caller and have to outlive the png struct.
struct png_job {
    std::FILE* stream = nullptr;
    image_buffer* image = nullptr;
    std::vector<png_bytep>* rows = nullptr;
    int compression_level = png_best_compression;
    const char* error = nullptr;
};

// Must not return, because libpng treats an error as final. The library's own text is ignored and
// a message set earlier is kept. The jump lands at the setjmp in decode_png or encode_png.
[[noreturn]] void on_png_error(png_structp png, png_const_charp) {
    auto* job = static_cast<png_job*>(png_get_error_ptr(png));
    if (job && !job->error) job->error = "PNG: the library reported an error";
    png_longjmp(png, 1);
}

// Installed so that libpng does not print warnings to stderr; a warning does not fail the job.
void on_png_warning(png_structp, png_const_charp) {}

// Everything after setjmp: the rows vector and image are the caller's, so nothing here needs
// a destructor when libpng jumps back.
bool decode_png(png_structp png, png_infop info, png_job* job) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, job->stream);
    // read_png has already consumed the 8 signature bytes. Without this call libpng would look for
    // them again and reject the file.
    png_set_sig_bytes(png, 8);
    // Set before png_read_info, which then refuses a header with a longer side.
    png_set_user_limits(png, max_image_side, max_image_side);
    png_read_info(png, info);

    const png_byte colour_type = png_get_color_type(png, info);
    const png_byte bit_depth = png_get_bit_depth(png, info);
    // The transforms requested from here to png_read_update_info bring the file's format to 8-bit
    // grey or RGB, with or without alpha. A 4-bit palette file with transparency, for example,
    // comes out as 8-bit RGBA, so channels is 4 below.
    if (colour_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (colour_type == PNG_COLOR_TYPE_GRAY && bit_depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (bit_depth == 16) png_set_strip_16(png);
    if (bit_depth < 8) png_set_packing(png);
    // Lets png_read_image run all the passes of an interlaced file by itself.
    png_set_interlace_handling(png);
    double file_gamma = 0.0;
    // A file without a usable gamma is taken as 0.45455. Times 2.2 that is about 1, so its samples
    // stay as they are. A file with gamma 1.0 is brightened: grey 128 becomes about 186.
    if (!png_get_gAMA(png, info, &file_gamma) || !(file_gamma > 0.0)) file_gamma = 0.45455;
    png_set_gamma(png, 2.2, file_gamma);
    // After this call the getters describe the rows as transformed, not as stored, which the
    // layout checks below depend on.
    png_read_update_info(png, info);

    int channels = 0;
    switch (png_get_color_type(png, info)) {
        case PNG_COLOR_TYPE_GRAY: channels = 1; break;
        case PNG_COLOR_TYPE_GRAY_ALPHA: channels = 2; break;
        case PNG_COLOR_TYPE_RGB: channels = 3; break;
        case PNG_COLOR_TYPE_RGB_ALPHA: channels = 4; break;
        default: job->error = "PNG: unsupported color type"; return false;
    }
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    // The row pointers below are width * channels bytes apart, so a longer library row would
    // overwrite its neighbour or run past the buffer.
    if (png_get_channels(png, info) != channels || png_get_bit_depth(png, info) != 8 ||
        png_get_rowbytes(png, info) != std::size_t{width} * channels) {
        job->error = "PNG: the row layout does not match the image";
        return false;
    }
    if (!alloc_image(*job->image, width, height, channels)) {
        job->error = "PNG: the image is too large";
        return false;
    }
    const std::size_t row_bytes = std::size_t{width} * channels;
    job->rows->resize(height);
    // Flips the image without a copy: with 3 rows the library's rows 0, 1, 2 are written to buffer
    // rows 2, 1, 0.
    for (png_uint_32 i = 0; i < height; ++i)
        (*job->rows)[i] = job->image->pixels.data() + (height - 1 - i) * row_bytes;
    png_read_image(png, job->rows->data());
    // Reads on to the closing chunk, so a file cut off after its pixels fails too.
    png_read_end(png, nullptr);
    return true;
}

bool encode_png(png_structp png, png_infop info, png_job* job, int colour_type) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, job->stream);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    png_set_compression_level(png, job->compression_level);
    const image_buffer& image = *job->image;
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), 8, colour_type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    // The same value decode_png assumes by default, so a saved image reads back without a gamma
    // change.
    png_set_gAMA(png, info, 0.45455);
    png_write_info(png, info);
    png_write_image(png, job->rows->data());
    png_write_end(png, info);
    return true;
}

}  // namespace

bool read_png(std::FILE* stream, image_buffer& image) {
    png_byte signature[8];
    // Doubles as the result: null means success, so each failing path has to leave a message here.
    const char* error = nullptr;
    if (std::fread(signature, 1, sizeof signature, stream) != sizeof signature) {
        error = "Can not read PNG_SIG_BYTE";
    } else if (png_sig_cmp(signature, 0, sizeof signature) != 0) {
        error = "This is not a PNG file";
    } else {
        std::vector<png_bytep> rows;
        png_job job{stream, &image, &rows, png_best_compression, nullptr};
        png_structp png =
            png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, on_png_error, on_png_warning);
        png_infop info = png ? png_create_info_struct(png) : nullptr;
        if (!png) {
            error = "Failed to cerate PNG read struct";
        } else if (!info) {
            error = "Failed to cerate PNG info struct";
        } else {
            bool ok = false;
            try {
                ok = decode_png(png, info, &job);
            } catch (const std::bad_alloc&) {
                job.error = "PNG: out of memory";
            }
            if (!ok) error = job.error ? job.error : "PNG: the library reported an error";
        }
        // One call serves success, a failed decode and a partly created pair; with a null png it
        // does nothing.
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
    set_image_file_error(error);
    if (error) release_image(image);
    return !error;
}

bool write_png(const image_buffer& image, std::FILE* stream, int compression_level) {
    static const int colour_types[] = {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA,
                                       PNG_COLOR_TYPE_RGB, PNG_COLOR_TYPE_RGB_ALPHA};
    // Checked before the table is used, because channels - 1 is the index: 2 channels pick entry
    // 1, grey with alpha.
    if (image.channels < 1 || image.channels > 4) {
        set_image_file_error("PNG save: error in color type");
        return false;
    }
    if (!image_is_consistent(image)) {
        set_image_file_error("The image's pixels do not match its size");
        return false;
    }
    const std::size_t row_bytes = static_cast<std::size_t>(image.width) * image.channels;
    std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
    // libpng takes non-const rows but only reads them when writing.
    auto* pixels = const_cast<png_bytep>(image.pixels.data());
    // The library writes the top row first, which is the last row in the buffer.
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = pixels + (rows.size() - 1 - i) * row_bytes;
    // Out-of-range levels are pulled in: 12 becomes 9, and -1 becomes 0, which stores without
    // compression and is not zlib's default level.
    png_job job{stream, const_cast<image_buffer*>(&image), &rows,
                std::clamp(compression_level, 0, 9), nullptr};
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &job, on_png_error, on_png_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    if (png && info) {
        try {
            ok = encode_png(png, info, &job, colour_types[image.channels - 1]);
        } catch (const std::bad_alloc&) {
            job.error = "PNG: out of memory";
        }
    } else {
        job.error = "Failed to create PNG write struct";
    }
    png_destroy_write_struct(&png, info ? &info : nullptr);
    set_image_file_error(ok ? nullptr : (job.error ? job.error : "PNG save failed"));
    return ok;
}

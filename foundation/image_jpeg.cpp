// JPEG through libjpeg. The library's standard error handler ends the process; ours jumps back
// to the caller instead, so a corrupt or truncated file is a false result. Only plain data
// lives in the frames that longjmp crosses.
#include <cstddef>
#include <csetjmp>
#include <cstdio>
#include <new>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "foundation/image_file_internal.h"
#include "foundation/image_files.h"

namespace {

// Each job has its own instance, so calls share no error state. The message is held as a bare
// pointer and needs text that outlives the job; string literals are used throughout.
struct jpeg_failure {
    jpeg_error_mgr manager;  // first, so the library's pointer to it is a pointer to us
    std::jmp_buf jump;
    const char* error;
};

// Must not return, because libjpeg treats this call as final. A message set earlier is kept. The
// jump lands at the latest setjmp on this buffer: in read_jpeg or write_jpeg while the codec
// object is being created, in decode_jpeg or encode_jpeg after that.
[[noreturn]] void on_jpeg_error(j_common_ptr cinfo) {
    auto* failure = reinterpret_cast<jpeg_failure*>(cinfo->err);
    if (!failure->error) failure->error = "JPEG: the library reported an error";
    std::longjmp(failure->jump, 1);
}

// Negative levels are warnings; the rest is trace output and is dropped. Warnings other than the
// end-of-file one are counted and decoding goes on.
void on_jpeg_message(j_common_ptr cinfo, int level) {
    // The library pads a truncated file with grey and only warns; a truncated file is a fault.
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) {
        auto* failure = reinterpret_cast<jpeg_failure*>(cinfo->err);
        failure->error = "JPEG: the file is truncated";
        std::longjmp(failure->jump, 1);
    }
    if (level < 0) cinfo->err->num_warnings++;
}

// jpeg_std_error fills the whole table, so it comes first; called after the assignments it would
// put back the handlers that print and exit. The table has to be ready before the codec object is
// created, since creation already reports through it.
void install_error_handler(jpeg_failure& failure) {
    jpeg_std_error(&failure.manager);
    failure.manager.error_exit = on_jpeg_error;
    failure.manager.emit_message = on_jpeg_message;
    failure.manager.output_message = [](j_common_ptr) {};
    failure.error = nullptr;
}

struct jpeg_read_job {
    jpeg_decompress_struct cinfo;
    jpeg_failure failure;
    std::FILE* stream;
    image_buffer* image;
};

bool decode_jpeg(jpeg_read_job* job) {
    jpeg_decompress_struct* cinfo = &job->cinfo;
    // Arms the same buffer again, so that later jumps land in this live frame. Once this function
    // has returned the buffer is stale, and the caller does nothing more with the object than
    // destroy it.
    if (setjmp(job->failure.jump)) return false;
    jpeg_stdio_src(cinfo, job->stream);
    jpeg_read_header(cinfo, TRUE);
    if (cinfo->num_components == 1) {
        cinfo->out_color_space = JCS_GRAYSCALE;
    } else if (cinfo->num_components == 3 &&
               (cinfo->jpeg_color_space == JCS_YCbCr || cinfo->jpeg_color_space == JCS_RGB)) {
        cinfo->out_color_space = JCS_RGB;
    } else {
        job->failure.error = "JPEG: only grey and colour files are read (no CMYK)";
        return false;
    }
    // Decided on the header's numbers, before jpeg_start_decompress sets up working buffers for
    // that size.
    if (image_byte_count(cinfo->image_width, cinfo->image_height, cinfo->num_components) < 0) {
        job->failure.error = "JPEG: the image is too large";
        return false;
    }
    // Keep the library's own buffers (whole-image ones for progressive files) in proportion.
    cinfo->mem->max_memory_to_use = static_cast<long>(2 * image_byte_limit());
    jpeg_start_decompress(cinfo);
    // The output fields are settled by jpeg_start_decompress, so they are read after it.
    const int channels = cinfo->output_components;
    if ((channels != 1 && channels != 3) ||
        !alloc_image(*job->image, cinfo->output_width, cinfo->output_height, channels)) {
        job->failure.error = "JPEG: unexpected output layout";
        return false;
    }
    const std::size_t row_bytes = std::size_t{cinfo->output_width} * channels;
    while (cinfo->output_scanline < cinfo->output_height) {
        // Scanlines arrive top-down while the buffer is bottom-up: with a height of 4, scanline 0
        // goes to row 3 and scanline 3 to row 0.
        JSAMPROW row = job->image->pixels.data() +
                       (cinfo->output_height - 1 - cinfo->output_scanline) * row_bytes;
        if (jpeg_read_scanlines(cinfo, &row, 1) != 1) {
            job->failure.error = "JPEG: the file is truncated";
            return false;
        }
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

struct jpeg_write_job {
    jpeg_compress_struct cinfo;
    jpeg_failure failure;
    std::FILE* stream;
    const image_buffer* image;
    std::vector<std::uint8_t>* row;
};

bool encode_jpeg(jpeg_write_job* job) {
    jpeg_compress_struct* cinfo = &job->cinfo;
    if (setjmp(job->failure.jump)) return false;
    const image_buffer& image = *job->image;
    const int c = image.channels;
    const int out_components = c >= 3 ? 3 : 1;  // alpha is dropped
    jpeg_stdio_dest(cinfo, job->stream);
    // jpeg_set_defaults derives its settings from the input colour space, so these fields are
    // filled in before it. Quality stays at the library's default.
    cinfo->image_width = static_cast<JDIMENSION>(image.width);
    cinfo->image_height = static_cast<JDIMENSION>(image.height);
    cinfo->input_components = out_components;
    cinfo->in_color_space = out_components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(cinfo);
    jpeg_start_compress(cinfo, TRUE);
    const std::size_t row_bytes = static_cast<std::size_t>(image.width) * c;
    std::uint8_t* packed = job->row->data();
    while (cinfo->next_scanline < cinfo->image_height) {
        const std::uint8_t* in =
            image.pixels.data() + (cinfo->image_height - 1 - cinfo->next_scanline) * row_bytes;
        // Steps by the image's own channel count but copies just the kept channels: RGBA advances
        // 4 bytes and writes 3, grey with alpha advances 2 and writes 1.
        for (std::int32_t x = 0; x < image.width; ++x, in += c)
            for (int k = 0; k < out_components; ++k) packed[x * out_components + k] = in[k];
        JSAMPROW row = packed;
        jpeg_write_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_compress(cinfo);
    return true;
}

}  // namespace

bool read_jpeg(std::FILE* stream, image_buffer& image) {
    // Zero-filled, so that destroying the object finds nothing to free if its creation fails at
    // the start.
    jpeg_read_job job{};
    job.stream = stream;
    job.image = &image;
    install_error_handler(job.failure);
    job.cinfo.err = &job.failure.manager;
    bool ok = false;
    if (!setjmp(job.failure.jump)) {
        jpeg_create_decompress(&job.cinfo);
        try {
            ok = decode_jpeg(&job);
        } catch (const std::bad_alloc&) {
            job.failure.error = "JPEG: out of memory";
        }
    }
    jpeg_destroy_decompress(&job.cinfo);
    set_image_file_error(ok ? nullptr : job.failure.error);
    // A failure can come after some rows are decoded; the half-filled image is dropped.
    if (!ok) release_image(image);
    return ok;
}

bool write_jpeg(const image_buffer& image, std::FILE* stream) {
    if (!image_is_consistent(image)) {
        set_image_file_error("The image's pixels do not match its size");
        return false;
    }
    if (image.width > JPEG_MAX_DIMENSION || image.height > JPEG_MAX_DIMENSION) {
        set_image_file_error("JPEG cannot hold an image this large");
        return false;
    }
    // Allocated here, before setjmp, because a jump inside encode_jpeg would skip the destructor
    // of a vector declared there. Three bytes a pixel cover both the RGB and the grey layout.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(image.width) * 3);
    jpeg_write_job job{};
    job.stream = stream;
    job.image = &image;
    job.row = &row;
    install_error_handler(job.failure);
    job.cinfo.err = &job.failure.manager;
    bool ok = false;
    if (!setjmp(job.failure.jump)) {
        jpeg_create_compress(&job.cinfo);
        ok = encode_jpeg(&job);
    }
    jpeg_destroy_compress(&job.cinfo);
    set_image_file_error(ok ? nullptr : job.failure.error);
    return ok;
}

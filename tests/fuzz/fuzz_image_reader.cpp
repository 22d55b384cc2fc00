// One image reader under libFuzzer: any input gives true with a consistent image or false with
// nothing allocated; an image that was read survives a write and a second read unchanged.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "foundation/image_files.h"

namespace {

#if defined(CELVAN_FUZZ_FORMAT_tga)
// The format macro set at build time picks the reader, its matching writer and whether pixels must
// survive; with none of the three set, JPEG is used.
constexpr auto reader = read_tga;
bool write_back(const image_buffer& image, std::FILE* f) { return write_tga(image, f); }
constexpr bool lossless = true;
#elif defined(CELVAN_FUZZ_FORMAT_bmp)
constexpr auto reader = read_bmp;
bool write_back(const image_buffer& image, std::FILE* f) { return write_bmp(image, f); }
constexpr bool lossless = true;
#elif defined(CELVAN_FUZZ_FORMAT_png)
constexpr auto reader = read_png;
bool write_back(const image_buffer& image, std::FILE* f) { return write_png(image, f, 1); }
constexpr bool lossless = true;
#else
constexpr auto reader = read_jpeg;
bool write_back(const image_buffer& image, std::FILE* f) { return write_jpeg(image, f); }
// JPEG compression alters pixel values, so only the width and height are compared after the second
// read.
constexpr bool lossless = false;
#endif

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // 64 << 20 is 67,108,864 bytes.
    set_image_byte_limit(std::int64_t{64} << 20);  // keeps each run quick
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The cast is harmless because the stream is opened only for reading.
    std::FILE* in = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (!in) return 0;
    image_buffer image;
    const bool ok = reader(in, image);
    std::fclose(in);
    if (!ok) {
        // A reader that fails part of the way must also give back whatever it had allocated.
        if (!image.pixels.empty() || image.size != 0) std::abort();
        return 0;
    }
    if (!image_is_consistent(image)) std::abort();

    char* buffer = nullptr;
    std::size_t length = 0;
    std::FILE* out = open_memstream(&buffer, &length);
    if (!out) return 0;
    const bool written = write_back(image, out);
    // open_memstream guarantees buffer and length only after a flush or close, so this must come
    // before they are used.
    std::fclose(out);
    if (!written) std::abort();
    std::FILE* again = fmemopen(buffer, length, "rb");
    image_buffer second;
    const bool reread = again && reader(again, second);
    if (again) std::fclose(again);
    // The buffer came from malloc and belongs to the caller; it is freed only once the stream
    // reading it is closed.
    std::free(buffer);
    if (!reread || second.width != image.width || second.height != image.height) std::abort();
    if (lossless && second.pixels != image.pixels) std::abort();
    return 0;
}

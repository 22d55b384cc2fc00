#pragma once
// The in-memory image of the program: rows bottom-up, channels interleaved.
#include <cstdint>
#include <vector>

struct image_buffer {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t channels = 0;  // 1 grey, 2 grey + alpha, 3 RGB, 4 RGBA
    std::vector<std::uint8_t> pixels;
    std::int64_t size = 0;  // width * height * channels, kept 64-bit so large images cannot wrap
};

// The message of a failed image read or write; carries a constant text only.
struct img_err {
    const char* message;
};

// Files claim sizes; these limits keep a forged header from asking for more memory than any
// texture or capture of the program needs.
inline constexpr std::int64_t default_image_byte_limit = std::int64_t{1} << 30;
inline constexpr std::int32_t max_image_side = 1 << 20;

// The largest pixel array an image may have (default_image_byte_limit unless lowered, as the
// fuzzers do to keep their runs quick).
std::int64_t image_byte_limit();
void set_image_byte_limit(std::int64_t bytes);

// Bytes of a width x height x channels image, or -1 when a side is not positive or passes
// max_image_side, channels are not 1..4 or the result passes image_byte_limit().
std::int64_t image_byte_count(std::int64_t width, std::int64_t height, std::int64_t channels);

// Sizes the image. With the same width, height and channels the pixels are kept as they are.
// False (and the image released) when image_byte_count refuses the size.
bool alloc_image(image_buffer& image, std::int64_t width, std::int64_t height,
                 std::int64_t channels);

// Frees the pixels and sets every field to zero.
void release_image(image_buffer& image);

// True when the buffer holds width x height x channels bytes, so it is safe to walk.
bool image_is_consistent(const image_buffer& image);

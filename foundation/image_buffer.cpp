/*
 * Sizes, checks and frees image buffers under one process-wide byte limit. image_byte_count is the
 * judge of a size: alloc_image asks it before allocating, and image_is_consistent asks it again
 * for an existing buffer. Lowering the limit therefore also makes larger images allocated earlier
 * count as inconsistent.
 */
#include "foundation/image_buffer.h"

#include <atomic>

namespace {
// Relaxed order is enough here, since no other data is published through this value.
std::atomic<std::int64_t> byte_limit{default_image_byte_limit};
}

std::int64_t image_byte_limit() { return byte_limit.load(std::memory_order_relaxed); }

void set_image_byte_limit(std::int64_t bytes) {
    byte_limit.store(bytes > 0 ? bytes : default_image_byte_limit, std::memory_order_relaxed);
}

std::int64_t image_byte_count(std::int64_t width, std::int64_t height, std::int64_t channels) {
    if (width <= 0 || height <= 0 || channels < 1 || channels > 4) return -1;
    if (width > max_image_side || height > max_image_side) return -1;
    const std::int64_t bytes = width * height * channels;  // each factor is small: no overflow
    return bytes > image_byte_limit() ? -1 : bytes;
}

bool alloc_image(image_buffer& image, std::int64_t width, std::int64_t height,
                 std::int64_t channels) {
    const std::int64_t bytes = image_byte_count(width, height, channels);
    if (bytes < 0) {
        release_image(image);
        return false;
    }
    // The old pixels survive on this path, so a caller must overwrite them; a buffer sized below
    // starts as zeros.
    if (image.width == width && image.height == height && image.channels == channels &&
        image_is_consistent(image))
        return true;
    // The old array goes first so that resize has nothing to copy and the two need not be held
    // together.
    image.pixels.clear();
    image.pixels.shrink_to_fit();
    image.pixels.resize(static_cast<std::size_t>(bytes));
    image.width = static_cast<std::int32_t>(width);
    image.height = static_cast<std::int32_t>(height);
    image.channels = static_cast<std::int32_t>(channels);
    image.size = bytes;
    return true;
}

void release_image(image_buffer& image) {
    image.pixels.clear();
    image.pixels.shrink_to_fit();
    image.width = 0;
    image.height = 0;
    image.channels = 0;
    image.size = 0;
}

bool image_is_consistent(const image_buffer& image) {
    const std::int64_t bytes = image_byte_count(image.width, image.height, image.channels);
    return bytes > 0 && image.size == bytes &&
           image.pixels.size() == static_cast<std::size_t>(bytes);
}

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

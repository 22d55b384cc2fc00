/*
 * Keeps an off-screen bitmap at the size it is asked for and fills it from decoded images. Sizing
 * goes through ensure_dib_size, which leaves a matching 24-bit bitmap alone and otherwise has
 * create_dib_section allocate a zeroed one. Empty bits is the shared sign of "no bitmap", so code
 * that writes pixels tests it after sizing.
 */
#include "foundation/dib_surface.h"

// The sum is 64-bit because width is. At 24 bits, width 5 gives (120 + 31) / 32 * 4 = 16 bytes: 15
// of pixels and 1 of padding.
std::int64_t dib_stride(int bit_count, std::int64_t width) {
    return (bit_count * width + 31) / 32 * 4;
}

// Releasing first defeats the early return in ensure_dib_size, so even an unchanged size gets a
// zeroed bitmap.
void make_dib_surface(dib_surface& surface, int width, int height) {
    release_dib_bitmap(surface);
    ensure_dib_size(surface, width, height);
}

void ensure_dib_size(dib_surface& surface, int width, int height) {
    if (!surface.bits.empty() && surface.header.width == width && surface.header.height == height &&
        surface.header.bit_count == 24)
        return;
    bitmap_info_header header;
    header.width = width;
    header.height = height;
    header.bit_count = 24;
    const std::int64_t image_size = dib_stride(24, width) * height;
    header.image_size = width > 0 && height > 0 && image_size <= UINT32_MAX
                            ? static_cast<std::uint32_t>(image_size)
                            : 0;
    create_dib_section(header, surface);
}

bool create_dib_section(const bitmap_info_header& header, dib_surface& surface) {
    // These refusals come before the release, so a bad header leaves the previous bitmap in place.
    if (header.width <= 0 || header.height <= 0) return false;
    const int bits = header.bit_count;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    release_dib_bitmap(surface);
    // Stored before the size test: after a refusal the header holds the refused size, with empty
    // bits.
    surface.header = header;
    const std::int64_t stride = dib_stride(bits, header.width);
    if (header.width > max_image_side || header.height > max_image_side ||
        stride * header.height > image_byte_limit()) {
        surface.stride = 0;
        return false;
    }
    surface.stride = static_cast<std::int32_t>(stride);
    surface.bits.assign(static_cast<std::size_t>(stride * header.height), 0);
    if (bits <= 8) {
        // Spreads 0..255 evenly over the entries: 4-bit index 3 gives 3 * 255 / 15 = 51.
        const int n = 1 << bits;
        surface.palette.resize(static_cast<std::size_t>(n) * 4);
        for (int i = 0; i < n; ++i) {
            const auto grey = static_cast<std::uint8_t>(i * 255 / (n - 1));
            surface.palette[static_cast<std::size_t>(i) * 4 + 0] = grey;
            surface.palette[static_cast<std::size_t>(i) * 4 + 1] = grey;
            surface.palette[static_cast<std::size_t>(i) * 4 + 2] = grey;
            surface.palette[static_cast<std::size_t>(i) * 4 + 3] = 0;
        }
    }
    return true;
}

void release_dib_bitmap(dib_surface& surface) {
    surface.bits.clear();
    surface.bits.shrink_to_fit();
    surface.palette.clear();
}

void destroy_dib_surface(dib_surface& surface) {
    release_dib_bitmap(surface);
    surface = dib_surface{};
}

void copy_image_to_dib(const image_buffer& image, dib_surface& surface) {
    if (!image_is_consistent(image)) return;
    ensure_dib_size(surface, image.width, image.height);
    if (surface.bits.empty() || surface.header.bit_count != 24) return;
    const int c = image.channels;
    // Source rows follow each other without padding, so this pointer runs straight on while out
    // restarts at each stride.
    const std::uint8_t* in = image.pixels.data();
    for (std::int32_t y = 0; y < image.height; ++y) {
        std::uint8_t* out = surface.bits.data() + static_cast<std::size_t>(y) * surface.stride;
        for (std::int32_t x = 0; x < image.width; ++x, in += c, out += 3) {
            // Grey images give equal B, G, R; a second or fourth channel (alpha) is skipped.
            out[0] = c >= 3 ? in[2] : in[0];
            out[1] = c >= 3 ? in[1] : in[0];
            out[2] = in[0];
        }
    }
}

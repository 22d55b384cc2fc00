// Writes small valid images into <dir>/{tga,bmp,png,jpeg}/ for the fuzzers to start from.
#include <filesystem>
#include <string>

#include "foundation/image_files.h"
#include "tests/foundation/image_fixtures.h"

namespace {

// Byte i holds (i * 37 + 11) mod 256: 11, 48, 85 and so on, wrapping to 14 at i = 7. As 37 is odd,
// no value repeats within 256 bytes, so swapped channels or shifted rows change the picture.
image_buffer pattern(int width, int height, int channels) {
    image_buffer image;
    alloc_image(image, width, height, channels);
    for (std::size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = static_cast<std::uint8_t>(i * 37 + 11);
    return image;
}

}  // namespace

// Returns 2 for a wrong argument count, 1 if a file could not be written and 0 when all were.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds <corpus dir>\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    // Directories that already exist are accepted, so the program can run again on the same
    // corpus.
    for (const char* f : {"tga", "bmp", "png", "jpeg"}) std::filesystem::create_directories(root / f);
    auto at = [&](const char* dir, const std::string& name) { return (root / dir / name).string(); };
    bool ok = true;
    // Each channel count from 1 to 4 is saved in all four formats, 16 files in total.
    for (int c = 1; c <= 4; ++c) {
        const image_buffer image = pattern(5, 3, c);
        const std::string n = std::to_string(c);
        // &= does not short-circuit, so one failed write is remembered while the remaining files
        // are still attempted.
        ok &= save_tga(image, at("tga", "writer" + n + ".tga"));
        ok &= save_bmp(image, at("bmp", "writer" + n + ".bmp"));
        ok &= save_png(image, at("png", "writer" + n + ".png"));
        ok &= save_jpeg(image, at("jpeg", "writer" + n + ".jpg"));
    }
    ok &= fixtures::write_file(at("tga", "rle.tga"), fixtures::rle_tga());
    ok &= fixtures::write_file(at("tga", "16bit_top.tga"),
                               fixtures::tga_header(2, 2, 1, 16, 0x20, 3) + std::string(4, '\x55'));
    ok &= fixtures::write_file(at("bmp", "32bit.bmp"), fixtures::bmp_file(32, 3, 2));
    // A negative height in a BMP header means the top row is stored first.
    ok &= fixtures::write_file(at("bmp", "top_down.bmp"), fixtures::bmp_file(24, 3, -2));
    ok &= fixtures::write_file(at("png", "palette.png"), fixtures::palette_png_with_transparency());
    ok &= fixtures::write_file(at("png", "grey16.png"), fixtures::grey16_png());
    ok &= fixtures::write_file(at("png", "grey1.png"), fixtures::grey1_png_with_transparency());
    // Three rows of 9 bytes make 3 RGB pixels each.
    ok &= fixtures::write_file(
        at("png", "interlaced.png"),
        fixtures::png_file(3, 3, 8, PNG_COLOR_TYPE_RGB,
                           {std::vector<std::uint8_t>(9, 1), std::vector<std::uint8_t>(9, 2),
                            std::vector<std::uint8_t>(9, 3)},
                           {}, {}, nullptr, true));
    ok &= fixtures::write_file(at("jpeg", "cmyk.jpg"), fixtures::cmyk_jpeg(4, 4));
    return ok ? 0 : 1;
}

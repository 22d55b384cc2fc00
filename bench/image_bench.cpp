// Cost of saving captures: PNG at the program's level 9 against faster levels, JPEG, and one
// 1280 x 720 movie frame for each AVI codec present.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/avi_writer.h"
#include "foundation/image_files.h"

namespace {

constexpr int frame_width = 1280;
constexpr int frame_height = 720;

// Smooth gradients with some grain, roughly like a rendered sky with stars.
image_buffer capture_like_image() {
    // The noise starts from a fixed number, so each call yields the same pixels and the encoders
    // are compared on equal input.
    image_buffer image;
    alloc_image(image, frame_width, frame_height, 3);
    std::uint32_t noise = 12345;
    for (int y = 0; y < frame_height; ++y)
        for (int x = 0; x < frame_width; ++x) {
            // Unsigned arithmetic wraps at 32 bits, which keeps the sequence defined; it advances
            // once per pixel, so the row-by-row order decides where the stars fall.
            noise = noise * 1664525u + 1013904223u;
            std::uint8_t* p = &image.pixels[static_cast<std::size_t>((y * frame_width + x) * 3)];
            // The top eight bits are all zero for about one value in 256, and such a pixel turns
            // white in all three channels.
            const bool star = (noise >> 24) == 0;
            // Integer division keeps the gradients inside a byte: red runs from 0 to 39 (1279 * 40
            // / 1280), green from 0 to 59, blue from 30 to 79.
            p[0] = star ? 255 : static_cast<std::uint8_t>(x * 40 / frame_width);
            p[1] = star ? 255 : static_cast<std::uint8_t>(y * 60 / frame_height);
            p[2] =
                star ? 255
                     : static_cast<std::uint8_t>(30 + (x + y) * 50 / (frame_width + frame_height));
        }
    return image;
}

// The image is built once, outside the timing. Each pass encodes into a new memory stream, so
// growing and freeing that buffer is timed along with the encoder, but no disk access is.
template <typename Write>
void write_to_memory(benchmark::State& state, Write write) {
    const image_buffer image = capture_like_image();
    std::size_t bytes = 0;
    for (auto _ : state) {
        char* buffer = nullptr;
        std::size_t length = 0;
        std::FILE* out = open_memstream(&buffer, &length);
        if (!write(image, out)) state.SkipWithError("write failed");
        // The stream settles buffer and length when it is closed, so the close must come before
        // the length is read and the buffer freed.
        std::fclose(out);
        bytes = length;
        std::free(buffer);
    }
    state.counters["file_kB"] = static_cast<double>(bytes) / 1024.0;
}

void png_level(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    write_to_memory(
        state, [level](const image_buffer& im, std::FILE* f) { return write_png(im, f, level); });
}
BENCHMARK(png_level)->Arg(9)->Arg(6)->Arg(3)->Arg(1)->Unit(benchmark::kMillisecond);

void jpeg_default_quality(benchmark::State& state) {
    write_to_memory(state, write_jpeg);
}
BENCHMARK(jpeg_default_quality)->Unit(benchmark::kMillisecond);

void tga_frame(benchmark::State& state) {
    write_to_memory(state, write_tga);
}
BENCHMARK(tga_frame)->Unit(benchmark::kMillisecond);

void avi_frame(benchmark::State& state) {
    const auto codec = static_cast<avi_codec>(state.range(0));
    bool present = false;
    for (avi_codec c : available_avi_codecs()) present |= c == codec;
    state.SetLabel(avi_codec_name(codec));
    if (!present) {
        state.SkipWithError("encoder not present");
        // Once the benchmark is skipped, this loop ends without running a pass.
        for (auto _ : state) {
        }
        return;
    }
    const std::string path = (std::filesystem::temp_directory_path() /
                              (std::string("celvan_bench_") + avi_codec_name(codec) + ".avi"))
                                 .string();
    avi_writer writer;
    writer.file_name = path;
    writer.preferred_codec = codec;
    dib_surface surface;
    copy_image_to_dib(capture_like_image(), surface);
    // The steps build on one another and stop at the first that fails, whose message is then taken
    // from the writer.
    if (!open_avi(writer) || !create_avi_stream(frame_width, frame_height, writer) ||
        !choose_avi_compressor(writer) || !set_avi_format(surface.header, writer)) {
        state.SkipWithError(writer.last_error.c_str());
        for (auto _ : state) {
        }
        return;
    }
    std::int64_t frame = 0;
    for (auto _ : state) {
        if (!write_avi_frame(surface, frame++, writer)) state.SkipWithError("frame refused");
    }
    // Closing comes before the size is read, so the figure covers the finished file, container
    // data included, averaged over the frames written.
    close_avi(writer);
    std::error_code ignored;
    state.counters["file_kB_per_frame"] =
        static_cast<double>(std::filesystem::file_size(path, ignored)) / 1024.0 /
        static_cast<double>(frame > 0 ? frame : 1);
    std::filesystem::remove(path, ignored);
}
BENCHMARK(avi_frame)
    ->Arg(static_cast<int>(avi_codec::mjpeg))
    ->Arg(static_cast<int>(avi_codec::raw_bgr))
    ->Arg(static_cast<int>(avi_codec::ffv1))
    ->Arg(static_cast<int>(avi_codec::h264))
    ->Unit(benchmark::kMillisecond);

}  // namespace

// Writes the seed corpus of the receive-path fuzzer: a few streams of well-formed frames.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/node_codec.h"

namespace {

// Frames each payload and joins the frames in list order, so that one file holds one continuous
// stream, as the fuzzer's read callback hands it out.
void write(const std::filesystem::path& dir, const std::string& name,
           const std::vector<node_payload>& payloads) {
    std::vector<std::uint8_t> stream;
    for (const node_payload& p : payloads) {
        const auto f = frame_node_payload(p);
        stream.insert(stream.end(), f.begin(), f.end());
    }
    if (std::FILE* out = std::fopen((dir / name).c_str(), "wb")) {
        std::fwrite(stream.data(), 1, stream.size(), out);
        std::fclose(out);
    }
}

}  // namespace

// Takes the corpus directory as its first argument, creates it if needed, and returns 2 when the
// argument is absent.
int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::filesystem::path dir(argv[1]);
    std::filesystem::create_directories(dir);
    // Raw contents for the three blobs below. Their sizes of 2, 32 and 12 bytes are those the
    // fuzzer's blob check demands, and the orientation has length 1, so it passes as a quaternion.
    const std::uint8_t trajectory[2] = {4, 1};
    const double orientation[4] = {1, 0, 0, 0};
    const float orbit[3] = {10, 20, 3};
    write(dir, "settings",
          {encode_command(3), encode_byte_setting(16, 1), encode_byte_setting(44, -1),
           encode_body_display_flags(2, 5), encode_int_setting(2, 7), encode_float_setting(5, 0.5f),
           encode_double_setting(1, 2451545.0)});
    write(dir, "geometry",
          {encode_target_point(1, 2, 3), encode_camera_record(quatd{}),
           encode_surface_view_angles(180, 30), encode_movie_position(123456789),
           encode_blob(blob_orbit_camera, reinterpret_cast<const std::uint8_t*>(orbit), 12),
           encode_blob(blob_trajectory_switch, trajectory, 2),
           encode_blob(blob_start_orientation, reinterpret_cast<const std::uint8_t*>(orientation),
                       32)});
    // The audio entry has an empty caption, which puts a zero-length string into the corpus.
    write(dir, "media",
          {encode_media_list_entry(0, "Title", "Caption"), encode_media_list_entry(3, "Audio", ""),
           encode_media_path(node_type_player_path, 1, "movie.mp4"),
           encode_media_path(node_type_image_path, 2, "image.png")});
    // The quit command stands in the middle on purpose: the frame after it gives the fuzzer a
    // stream that continues past the quit.
    write(dir, "quit", {encode_command(4), encode_command(node_command_quit), encode_command(3)});
    return 0;
}

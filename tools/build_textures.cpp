// Builds the textures and the splash picture from the pictures of installed packages.
// Usage: build_textures [--textures DIR] [--data DIR] [--stellarium DIR] [--marble DIR]
//                       [--xplanet DIR] [--three-globe DIR] [--divisor N] [--quiet]
//                       [--check-only]
// Afterwards every texture file present is loaded through the program's texture manager in an
// off-screen GL context; files that give no texture id are listed and the exit status is 1.
// Files that could not be made (their sources are missing) are listed and do not fail.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "foundation/gl_texture.h"
#include "platform/gl_offscreen.h"
#include "tools/lib/texture_recipes.h"

namespace {

// 0 when every texture loaded, 1 when some did not, 0 with a note when there is no GL.
int check_textures(const std::string& directory) {
    gl_offscreen_context context;
    std::string error;
    if (!open_gl_offscreen(context, 16, 16, error)) {
        std::printf("load check skipped: no GL (%s)\n", error.c_str());
        return 0;
    }
    texture_manager textures;
    textures.set_directory(directory);
    int failed = 0, absent = 0;
    for (const std::string& name : texture_file_names()) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(std::filesystem::path(directory) / name, ec)) {
            std::printf("not built: %s\n", name.c_str());
            ++absent;
            continue;
        }
        if (textures.load_texture(name, 1) != 0) continue;
        std::printf("not loaded: %s\n", name.c_str());
        ++failed;
    }
    textures.delete_all();
    close_gl_offscreen(context);
    std::printf("%d of %zu textures loaded\n", int(texture_file_names().size()) - failed - absent,
                texture_file_names().size());
    return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    texture_sources sources;
    build_options options;
    bool quiet = false;
    bool check_only = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "build_textures: %s needs a value\n", arg.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--textures") options.texture_dir = value();
        else if (arg == "--data") options.data_dir = value();
        else if (arg == "--stellarium") sources.stellarium = value();
        else if (arg == "--marble") sources.marble = value();
        else if (arg == "--xplanet") sources.xplanet = value();
        else if (arg == "--three-globe") sources.three_globe = value();
        else if (arg == "--divisor") options.size_divisor = std::atoi(value().c_str());
        else if (arg == "--quiet") quiet = true;
        else if (arg == "--check-only") check_only = true;
        else {
            std::fprintf(stderr, "build_textures: unknown argument %s\n", arg.c_str());
            return 2;
        }
    }
    if (check_only) return check_textures(options.texture_dir);
    int written = 0, skipped = 0;
    for (const texture_result& r : build_textures(sources, options)) {
        if (r.written) {
            ++written;
            if (!quiet) std::printf("%-20s from %s\n", r.name.c_str(), r.source.c_str());
        } else {
            ++skipped;
            if (!quiet)
                std::printf("%-20s skipped (%s)\n", r.name.c_str(),
                            r.source.empty() ? "no source found" : "could not be written");
        }
    }
    std::printf("%d written, %d skipped\n", written, skipped);
    return check_textures(options.texture_dir);
}

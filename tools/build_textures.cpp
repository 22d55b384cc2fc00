// Builds the textures and the splash picture from the pictures of installed packages.
// Usage: build_textures [--textures DIR] [--data DIR] [--stellarium DIR] [--marble DIR]
//                       [--xplanet DIR] [--three-globe DIR] [--divisor N] [--quiet]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/lib/texture_recipes.h"

int main(int argc, char** argv) {
    texture_sources sources;
    build_options options;
    bool quiet = false;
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
        else {
            std::fprintf(stderr, "build_textures: unknown argument %s\n", arg.c_str());
            return 2;
        }
    }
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
    return 0;
}

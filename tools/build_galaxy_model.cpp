// Writes "ourgalaxy_model.dat", the maps and model stars of our galaxy, from the structural
// model of tools/lib/galaxy_model_source.h.
// Usage: build_galaxy_model OUTPUT
#include <cstdio>
#include <string>

#include "tools/lib/galaxy_model_source.h"

// Builds the whole model in memory from the default counts, encodes it and writes the bytes to the
// one path given, deleting that output when the write falls short. The exit code is 2 for a wrong
// argument count and 1 for a file failure.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: build_galaxy_model OUTPUT\n");
        return 2;
    }
    const std::string path = argv[1];
    const galaxy_model_source source = make_galaxy_model_source(galaxy_model_counts{});
    const std::vector<unsigned char> bytes = encode_galaxy_model(source);
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        std::fprintf(stderr, "build_galaxy_model: cannot write %s\n", path.c_str());
        return 1;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // fclose flushes what is still buffered, so a full disk may show only here. It is tested first
    // so that the file is closed even after a short fwrite.
    if (std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "build_galaxy_model: writing %s failed\n", path.c_str());
        std::remove(path.c_str());
        return 1;
    }
    std::printf("wrote %s: %zu, %zu, %zu and %zu model stars\n", path.c_str(),
                source.points[0].size(), source.points[1].size(), source.points[2].size(),
                source.points[3].size());
    return 0;
}

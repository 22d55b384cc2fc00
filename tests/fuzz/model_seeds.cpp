// Writes the seed corpus of the 3DS fuzzer: the project's own three craft models.
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/lib/model_3ds_writer.h"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::filesystem::path dir(argv[1]);
    std::filesystem::create_directories(dir);
    bool ok = write_3ds_file((dir / "Pioneer.3ds").string(), pioneer_model());
    ok = write_3ds_file((dir / "Voyager.3ds").string(), voyager_model()) && ok;
    ok = write_3ds_file((dir / "Cassini.3ds").string(), cassini_model()) && ok;
    return ok ? 0 : 1;
}

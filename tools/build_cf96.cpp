// Builds the planetary series file "cf96.dat" from VSOP87 version B text files and checks it.
//   build_cf96 <output> [vsop87 directory]   (default directory: /usr/share/kstars)
#include <cstdio>
#include <string>

#include "solar_system/planetary_series_fit.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: build_cf96 <output> [vsop87 directory]\n");
        return 2;
    }
    const std::string directory = argc == 3 ? argv[2] : "/usr/share/kstars";
    std::string log;
    const bool built = build_cf96(argv[1], directory, cf96_build_options{}, log);
    std::fputs(log.c_str(), built ? stdout : stderr);
    if (!built) {
        std::fprintf(stderr, "build_cf96: %s not built\n", argv[1]);
        return 1;
    }
    std::printf("wrote %s\n", argv[1]);
    return 0;
}

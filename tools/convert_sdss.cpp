// Turns an SDSS SkyServer CSV export (columns ra, dec, z) into "SDSS_GAL.dat" or
// "SDSS_QSO.dat". Usage: convert_sdss export.csv output.dat
#include <cstdio>
#include <string>

#include "foundation/record_bytes.h"
#include "tools/lib/deep_sky_sources.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: convert_sdss export.csv SDSS_GAL.dat|SDSS_QSO.dat\n");
        return 2;
    }
    file_ptr in(std::fopen(argv[1], "r"));
    if (!in) {
        std::fprintf(stderr, "convert_sdss: cannot open %s\n", argv[1]);
        return 1;
    }
    int taken = 0, skipped = 0;
    std::string error;
    const std::vector<unsigned char> bytes = convert_sdss_csv(in.get(), taken, skipped, error);
    if (!error.empty()) {
        std::fprintf(stderr, "convert_sdss: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    // Opened only once the conversion has succeeded, so that a bad export does not truncate an
    // existing output file.
    file_ptr out(std::fopen(argv[2], "wb"));
    // The last bytes may leave the buffer only in fclose, so its result is checked too. release
    // gives up ownership first, or the handle would be closed twice; after a short write the ||
    // stops earlier and out still owns it.
    if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out.get()) != bytes.size() ||
        std::fclose(out.release()) != 0) {
        std::fprintf(stderr, "convert_sdss: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("%s: %d objects (%d lines skipped)\n", argv[2], taken, skipped);
    return 0;
}

// Builds "emmap.dat": the light of multiple Rayleigh scattering in the Earth's air, by
// successive orders of scattering with the program's own density profile and coefficients.
// Usage: build_emmap <output file>
#include <chrono>
#include <cstdio>
#include <fstream>

#include "solar_system/atmosphere.h"
#include "tools/lib/multiple_scattering.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: build_emmap <output file>\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    scattering_setup setup;
    const std::array<double, 3>& sigma = rayleigh_cross_section();
    setup.cross_section = {sigma[0], sigma[1], sigma[2]};
    const scattering_table table = solve_multiple_scattering(setup);
    const std::vector<std::uint8_t> bytes = encode_scattering_table(table);
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "build_emmap: cannot write %s\n", argv[1]);
        return 1;
    }
    // The balance at the overhead Sun: what leaves the top and reaches the ground against what
    // came in.
    const flux_balance& f = table.fluxes[0];
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr,
                 "build_emmap: %s: %d x %d, %d orders, %.1f s; Sun overhead, blue: %.4f reflected, "
                 "%.4f direct, %.4f diffuse of 1\n",
                 argv[1], table.n, table.m, table.orders, seconds, f.reflected[2], f.direct[2],
                 f.diffuse[2]);
    return 0;
}

// Builds "globular_cluster.dat", "GC_model.dat", "NBG.dat" and "nearby_galaxies_name.dat" from
// Stellarium's deep-sky catalogue and its names, and prints the clusters beside the Harris
// catalogue's values (2010 edition) for six of them.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "foundation/record_bytes.h"
#include "tools/lib/cluster_model_source.h"
#include "tools/lib/deep_sky_sources.h"
#include "tools/lib/stellarium_dso.h"

namespace {

constexpr const char* default_catalogue = "/usr/share/stellarium/nebulae/default/catalog.dat";
constexpr const char* default_names = "/usr/share/stellarium/nebulae/default/names.dat";

// Harris (1996, 2010 edition): distance (kpc) and integrated B-V.
struct harris_row {
    unsigned ngc;
    const char* name;
    double distance_kpc, b_v;
};
constexpr harris_row harris[] = {{104, "47 Tuc", 4.5, 0.88}, {5139, "omega Cen", 5.2, 0.78},
                                 {6205, "M13", 7.1, 0.68},   {6121, "M4", 2.2, 1.03},
                                 {6656, "M22", 3.2, 0.98},   {5904, "M5", 7.5, 0.72}};
// M13's King model (Harris): core radius 0.62 arcmin, concentration log(r_t / r_c) = 1.53,
// foreground E(B-V) 0.02.
constexpr double m13_core_arcmin = 0.62, m13_concentration = 1.53, m13_reddening = 0.02;
constexpr int m13_model_stars = 30000;

// Succeeds only if all n bytes are accepted and fclose, which flushes the buffer, reports no
// error. The stream is released from its owner first so that it is not closed twice.
bool write_bytes(const std::string& path, const void* data, std::size_t n) {
    file_ptr f(std::fopen(path.c_str(), "wb"));
    if (!f || std::fwrite(data, 1, n, f.get()) != n) return false;
    return std::fclose(f.release()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string catalogue = default_catalogue, names_path = default_names, out;
    // In parsecs, so the default is 60 Mpc; the last message divides by 1e6 to print it.
    double max_distance = 60e6;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--catalogue" && i + 1 < argc)
            catalogue = argv[++i];
        else if (a == "--names" && i + 1 < argc)
            names_path = argv[++i];
        else if (a == "--max-distance" && i + 1 < argc)
            max_distance = std::atof(argv[++i]);
        else
            out = a;
    }
    if (out.empty()) {
        std::fprintf(stderr,
                     "usage: build_deep_sky [--catalogue catalog.dat] [--names names.dat] "
                     "[--max-distance pc] output-dir\n");
        return 2;
    }
    // File names are appended directly to this string, so it must end in a slash.
    if (out.back() != '/') out += '/';
    std::vector<stellarium_dso> objects;
    std::string error;
    if (!read_stellarium_dso(catalogue, objects, error)) {
        std::fprintf(stderr, "build_deep_sky: %s\n", error.c_str());
        return 1;
    }
    const auto names = read_stellarium_dso_names(names_path);

    int clusters = 0;
    const std::vector<unsigned char> gc = make_globular_cluster_file(objects, clusters);
    if (!write_bytes(out + "globular_cluster.dat", gc.data(), gc.size())) {
        std::fprintf(stderr, "build_deep_sky: cannot write globular_cluster.dat\n");
        return 1;
    }
    std::printf("globular_cluster.dat: %d clusters\n", clusters);
    std::printf("  cluster      distance (kpc) here / Harris    B-V (Harris value written)\n");
    // Points into objects, so that vector must not be resized while this is in use.
    const stellarium_dso* m13 = nullptr;
    for (const harris_row& h : harris)
        for (const stellarium_dso& d : objects)
            if (d.type == 7 && d.ngc == h.ngc) {
                // A magnitude of 90 or more counts as missing; without this check the difference
                // of two such values would be printed as a colour.
                const bool has_b = d.b_mag < 90 && d.v_mag < 90;
                const double own = has_b ? d.b_mag - d.v_mag : 0;
                std::printf("  NGC %-5u %-9s %5.1f / %4.1f      catalogue %5.2f%s, written %.2f\n",
                            h.ngc, h.name, d.distance, h.distance_kpc, own, has_b ? "" : " (none)",
                            cluster_b_v(d));
                // M13 is picked up while the table is printed, so its row in harris is needed for
                // the model below, not only for the comparison.
                if (h.ngc == 6205) m13 = &d;
            }

    // Both must be positive, because the size becomes a divisor and the distance goes into a
    // logarithm. The major axis is in degrees: 0.3 gives a radius of 0.5 * 0.3 * 60 = 9
    // arcminutes, and the core radius is then 0.62 / 9 = 0.069 of it.
    if (m13 && m13->major_axis > 0 && m13->distance > 0) {
        // Positions in units of the cluster's size (its catalogue radius).
        const double size_arcmin = 0.5 * m13->major_axis * 60;
        // The distance modulus plus visual extinction, taken as 3.1 times the reddening. The
        // catalogue distance is in kpc, hence the factor 1000: 7.1 kpc gives 14.256 + 0.062 =
        // 14.318 magnitudes.
        const double modulus = 5 * std::log10(m13->distance * 1000) - 5 + 3.1 * m13_reddening;
        const std::vector<model_star> stars =
            make_cluster_model(m13_model_stars, m13_core_arcmin / size_arcmin, m13_concentration,
                               modulus, 13);
        const std::vector<unsigned char> bytes = encode_cluster_model(stars);
        if (!write_bytes(out + "GC_model.dat", bytes.data(), bytes.size())) {
            std::fprintf(stderr, "build_deep_sky: cannot write GC_model.dat\n");
            return 1;
        }
        std::printf("GC_model.dat: %zu model stars of M13 (King model, r_c %.2f', c %.2f)\n",
                    stars.size(), m13_core_arcmin, m13_concentration);
    } else {
        // The run goes on without the model: the galaxy files are still made, and a GC_model.dat
        // already in the directory stays as it was.
        std::fprintf(stderr, "build_deep_sky: no M13 with a size and distance; no GC_model.dat\n");
    }

    int galaxies = 0;
    std::string lines;
    // One call fills the records, the name lines and the count, so the two files written below
    // belong together and should be replaced as a pair.
    const std::vector<unsigned char> nbg =
        make_nearby_galaxy_file(objects, names, max_distance, lines, galaxies);
    // The names are written only if NBG.dat succeeded. A failure here leaves the cluster files
    // from the earlier steps in place.
    if (!write_bytes(out + "NBG.dat", nbg.data(), nbg.size()) ||
        !write_bytes(out + "nearby_galaxies_name.dat", lines.data(), lines.size())) {
        std::fprintf(stderr, "build_deep_sky: cannot write NBG.dat\n");
        return 1;
    }
    std::printf("NBG.dat: %d galaxies within %.0f Mpc\n", galaxies, max_distance / 1e6);
    return 0;
}

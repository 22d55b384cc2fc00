// Builds "mp.dat", "TNO.dat" and "small_objects_name.dat" from the JPL Small-Body Database export
// that KStars ships, with Japanese names from Stellarium's sky-culture translations.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#ifdef CELVAN_WITH_QT
#include "platform/gui/translation_file.h"
#endif

#include "foundation/text_encoding.h"
#include "solar_system/minor_planet_format.h"
#include "tools/lib/minor_planet_sources.h"

namespace {

// Reads a JSON export of small bodies and writes asteroids, trans-Neptunian objects and names as
// three files in one directory. main parses the options, then the export, wraps the optional
// translation in a lookup function and hands both to build_minor_planet_files, whose result feeds
// the three writers and the printed summary. An unreadable export or a failed write ends the run
// with 1, while a missing translation costs only the Japanese names.
constexpr const char* default_asteroids = "/usr/share/kstars/asteroids.dat";
constexpr const char* default_translations =
    "/usr/share/stellarium/translations/stellarium-skycultures/ja.qm";

int usage() {
    std::fprintf(
        stderr,
        "usage: build_minor_planets [--asteroids FILE] [--japanese FILE] OUTPUT_DIRECTORY\n"
        "  --asteroids  small-body export in JSON (default %s)\n"
        "  --japanese   Qt translation with Japanese minor-planet names (default %s;\n"
        "               without it every name is English only)\n",
        default_asteroids, default_translations);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string asteroids_path = default_asteroids;
    std::string translations_path = default_translations;
    std::string output;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // An option needs a value after it: a trailing --japanese fails this test, then the next
        // one for its dash, and ends in usage(). The conditional below yields a reference to the
        // string to overwrite, and ++i steps over the value.
        if ((arg == "--asteroids" || arg == "--japanese") && i + 1 < argc) {
            (arg == "--asteroids" ? asteroids_path : translations_path) = argv[++i];
        } else if (!arg.starts_with("-") && output.empty()) {
            output = arg;
        } else {
            return usage();
        }
    }
    if (output.empty()) return usage();

    std::string json;
    if (!read_file_bytes(asteroids_path, json)) {
        std::fprintf(stderr, "build_minor_planets: cannot open %s\n", asteroids_path.c_str());
        return 1;
    }
    std::vector<sbdb_body> bodies;
    std::string error;
    if (!parse_sbdb_export(json, bodies, error)) {
        std::fprintf(stderr, "build_minor_planets: %s: %s\n", asteroids_path.c_str(),
                     error.c_str());
        return 1;
    }

    // Keeps its default value when no translation loads, and goes to build_minor_planet_files in
    // that state.
    japanese_name_lookup japanese;
#ifdef CELVAN_WITH_QT
    // The lookup below captures this object by reference, so it has to live until
    // build_minor_planet_files has returned. Moving it into a narrower scope would leave the
    // lookup dangling.
    translation_file translations;
    if (translations.load(translations_path)) {
        japanese = [&translations](const std::string& english) {
            // Stellarium marks these messages with the disambiguation "minor planet".
            return translations.translate("", english, "minor planet");
        };
    } else {
        std::fprintf(stderr, "build_minor_planets: no Japanese names (cannot load %s)\n",
                     translations_path.c_str());
    }
#else
    std::fprintf(stderr, "build_minor_planets: built without Qt: no Japanese names\n");
#endif
    const minor_planet_build build = build_minor_planet_files(bodies, japanese);

    const std::string mp_path = output + "/mp.dat";
    const std::string tno_path = output + "/TNO.dat";
    const std::string names_path = output + "/small_objects_name.dat";
    // The chain stops at the first failure: when TNO.dat fails, the names file is not attempted
    // and the new mp.dat stays in place.
    if (!write_minor_planet_file(mp_path, build.asteroids) ||
        !write_minor_planet_file(tno_path, build.tnos) ||
        !write_small_object_names_file(names_path, build.names)) {
        std::fprintf(stderr, "build_minor_planets: cannot write into %s\n", output.c_str());
        return 1;
    }
    int with_japanese = 0;
    for (const small_object_name& n : build.names) with_japanese += n.japanese.empty() ? 0 : 1;
    std::printf("mp.dat: %zu asteroids\n", build.asteroids.size());
    std::printf("TNO.dat: %zu trans-Neptunian objects\n", build.tnos.size());
    std::printf("small_objects_name.dat: %zu names (%d with a Japanese name)\n", build.names.size(),
                with_japanese);
    std::printf("left out: Pluto, %d unnumbered asteroids, %d objects without bound elements\n",
                build.unnumbered_asteroids_dropped, build.without_elements);
    return 0;
}

// Builds the star and constellation catalogues from public data installed on this machine:
//   build_star_data stars|constellations|all --stellarium DIR --d3 DIR --out DIR
// DIR of --stellarium is stellarium-data's data directory (/usr/share/stellarium), that of --d3
// an unpacked d3-celestial package. Writes "hip.dat", "star_names_HIP.dat" and
// "exoplanets_list.dat" (stars) and "constellation_HIP.dat" (constellations) into --out.
#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <string>
#include <map>
#include <vector>

#include "deep_sky/constellation_format.h"
#include "tools/lib/constellation_sources.h"
#include "deep_sky/star_catalogue_format.h"
#include "tools/lib/star_sources.h"
#include "foundation/text_encoding.h"
#if CELVAN_WITH_QT
#include "platform/gui/translation_file.h"
#endif

namespace fs = std::filesystem;

namespace {

// Collects star and constellation data from two source directories, merges them and writes the
// catalogues the program reads. main fills the options and runs build_stars,
// build_constellation_file or both; each loads its sources into memory, passes them to a builder
// and sends the encoded result through write_output. The two steps share nothing but the options,
// so either can run alone. Required sources stop their step when unreadable, optional ones only
// leave the result poorer.
struct options {
    std::string command;
    fs::path stellarium;
    fs::path d3;
    fs::path out;
};

int usage() {
    std::fprintf(stderr,
                 "usage: build_star_data stars|constellations|all --stellarium DIR --d3 DIR "
                 "--out DIR\n");
    return 2;
}

// Reports a failed read itself, so callers need only return. Optional files whose absence should
// pass silently are read with read_file_bytes instead.
bool read_source(const fs::path& path, std::string& bytes) {
    if (read_file_bytes(path.string(), bytes)) return true;
    std::fprintf(stderr, "build_star_data: cannot read %s\n", path.c_str());
    return false;
}

// Written beside the target and renamed over it, so a failed run never leaves half a catalogue.
bool write_output(const fs::path& path, const std::string& bytes) {
    // The suffix goes after the whole name, hip.dat becoming hip.dat.part, which keeps both in one
    // directory. A rename across file systems would fail.
    const fs::path temporary = path.string() + ".part";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "build_star_data: cannot write %s\n", temporary.c_str());
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closes the file even after a short write. Buffered data may reach the disk only now, so a
    // failure here counts as a failed write.
    const bool closed = std::fclose(file) == 0;
    std::error_code error;
    // The target is touched only once the new file is complete; until then an older catalogue
    // stays in place.
    if (written && closed) fs::rename(temporary, path, error);
    if (!written || !closed || error) {
        // Reuses error for the removal, whose outcome is ignored because the failure is already
        // decided.
        fs::remove(temporary, error);
        std::fprintf(stderr, "build_star_data: failed writing %s\n", path.c_str());
        return false;
    }
    return true;
}

// The package root or its data directory may be given.
fs::path d3_file(const fs::path& d3, const char* name) {
    // When neither place has the file, the path in the root is returned, and that is the one the
    // read error names.
    const fs::path in_data = d3 / "data" / name;
    return fs::exists(in_data) ? in_data : d3 / name;
}

// Fills one sources struct piece by piece and builds the catalogue from it at the end. The d3
// stars, their names and at least one parallax are required; error values, multiple stars,
// Stellarium names and translations may be missing.
bool build_stars(const options& o) {
    star_catalogue_sources sources;
    std::string bytes;
    std::string error;

    if (!read_source(d3_file(o.d3, "stars.14.json"), bytes)) return false;
    if (!read_d3_stars(bytes, sources.stars, &error)) {
        std::fprintf(stderr, "build_star_data: stars.14.json: %s\n", error.c_str());
        return false;
    }
    if (!read_source(d3_file(o.d3, "starnames.json"), bytes)) return false;
    if (!read_d3_star_names(bytes, sources.d3_names, &error)) {
        std::fprintf(stderr, "build_star_data: starnames.json: %s\n", error.c_str());
        return false;
    }

    const fs::path stars_dir = o.stellarium / "stars" / "default";
    // With an error code the iterator does not throw on a missing directory but yields no entries,
    // so that case ends in the "no parallaxes" message below.
    std::error_code list_error;
    std::vector<fs::path> zone_files;
    for (const auto& entry : fs::directory_iterator(stars_dir, list_error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("stars_", 0) == 0 && entry.path().extension() == ".cat")
            zone_files.push_back(entry.path());
    }
    // Directory order is unspecified; sorting makes each run read the zones in the same sequence.
    std::sort(zone_files.begin(), zone_files.end());
    for (const fs::path& zone_file : zone_files) {
        if (!read_source(zone_file, bytes)) return false;
        // Zone files of stars without HIP numbers are of another kind and are passed over.
        read_stellarium_hip_zones(bytes, sources.parallax_mas, &error);
    }
    // Catches a missing directory, one without matching files and one whose files gave no HIP
    // parallaxes.
    if (sources.parallax_mas.empty()) {
        std::fprintf(stderr, "build_star_data: no parallaxes in %s\n", stars_dir.c_str());
        return false;
    }
    // If this file or the next is missing, read_source prints a message, but the build goes on
    // without its values.
    if (read_source(stars_dir / "hip_plx_err.dat", bytes))
        read_hip_value_table(bytes, sources.parallax_error_mas);
    if (read_source(stars_dir / "wds_hip_part.dat", bytes))
        read_hip_number_set(bytes, sources.multiple_stars);
    if (read_file_bytes((o.stellarium / "skycultures" / "western" / "star_names.fab").string(),
                        bytes))
        read_stellarium_star_names(bytes, sources.stellarium_names);

#if CELVAN_WITH_QT
    // Japanese names of stars that d3-celestial names only in English.
    translation_file japanese;
    const fs::path catalogue = o.stellarium / "translations" / "stellarium-skycultures" / "ja.qm";
    if (japanese.load(catalogue.string())) {
        // Adds a translation only for a star that has none yet. A text equal to the English name
        // counts as untranslated and is not stored, so it cannot pass for Japanese.
        auto translate = [&](std::int32_t hip, const std::string& english) {
            if (english.empty() || sources.translated_japanese.count(hip)) return;
            const std::string text = japanese.translate("", english);
            if (!text.empty() && text != english) sources.translated_japanese.emplace(hip, text);
        };
        // The d3 names go first, and since the first translation wins, a Stellarium name is used
        // only for stars still without one.
        for (const auto& [hip, names] : sources.d3_names) translate(hip, names.name);
        for (const auto& [hip, name] : sources.stellarium_names) translate(hip, name);
    }
#endif

    const built_star_catalogue built = build_star_catalogue(sources);

    // Each file is replaced on its own and the chain stops at the first failure: if the names
    // fail, the new hip.dat stays and the exoplanet list is not written.
    if (!write_output(o.out / "hip.dat", encode_hip_file(built.records)) ||
        !write_output(o.out / "star_names_HIP.dat", format_star_names_file(built.names)) ||
        !write_output(o.out / "exoplanets_list.dat", format_exoplanets_file(built.exoplanet_lines)))
        return false;
    std::printf(
        "hip.dat: %zu stars (%zu without parallax left out, %zu with the default B-V %.2f)\n",
        built.records.size(), built.without_parallax, built.without_b_minus_v,
        static_cast<double>(default_b_minus_v));
    std::printf(
        "star_names_HIP.dat: %zu names (%zu Japanese from stellarium's translations, %zu "
        "with the English name for the Japanese)\n",
        built.names.size(), built.japanese_from_translation, built.japanese_from_english);
    std::printf("exoplanets_list.dat: %zu planet hosts\n", built.exoplanet_lines.size());
    return true;
}

// Joins names, boundaries and stick figures from three required files. The English names are
// optional, and without them the builder gets an empty map.
bool build_constellation_file(const options& o) {
    std::string bytes;
    std::string error;
    std::vector<d3_constellation> constellations;
    std::vector<d3_boundary> boundaries;
    if (!read_source(d3_file(o.d3, "constellations.json"), bytes)) return false;
    if (!read_d3_constellations(bytes, constellations, &error)) {
        std::fprintf(stderr, "build_star_data: constellations.json: %s\n", error.c_str());
        return false;
    }
    if (!read_source(d3_file(o.d3, "constellations.bounds.json"), bytes)) return false;
    if (!read_d3_boundaries(bytes, boundaries, &error)) {
        std::fprintf(stderr, "build_star_data: constellations.bounds.json: %s\n", error.c_str());
        return false;
    }
    const fs::path western = o.stellarium / "skycultures" / "western";
    if (!read_source(western / "constellationship.fab", bytes)) return false;
    // Counts figure lines that could not be parsed. They appear in the summary and do not fail the
    // build.
    std::size_t malformed = 0;
    const auto figures = read_constellationship(bytes, &malformed);
    std::map<std::string, std::string> english;
    if (read_file_bytes((western / "constellation_names.eng.fab").string(), bytes))
        english = read_constellation_names_fab(bytes);

    const built_constellations built =
        build_constellations(constellations, boundaries, figures, english);
    // What the builder could not match is listed on stderr and left out; the remaining records are
    // still written.
    for (const std::string& problem : built.unmatched)
        std::fprintf(stderr, "build_star_data: left out %s\n", problem.c_str());
    std::size_t lines = 0;
    for (const constellation_file_record& record : built.records)
        lines += record.stick_lines.size();
    if (!write_output(o.out / "constellation_HIP.dat", encode_constellation_file(built.records)))
        return false;
    std::printf(
        "constellation_HIP.dat: %zu records, %zu stick lines (%zu malformed figure lines)\n",
        built.records.size(), lines, malformed);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    options o;
    o.command = argv[1];
    // Reads the arguments after the command in pairs of key and value. A repeated key keeps its
    // last value.
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        if (key == "--stellarium")
            o.stellarium = argv[i + 1];
        else if (key == "--d3")
            o.d3 = argv[i + 1];
        else if (key == "--out")
            o.out = argv[i + 1];
        else
            return usage();
    }
    // Program name, command and whole pairs make argc even: all three options give 8. An odd count
    // means that the last key has no value, which the loop above skips without a word.
    if ((argc % 2) != 0 || o.stellarium.empty() || o.d3.empty() || o.out.empty()) return usage();
    const bool stars = o.command == "stars" || o.command == "all";
    const bool constellations = o.command == "constellations" || o.command == "all";
    if (!stars && !constellations) return usage();
    std::error_code error;
    // The error is not tested here: if the directory cannot be made, write_output fails and
    // reports it.
    fs::create_directories(o.out, error);
    bool ok = true;
    // The call stands left of && so that the constellations are still built after the stars have
    // failed. With the operands swapped, the first failure would skip the second step.
    if (stars) ok = build_stars(o) && ok;
    if (constellations) ok = build_constellation_file(o) && ok;
    return ok ? 0 : 1;
}

#pragma once
// What the texture builder makes: every texture and picture the program loads by file name,
// each from the first source that is present (installed packages, then models and data).
#include <string>
#include <vector>

// Where the source packages put their pictures; an empty or missing directory is skipped.
struct texture_sources {
    std::string stellarium = "/usr/share/stellarium";  // stellarium-data
    std::string marble = "/usr/share/marble";          // marble-qt-data
    std::string xplanet = "/usr/share/xplanet";        // xplanet-images
    std::string three_globe;                           // unpacked npm three-globe ("package")
};

struct build_options {
    std::string texture_dir = "textures";
    std::string data_dir = "data";
    // Every output side is divided by this (tests build small sets quickly).
    int size_divisor = 1;
};

struct texture_result {
    std::string name;    // the file made, or that could not be made
    std::string source;  // where it came from
    bool written = false;
};

// The file names the program loads from the texture directory.
const std::vector<std::string>& texture_file_names();
// The splash picture, written into the data directory.
inline constexpr const char* splash_file_name = "celvan_splash.png";

// Makes every file it can; a picture whose sources are all missing is reported unwritten.
std::vector<texture_result> build_textures(const texture_sources& sources,
                                           const build_options& options);

#pragma once
// Data-file paths for the configuration's readers. foundation/data_files.h owns them; while that
// header is not in the tree, this one carries a small private version of the same interface.
#if __has_include("foundation/data_files.h")
#include "foundation/data_files.h"
#else
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/ini_file.h"

struct directory_spec {
    std::string directory;  // empty (the current directory) or ending in '/'
};

inline void set_directory_spec(directory_spec& spec, const std::string& text) {
    std::string directory = text;
    for (auto& c : directory)
        if (c == '\\') c = '/';
    if (!directory.empty() && directory.back() != '/') directory += '/';
    spec.directory = directory;
}

inline std::string data_file_path(const directory_spec& spec, const std::string& name) {
    std::string base = name;
    const auto slash = base.find_last_of("/\\");
    if (slash != std::string::npos) base = base.substr(slash + 1);
    std::string path = spec.directory + base;
    std::error_code error;
    if (std::filesystem::exists(path, error)) return path;
    // Files copied from Windows may differ in case from the names the program asks for.
    const std::filesystem::path directory = spec.directory.empty() ? "." : spec.directory;
    for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end;
         it.increment(error)) {
        if (equals_ignoring_case(it->path().filename().string(), base))
            return spec.directory + it->path().filename().string();
    }
    return path;
}

inline std::FILE* open_data_file(const directory_spec& spec, const std::string& name,
                                 const char* mode) {
    return std::fopen(data_file_path(spec, name).c_str(), mode);
}
#endif

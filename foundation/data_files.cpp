#include "foundation/data_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/ini_file.h"

namespace {

std::string with_forward_slashes(std::string text) {
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

// Names come from Windows-made lists: "C:name" carries a drive that means nothing here.
std::string file_name_part(const std::string& name) {
    std::string file = with_forward_slashes(name);
    const std::size_t slash = file.find_last_of('/');
    if (slash != std::string::npos) file.erase(0, slash + 1);
    const bool drive = file.size() >= 2 && file[1] == ':' &&
                       ((file[0] >= 'A' && file[0] <= 'Z') || (file[0] >= 'a' && file[0] <= 'z'));
    if (drive) file.erase(0, 2);
    return file;
}

bool exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// The entry of the directory whose name equals file but for letter case; the first in byte
// order when several do, so the choice does not depend on the directory's order.
std::string find_ignoring_case(const std::string& directory, const std::string& file) {
    std::error_code error;
    std::filesystem::directory_iterator it(directory.empty() ? "." : directory, error);
    if (error) return {};
    std::vector<std::string> matches;
    for (const auto end = std::filesystem::end(it); it != end; it.increment(error)) {
        if (error) break;
        std::string entry = it->path().filename().string();
        if (equals_ignoring_case(entry, file)) matches.push_back(std::move(entry));
    }
    if (matches.empty()) return {};
    return *std::min_element(matches.begin(), matches.end());
}

}  // namespace

void set_directory_spec(directory_spec& spec, const std::string& text) {
    spec.directory = with_forward_slashes(text);
    if (!spec.directory.empty() && spec.directory.back() != '/') spec.directory += '/';
}

std::string data_file_path(const directory_spec& spec, const std::string& name) {
    const std::string file = file_name_part(name);
    if (file.empty() || file == "." || file == "..") return {};
    std::string path = spec.directory + file;
    if (exists(path)) return path;
    const std::string other = find_ignoring_case(spec.directory, file);
    return other.empty() ? path : spec.directory + other;
}

std::FILE* open_data_file(const directory_spec& spec, const std::string& name, const char* mode) {
    const std::string path = data_file_path(spec, name);
    if (path.empty() || !mode) return nullptr;
    std::FILE* stream = std::fopen(path.c_str(), mode);
    // Linux opens a directory for reading and fails only at the first read: refuse it here.
    struct stat info {};
    if (stream && ::fstat(::fileno(stream), &info) == 0 && S_ISDIR(info.st_mode)) {
        std::fclose(stream);
        return nullptr;
    }
    return stream;
}

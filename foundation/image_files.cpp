/*
 * Opens image files, passes them to the format readers and writers and closes them again.
 * load_image_file picks a loader by extension, load_with hands the opened stream to a reader, and
 * save_with does the same for a writer and removes a failed result. Success is a bool, with the
 * reason for a failure kept per thread in last_error.
 */
#include "foundation/image_file_internal.h"
#include "foundation/image_files.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <memory>

namespace {

// Only the pointer is stored, so a message must outlive its use here, as string literals do.
thread_local const char* last_error = "";

struct file_closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using file_handle = std::unique_ptr<std::FILE, file_closer>;

std::string lower_extension(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    // A dot before the last slash belongs to a directory: "maps.d/moon" gives no extension, while
    // "maps.d/Moon.JPG" gives ".jpg".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = path.substr(dot);
    // tolower is undefined for negative values other than EOF, which a plain char above 127 can
    // become; hence the cast.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// When the file cannot be opened, the image keeps its previous contents.
bool load_with(bool (*reader)(std::FILE*, image_buffer&), const std::string& path,
               image_buffer& image) {
    file_handle file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        set_image_file_error("Can't open the image file");
        return false;
    }
    set_image_file_error("");
    return reader(file.get(), image);
}

template <typename Writer>
bool save_with(const image_buffer& image, const std::string& path, Writer writer) {
    // This comes before fopen, because mode "wb" would already have emptied an existing file.
    if (image.pixels.empty()) {
        set_image_file_error("The image has no pixels");
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        set_image_file_error("Can't create the image file");
        return false;
    }
    set_image_file_error("");
    struct stat info {};
    // The file type has to be asked while the descriptor is still open; the answer is used after
    // fclose.
    const bool regular = fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode);
    bool ok = writer(image, file);
    // Buffered bytes may be written only now, so a failing fclose counts as a failed save. It
    // stands first in the condition so that the file is closed even after the writer failed, whose
    // own message is then kept.
    if (std::fclose(file) != 0 && ok) {
        set_image_file_error("Failed to finish writing the image file");
        ok = false;
    }
    // A half-written file would later load as a corrupt picture; leave none behind (but never
    // remove what is not a plain file, such as a device).
    if (!ok && regular) std::remove(path.c_str());
    return ok;
}

}  // namespace

void set_image_file_error(const char* message) { last_error = message ? message : ""; }

const char* image_file_error() { return last_error; }

// Measures by seeking to the end and back, so a reader can ask midway: at position 54 of 86 bytes
// the answer is 32.
std::int64_t stream_bytes_left(std::FILE* stream) {
    const long here = std::ftell(stream);
    if (here < 0 || std::fseek(stream, 0, SEEK_END) != 0) return -1;
    const long end = std::ftell(stream);
    if (std::fseek(stream, here, SEEK_SET) != 0 || end < here) return -1;
    return end - here;
}

// Case does not matter but the spelling does: ".jpeg" is refused, and the image is then left as it
// was.
bool load_image_file(const std::string& path, image_buffer& image) {
    const std::string ext = lower_extension(path);
    if (ext == ".bmp") return load_bmp(path, image);
    if (ext == ".jpg") return load_jpeg(path, image);
    if (ext == ".png") return load_png(path, image);
    if (ext == ".tga") return load_tga(path, image);
    set_image_file_error("Unknown image file extension");
    return false;
}

bool load_tga(const std::string& path, image_buffer& image) { return load_with(read_tga, path, image); }
bool load_png(const std::string& path, image_buffer& image) { return load_with(read_png, path, image); }
bool load_jpeg(const std::string& path, image_buffer& image) {
    return load_with(read_jpeg, path, image);
}
bool load_bmp(const std::string& path, image_buffer& image) { return load_with(read_bmp, path, image); }

bool save_tga(const image_buffer& image, const std::string& path) {
    return save_with(image, path, write_tga);
}
bool save_jpeg(const image_buffer& image, const std::string& path) {
    return save_with(image, path, write_jpeg);
}
bool save_png(const image_buffer& image, const std::string& path, int compression_level) {
    // The lambda carries the level along, since save_with calls its writer with the image and the
    // stream only.
    return save_with(image, path, [compression_level](const image_buffer& im, std::FILE* f) {
        return write_png(im, f, compression_level);
    });
}
bool save_bmp(const image_buffer& image, const std::string& path) {
    return save_with(image, path, write_bmp);
}

/*
 * Expands a printf-style message and hands it to the platform's box, and wraps the platform's save
 * dialog so that a path typed without an extension gains that of the chosen filter. The dialog
 * works on a copy of the file name, which is written back only after the index and the path have
 * passed their checks. No state is kept between calls.
 */
#include "foundation/message_box.h"

#include <cstdarg>
#include <cstdio>

namespace {

std::string format_message(const char* format, std::va_list args) {
    // Formatting uses up an argument list, so the measuring pass needs a copy.
    std::va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0) return format;
    // The extra byte takes the terminating NUL and the resize drops it: 2 characters need a buffer
    // of 3.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

bool has_extension(const std::string& path) {
    // Dots in directory names do not count, so the search starts behind the last slash.
    const std::size_t slash = path.find_last_of('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    // A leading dot names a hidden file, not an extension.
    const std::size_t dot = path.find('.', start + 1);
    return dot != std::string::npos;
}

}  // namespace

int message_box_printf(void* owner, const char* caption, unsigned style, const char* format, ...) {
    std::string text;
    if (format) {
        std::va_list args;
        va_start(args, format);
        text = format_message(format, args);
        va_end(args);
    }
    return platform_message_box(owner, caption ? caption : "", text, style);
}

std::string filter_default_extension(const std::string& pattern) {
    const std::string first = pattern.substr(0, pattern.find(';'));
    // The last dot of the first pattern counts: "*.tar.gz;*.zip" gives ".gz".
    const std::size_t dot = first.find_last_of('.');
    if (dot == std::string::npos) return {};
    const std::string extension = first.substr(dot);
    if (extension.size() < 2 || extension.find_first_of("*?") != std::string::npos) return {};
    return extension;
}

int choose_save_file(std::string& file_name, const std::vector<file_filter>& filters,
                     const std::string& title) {
    std::string path = file_name;
    const int index = platform_save_dialog(path, filters, title);
    // A backend that names no filter of the list, or no file, has not given a usable answer.
    if (index < 1 || static_cast<std::size_t>(index) > filters.size()) return -1;
    if (path.empty() || path.back() == '/') return -1;
    if (!has_extension(path)) path += filter_default_extension(filters[index - 1].pattern);
    file_name = path;
    return index;
}

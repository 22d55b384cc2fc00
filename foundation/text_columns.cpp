#include "foundation/text_columns.h"

#include "foundation/text_encoding.h"

namespace {

// The C locale's white space; isspace would be undefined for the bytes of Japanese text.
bool is_white(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Whether the next character of the stream starts a line, or continues one of which a piece was
// delivered before. A stream that cannot step back is taken to be at a line start.
bool at_line_start(std::FILE* stream) {
    const long position = std::ftell(stream);
    if (position <= 0) return true;
    if (std::fseek(stream, position - 1, SEEK_SET) != 0) return true;
    return std::fgetc(stream) == '\n';
}

// After a '\r' the line ends when '\n' or the end of the stream follows (the '\n' is consumed).
bool carriage_return_ends_line(std::FILE* stream) {
    const int next = std::fgetc(stream);
    if (next == '\n' || next == EOF) return true;
    std::ungetc(next, stream);
    return false;
}

void skip_rest_of_line(std::FILE* stream) {
    int c = 0;
    while ((c = std::fgetc(stream)) != EOF && c != '\n') {
    }
}

}  // namespace

bool read_text_line(std::string& line, std::FILE* stream, int n) {
    line.clear();
    if (!stream || n < 2) return false;
    const std::size_t room = static_cast<std::size_t>(n - 1);
    bool line_start = at_line_start(stream);
    for (;;) {
        const int c = std::fgetc(stream);
        if (c == EOF) return false;
        const bool line_end = c == '\n' || (c == '\r' && carriage_return_ends_line(stream));
        if (!line_start && line_end) {
            // The previous piece filled the room exactly and took the whole line: this is its
            // end, not an empty piece of its own.
            line_start = true;
            continue;
        }
        if (line_start && c == '%') {
            skip_rest_of_line(stream);
            continue;
        }
        if (!line_end) {
            line += static_cast<char>(c);
            while (line.size() < room) {
                const int next = std::fgetc(stream);
                if (next == EOF || next == '\n') break;
                if (next == '\r' && carriage_return_ends_line(stream)) break;
                line += static_cast<char>(next);
            }
        }
        line.resize(room, ' ');
        return true;
    }
}

bool column_text(const std::string& line, int first, int last, std::string& out) {
    out.clear();
    if (line.empty() || last < 0 || first > last) return false;
    std::size_t begin = first < 0 ? 0 : static_cast<std::size_t>(first);
    std::size_t end = static_cast<std::size_t>(last) + 1;
    if (end > line.size()) end = line.size();
    while (begin < end && is_white(line[begin])) ++begin;
    while (end > begin && is_white(line[end - 1])) --end;
    if (begin >= end) return false;
    out.assign(line, begin, end - begin);
    return true;
}

std::string utf8_fit_bytes(std::string_view text, std::size_t max_bytes) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t next = pos + utf8_char_length(text, pos);
        if (next > max_bytes) break;
        pos = next;
    }
    return std::string(text.substr(0, pos));
}

std::string column_field(std::string_view text, std::size_t width) {
    std::string clean;
    for (char c : text) clean += (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
    std::string_view s = clean;
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    std::string cut = utf8_fit_bytes(s, width);
    while (!cut.empty() && cut.back() == ' ') cut.pop_back();
    return cut;
}

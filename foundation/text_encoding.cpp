/*
 * Turns the bytes of text files into UTF-8 and walks UTF-8 by characters. Counting, cutting,
 * checking and decoding rest on decode_sequence; outside the validity check, a malformed byte
 * passes as one character, so a scan moves on at every step. text_to_utf8 accepts valid UTF-8 as
 * it is, then tries CP932, and at last replaces what it cannot decode. read_text_file_lines
 * converts a whole file before splitting it, while read_raw_line hands back unconverted bytes.
 */
#include "foundation/text_encoding.h"

#include <iconv.h>

#include <cerrno>
#include <memory>

namespace {

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length and value of a well-formed sequence at pos, or 0 when it is not one (overlong forms,
// surrogates and values past U+10FFFF are refused).
std::size_t decode_sequence(std::string_view text, std::size_t pos, char32_t& value) {
    const std::size_t n = text.size();
    const auto c0 = static_cast<unsigned char>(text[pos]);
    if (c0 < 0x80) {
        value = c0;
        return 1;
    }
    std::size_t len = 0;
    char32_t cp = 0;
    // C0 and C1 could only begin overlong forms, so two-byte sequences start at C2 and need no
    // minimum check below.
    if (c0 >= 0xC2 && c0 <= 0xDF) {
        len = 2;
        cp = c0 & 0x1F;
    } else if (c0 >= 0xE0 && c0 <= 0xEF) {
        len = 3;
        cp = c0 & 0x0F;
    } else if (c0 >= 0xF0 && c0 <= 0xF4) {
        len = 4;
        cp = c0 & 0x07;
    } else {
        return 0;
    }
    if (pos + len > n) return 0;
    for (std::size_t i = 1; i < len; ++i) {
        const auto c = static_cast<unsigned char>(text[pos + i]);
        if (!is_continuation(c)) return 0;
        // Each continuation byte adds six bits: E3 81 82 goes from 0x3 to 0xC1 to 0x3042.
        cp = (cp << 6) | (c & 0x3F);
    }
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
        return 0;
    }
    value = cp;
    return len;
}

struct iconv_closer {
    void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};

}  // namespace

// 0 comes back only at or past the end; a malformed byte has length 1, so loops that add the
// result always advance.
std::size_t utf8_char_length(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) return 0;
    char32_t value = 0;
    const std::size_t len = decode_sequence(text, pos, value);
    return len == 0 ? 1 : len;
}

// Moves pos past what it read. A result of 0 may be the end, where pos stays, or a NUL character,
// where it moves, so callers should test pos instead.
char32_t utf8_decode(std::string_view text, std::size_t& pos) {
    if (pos >= text.size()) return 0;
    char32_t value = 0;
    const std::size_t len = decode_sequence(text, pos, value);
    if (len == 0) {
        ++pos;
        return 0xFFFD;
    }
    pos += len;
    return value;
}

void utf8_append(std::string& out, char32_t cp) {
    // Surrogates and values beyond Unicode are written as the replacement character, which keeps
    // the output valid.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // For example, U+3042 becomes E3 81 82.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::size_t utf8_length(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size(); pos += utf8_char_length(text, pos)) ++count;
    return count;
}

// Counts characters, not bytes, and returns the whole text when it has fewer than max_chars.
std::string utf8_prefix(std::string_view text, std::size_t max_chars) {
    std::size_t pos = 0;
    for (std::size_t i = 0; i < max_chars && pos < text.size(); ++i) {
        pos += utf8_char_length(text, pos);
    }
    return std::string(text.substr(0, pos));
}

bool is_valid_utf8(std::string_view text) {
    char32_t value = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t len = decode_sequence(text, pos, value);
        if (len == 0) return false;
        pos += len;
    }
    return true;
}

std::optional<std::string> cp932_to_utf8(std::string_view bytes) {
    // CP932, not SHIFT_JIS: the latter maps 0x5C to the yen sign and breaks every backslash.
    iconv_t cd = iconv_open("UTF-8", "CP932");
    // iconv_open reports failure as -1, not null, so this test must come before the guard takes
    // the handle.
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    const std::unique_ptr<void, iconv_closer> guard(cd);
    // One half-width katakana byte becomes three bytes of UTF-8. The extra 4 keeps the buffer from
    // being empty, which doubling could not enlarge.
    std::string out(bytes.size() * 3 + 4, '\0');
    std::string in(bytes);
    char* in_ptr = in.data();
    std::size_t in_left = in.size();
    char* out_ptr = out.data();
    std::size_t out_left = out.size();
    while (in_left > 0) {
        if (iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1)) {
            // Only a full buffer can be retried. Invalid or cut-off input gives up the whole
            // conversion, and the partial output is dropped.
            if (errno != E2BIG) return std::nullopt;
            // The offset is noted first because resizing may move the buffer; iconv then carries
            // on from where it stopped.
            const std::size_t used = static_cast<std::size_t>(out_ptr - out.data());
            out.resize(out.size() * 2);
            out_ptr = out.data() + used;
            out_left = out.size() - used;
        }
    }
    out.resize(static_cast<std::size_t>(out_ptr - out.data()));
    return out;
}

std::string text_to_utf8(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    // Checked before CP932, since UTF-8 bytes can often be read as CP932 too and would come out as
    // the wrong characters. Plain ASCII ends here.
    if (is_valid_utf8(bytes)) return std::string(bytes);
    if (auto converted = cp932_to_utf8(bytes)) return *converted;
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t pos = 0; pos < bytes.size();) utf8_append(out, utf8_decode(bytes, pos));
    return out;
}

// An empty line returns true with line empty; false means that no byte could be read. A last line
// without '\n' is still delivered.
bool read_raw_line(std::FILE* stream, std::string& line) {
    line.clear();
    int c = 0;
    bool any = false;
    while ((c = std::fgetc(stream)) != EOF) {
        any = true;
        if (c == '\n') break;
        line += static_cast<char>(c);
    }
    if (!any) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

bool read_file_bytes(const std::string& path, std::string& bytes) {
    bytes.clear();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, got);
    // fread returns 0 both at the end and on an error, and this tells them apart. After an error,
    // bytes keeps what was read before it.
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

bool read_text_file_lines(const std::string& path, std::vector<std::string>& lines) {
    lines.clear();
    std::string bytes;
    if (!read_file_bytes(path, bytes)) return false;
    const std::string text = text_to_utf8(bytes);
    std::size_t start = 0;
    // A final '\n' adds no empty line, but blank lines inside are kept: "a\n\nb\n" gives "a", ""
    // and "b".
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return true;
}

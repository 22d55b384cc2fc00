/*
 * Converts catalogue records and name lines between memory and their file layouts, one codec pair
 * for each format. The file functions loop over the codecs and hold the FILE in a file_ptr, so an
 * early return still closes it. Readers clear the output vector first and append in file order.
 * Writers stop at the first failure and leave what was already written in the file.
 */
#include "deep_sky/ngc_format.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>

#include "foundation/text_encoding.h"

namespace {

struct file_closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using file_ptr = std::unique_ptr<std::FILE, file_closer>;

// Shifts put the low byte first whatever the host's byte order: 224 is stored as E0 00.
void put_u16(unsigned char* p, std::uint16_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

void put_f32(unsigned char* p, float f) {
    // The float's bit pattern is stored unchanged, so get_f32 restores the same value.
    const auto v = std::bit_cast<std::uint32_t>(f);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

std::uint16_t get_u16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

float get_f32(const unsigned char* p) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
    return std::bit_cast<float>(v);
}

// The longest head of text of at most max_bytes bytes that ends on a character boundary.
std::string cut_utf8_bytes(std::string_view text, std::size_t max_bytes) {
    std::size_t end = 0;
    while (end < text.size()) {
        const std::size_t step = utf8_char_length(text, end);
        // A step of 0 must end the loop, since end would no longer advance. With a limit of 35, a
        // two-byte character starting at byte 34 would reach 36, so the cut falls at 34.
        if (step == 0 || end + step > max_bytes) break;
        end += step;
    }
    return std::string(text.substr(0, end));
}

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

std::array<unsigned char, ngc_record_size> encode_ngc_record(const ngc_record& r) {
    std::array<unsigned char, ngc_record_size> b{};
    // The fields are packed without padding: two bytes of number, one of catalogue, two floats,
    // the type, two floats and the spare, 21 in all. The offsets must match decode_ngc_record.
    put_u16(&b[0], static_cast<std::uint16_t>(r.number));
    b[2] = r.catalogue;
    put_f32(&b[3], r.ra_deg);
    put_f32(&b[7], r.dec_deg);
    b[11] = r.type;
    put_f32(&b[12], r.magnitude);
    put_f32(&b[16], r.major_axis_arcmin);
    b[20] = r.spare;
    return b;
}

ngc_record decode_ngc_record(const unsigned char* b) {
    ngc_record r;
    // The cast back to a signed type restores negative numbers that were written through the
    // unsigned one.
    r.number = static_cast<std::int16_t>(get_u16(&b[0]));
    r.catalogue = b[2];
    r.ra_deg = get_f32(&b[3]);
    r.dec_deg = get_f32(&b[7]);
    r.type = b[11];
    r.magnitude = get_f32(&b[12]);
    r.major_axis_arcmin = get_f32(&b[16]);
    r.spare = b[20];
    return r;
}

bool read_ngc_file(const std::string& path, std::vector<ngc_record>& records) {
    records.clear();
    file_ptr f(std::fopen(path.c_str(), "rb"));
    if (!f) return false;
    std::array<unsigned char, ngc_record_size> b{};
    for (;;) {
        const std::size_t got = std::fread(b.data(), 1, b.size(), f.get());
        if (got == b.size()) {
            records.push_back(decode_ngc_record(b.data()));
            continue;
        }
        // Only a read of zero bytes without an error is a proper end. A 45-byte file yields two
        // records, then 3 left-over bytes, and returns false.
        return got == 0 && !std::ferror(f.get());
    }
}

bool write_ngc_file(const std::string& path, const std::vector<ngc_record>& records) {
    file_ptr f(std::fopen(path.c_str(), "wb"));
    if (!f) return false;
    for (const ngc_record& r : records) {
        const auto b = encode_ngc_record(r);
        if (std::fwrite(b.data(), 1, b.size(), f.get()) != b.size()) return false;
    }
    // Buffered bytes may reach the disk only at the close, so its result decides success.
    // release() keeps file_ptr from closing the file a second time.
    return std::fclose(f.release()) == 0;
}

bool format_ngc_name_line(const ngc_name& entry, std::string& line) {
    line.clear();
    if (entry.number < 1 || entry.number > 9999) return false;
    // A line end or tab inside the name would break the columns.
    std::string clean;
    for (char c : entry.name) clean += (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
    // Leading blanks go before the cut, so they do not use up any of the 35 name bytes.
    std::size_t first = 0;
    while (first < clean.size() && is_blank(clean[first])) ++first;
    line = cut_utf8_bytes(std::string_view(clean).substr(first), ngc_name_columns);
    while (!line.empty() && is_blank(line.back())) line.pop_back();
    line.resize(36, ' ');
    line += entry.ic ? 'I' : ' ';
    char number[8];
    std::snprintf(number, sizeof number, "%4d", static_cast<int>(entry.number));
    line += number;
    return true;
}

bool parse_ngc_name_line(std::string_view line, ngc_name& entry) {
    line = line.substr(0, std::min(line.size(), ngc_name_line_length));
    // At least one character must stand in column 37 or later, where the number begins.
    if (line.size() <= 37) return false;
    short number = 0;
    // sscanf needs a terminated string, which a string_view does not promise.
    const std::string tail(line.substr(37));
    if (std::sscanf(tail.c_str(), "%4hd", &number) != 1) return false;
    std::string_view name = line.substr(0, ngc_name_columns);
    while (!name.empty() && is_blank(name.back())) name.remove_suffix(1);
    entry.name = std::string(name);
    entry.ic = line.size() > 36 && line[36] == 'I';
    entry.number = number;
    return true;
}

bool read_ngc_names_file(const std::string& path, std::vector<ngc_name>& entries) {
    entries.clear();
    file_ptr f(std::fopen(path.c_str(), "rb"));
    if (!f) return false;
    std::string line;
    while (read_raw_line(f.get(), line)) {
        ngc_name entry;
        if (!parse_ngc_name_line(line, entry)) continue;
        // Converted only after the columns are cut, because conversion can change the byte count
        // and shift them.
        entry.name = text_to_utf8(entry.name);
        entries.push_back(std::move(entry));
    }
    return true;
}

bool write_ngc_names_file(const std::string& path, const std::vector<ngc_name>& entries) {
    file_ptr f(std::fopen(path.c_str(), "wb"));
    if (!f) return false;
    std::string line;
    for (const ngc_name& entry : entries) {
        if (!format_ngc_name_line(entry, line)) return false;
        line += '\n';
        if (std::fwrite(line.data(), 1, line.size(), f.get()) != line.size()) return false;
    }
    return std::fclose(f.release()) == 0;
}

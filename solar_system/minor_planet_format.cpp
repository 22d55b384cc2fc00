/*
 * Turns minor-planet elements and names into their two file layouts and back. Element records go
 * byte by byte through the put and get helpers, so the bytes depend neither on the machine's byte
 * order nor on struct padding. Name lines are cleaned, cut and padded to fixed columns on the way
 * out and picked apart by the same columns on the way in. The file functions loop over these
 * single-record ones, so a layout change has to be made in both directions at once.
 */
#include "solar_system/minor_planet_format.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <memory>

#include "foundation/text_columns.h"
#include "foundation/text_encoding.h"

namespace {

// unique_ptr skips its deleter on null, so fclose never sees the null of a failed fopen.
struct file_closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using file_ptr = std::unique_ptr<std::FILE, file_closer>;

void put_u32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

void put_u64(unsigned char* p, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

std::uint32_t get_u32(const unsigned char* p) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
    return v;
}

std::uint64_t get_u64(const unsigned char* p) {
    std::uint64_t v = 0;
    // The byte is widened before the shift: a promoted int has 32 bits, and the shifts here go up
    // to 56.
    for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
    return v;
}

void put_f32(unsigned char* p, float f) {
    put_u32(p, std::bit_cast<std::uint32_t>(f));
}
float get_f32(const unsigned char* p) {
    return std::bit_cast<float>(get_u32(p));
}

// The longest head of text of at most max_bytes bytes that ends on a character boundary.
std::string cut_utf8_bytes(std::string_view text, std::size_t max_bytes) {
    std::size_t end = 0;
    while (end < text.size()) {
        const std::size_t step = utf8_char_length(text, end);
        // A zero step has to end the loop, which would otherwise never advance. With 21 bytes of
        // room, seven 3-byte kana fit and an eighth is dropped whole.
        if (step == 0 || end + step > max_bytes) break;
        end += step;
    }
    return std::string(text.substr(0, end));
}

// "{base|reading}" becomes "base": a reading cut in half would leave broken markup.
std::string without_ruby(std::string_view text) {
    std::string out;
    bool in_reading = false;
    for (char c : text) {
        if (c == '{') continue;
        if (c == '|')
            in_reading = true;
        else if (c == '}')
            in_reading = false;
        else if (!in_reading)
            out += c;
    }
    return out;
}

// A field for fixed columns: one line, no outer blanks, at most width bytes.
std::string fit_field(std::string_view text, std::size_t width, bool may_carry_ruby) {
    std::string clean;
    // Line ends and tabs would break the one-line layout, so they become blanks before the
    // trimming.
    for (char c : text) clean += (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
    std::string_view s = clean;
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    if (s.size() <= width) return std::string(s);
    // The ruby is given up only when the marked-up name is too long. The second call passes false,
    // so it cuts plain text and does not recurse again.
    if (may_carry_ruby && s.find('{') != std::string_view::npos)
        return fit_field(without_ruby(s), width, false);
    // The cut may fall right after a blank between words, so the end is trimmed once more.
    std::string cut = cut_utf8_bytes(s, width);
    while (!cut.empty() && cut.back() == ' ') cut.pop_back();
    return cut;
}

}  // namespace

std::array<unsigned char, minor_planet_record_size> encode_minor_planet_record(
    const minor_planet_elements& e) {
    // 4 bytes of number, 8 of epoch and six 4-byte floats make up the 36;
    // decode_minor_planet_record reads the same offsets.
    std::array<unsigned char, minor_planet_record_size> b{};
    put_u32(&b[0], static_cast<std::uint32_t>(e.number));
    put_u64(&b[4], std::bit_cast<std::uint64_t>(e.epoch_jd));
    put_f32(&b[12], e.mean_anomaly_deg);
    put_f32(&b[16], e.perihelion_argument_deg);
    put_f32(&b[20], e.ascending_node_deg);
    put_f32(&b[24], e.inclination_deg);
    put_f32(&b[28], e.eccentricity);
    put_f32(&b[32], e.mean_motion_deg_per_day);
    return b;
}

minor_planet_elements decode_minor_planet_record(const unsigned char* b) {
    minor_planet_elements e;
    e.number = static_cast<std::int32_t>(get_u32(&b[0]));
    e.epoch_jd = std::bit_cast<double>(get_u64(&b[4]));
    e.mean_anomaly_deg = get_f32(&b[12]);
    e.perihelion_argument_deg = get_f32(&b[16]);
    e.ascending_node_deg = get_f32(&b[20]);
    e.inclination_deg = get_f32(&b[24]);
    e.eccentricity = get_f32(&b[28]);
    e.mean_motion_deg_per_day = get_f32(&b[32]);
    return e;
}

bool read_minor_planet_file(const std::string& path, std::vector<minor_planet_elements>& records) {
    records.clear();
    file_ptr f(std::fopen(path.c_str(), "rb"));
    if (!f) return false;
    std::array<unsigned char, minor_planet_record_size> b{};
    for (;;) {
        // A short count means the end of the file or a read error. An 80-byte file gives two
        // records, then 8 bytes left over: the result is false and both records are kept.
        const std::size_t got = std::fread(b.data(), 1, b.size(), f.get());
        if (got == b.size()) {
            records.push_back(decode_minor_planet_record(b.data()));
            continue;
        }
        return got == 0 && !std::ferror(f.get());
    }
}

bool write_minor_planet_file(const std::string& path,
                             const std::vector<minor_planet_elements>& records) {
    file_ptr f(std::fopen(path.c_str(), "wb"));
    if (!f) return false;
    for (const minor_planet_elements& e : records) {
        const auto b = encode_minor_planet_record(e);
        if (std::fwrite(b.data(), 1, b.size(), f.get()) != b.size()) return false;
    }
    // Buffered bytes may be written only at fclose, so its result counts too. release() gives up
    // ownership first, or the file would be closed twice.
    return std::fclose(f.release()) == 0;
}

double semi_major_axis_from_mean_motion(double n) {
    // Kepler's third law solved for a: n = 0.123200959 gives k / n = 8 and so a = 4 AU. n must be
    // positive.
    return std::pow(gauss_mean_motion_deg_per_day / n, 2.0 / 3.0);
}

double mean_motion_from_semi_major_axis(double a) {
    return gauss_mean_motion_deg_per_day / (a * std::sqrt(a));
}

bool format_small_object_name_line(const small_object_name& entry, std::string& line) {
    line.clear();
    if (entry.number < 1 || entry.number > 9999999) return false;
    const std::string english = fit_field(entry.english, small_object_english_columns, false);
    if (english.empty()) return false;
    std::string japanese = fit_field(entry.japanese, small_object_japanese_columns, true);
    char number[16];
    std::snprintf(number, sizeof number, "%7ld", entry.number);
    line = number;
    line += ' ';
    line += entry.dwarf ? 'D' : ' ';
    line += entry.major ? '*' : ' ';
    line += english;
    if (!japanese.empty()) {
        // The English name ends at column 28 at the latest (10 + 19 bytes), so this only pads and
        // never cuts it.
        line.resize(30, ' ');
        line += japanese;
    }
    return true;
}

bool parse_small_object_name_line(const std::string& line, small_object_name& entry) {
    std::string field;
    if (!column_text(line, 0, 6, field)) return false;
    long number = 0;  // the field has at most 7 characters: no overflow
    if (std::sscanf(field.c_str(), "%ld", &number) != 1) return false;
    std::string english;
    if (!column_text(line, 10, 28, english)) return false;
    std::string mark;
    // entry is written only from here on, so a skipped line leaves it untouched.
    entry.number = number;
    entry.dwarf = column_text(line, 8, 8, mark) && mark == "D";
    // Whatever column_text accepts here counts as a mark, not just the asterisk that the formatter
    // writes.
    entry.major = column_text(line, 9, 9, mark);
    entry.english = text_to_utf8(english);
    std::string japanese;
    entry.japanese = column_text(line, 30, 50, japanese) ? text_to_utf8(japanese) : entry.english;
    return true;
}

bool read_small_object_names_file(const std::string& path,
                                  std::vector<small_object_name>& entries) {
    entries.clear();
    file_ptr f(std::fopen(path.c_str(), "r"));
    if (!f) return false;
    std::string line;
    while (read_text_line(line, f.get(), small_object_line_room)) {
        small_object_name entry;
        if (parse_small_object_name_line(line, entry)) entries.push_back(std::move(entry));
    }
    return true;
}

bool write_small_object_names_file(const std::string& path,
                                   const std::vector<small_object_name>& entries) {
    file_ptr f(std::fopen(path.c_str(), "wb"));
    if (!f) return false;
    std::string text = "%number DM English name        Japanese name\n";
    std::string line;
    for (const small_object_name& entry : entries) {
        // The text is gathered in memory and written in one go, so an entry that cannot be
        // formatted returns before any of it is written.
        if (!format_small_object_name_line(entry, line)) return false;
        text += line;
        text += '\n';
    }
    if (std::fwrite(text.data(), 1, text.size(), f.get()) != text.size()) return false;
    return std::fclose(f.release()) == 0;
}

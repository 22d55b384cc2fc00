#include "deep_sky/ngc_format.h"

#include <algorithm>
#include <cstdio>

#include "foundation/record_bytes.h"
#include "foundation/text_columns.h"
#include "foundation/text_encoding.h"

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

std::array<unsigned char, ngc_record_size> encode_ngc_record(const ngc_record& r) {
    std::array<unsigned char, ngc_record_size> b{};
    put_le_u16(&b[0], static_cast<std::uint16_t>(r.number));
    b[2] = r.catalogue;
    put_le_f32(&b[3], r.ra_deg);
    put_le_f32(&b[7], r.dec_deg);
    b[11] = r.type;
    put_le_f32(&b[12], r.magnitude);
    put_le_f32(&b[16], r.major_axis_arcmin);
    b[20] = r.spare;
    return b;
}

ngc_record decode_ngc_record(const unsigned char* b) {
    ngc_record r;
    r.number = static_cast<std::int16_t>(get_le_u16(&b[0]));
    r.catalogue = b[2];
    r.ra_deg = get_le_f32(&b[3]);
    r.dec_deg = get_le_f32(&b[7]);
    r.type = b[11];
    r.magnitude = get_le_f32(&b[12]);
    r.major_axis_arcmin = get_le_f32(&b[16]);
    r.spare = b[20];
    return r;
}

bool read_ngc_file(const std::string& path, std::vector<ngc_record>& records) {
    return read_fixed_records<ngc_record_size>(path, records, decode_ngc_record);
}

bool write_ngc_file(const std::string& path, const std::vector<ngc_record>& records) {
    return write_fixed_records(path, records, encode_ngc_record);
}

bool format_ngc_name_line(const ngc_name& entry, std::string& line) {
    line.clear();
    if (entry.number < 1 || entry.number > 9999) return false;
    // A line end or tab inside the name would break the columns.
    line = column_field(entry.name, ngc_name_columns);
    line.resize(36, ' ');
    line += entry.ic ? 'I' : ' ';
    char number[8];
    std::snprintf(number, sizeof number, "%4d", static_cast<int>(entry.number));
    line += number;
    return true;
}

bool parse_ngc_name_line(std::string_view line, ngc_name& entry) {
    line = line.substr(0, std::min(line.size(), ngc_name_line_length));
    if (line.size() <= 37) return false;
    short number = 0;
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

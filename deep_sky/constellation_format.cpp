/*
 * Converts constellation records to and from their binary file form. Encoding and decoding walk
 * the same field order, so a change to one must be mirrored in the other. Both work on local
 * copies and hand over the result only once a whole record has succeeded, which leaves the
 * caller's buffer, position and record untouched on failure. The file-level functions simply
 * repeat this for record after record.
 */
#include "deep_sky/constellation_format.h"

#include <algorithm>
#include <cstring>

#include "deep_sky/star_catalogue_format.h"

namespace {

// Shifting makes the byte order independent of the host: 0x01020304 is written as 04 03 02 01.
void put_u32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>(static_cast<unsigned char>(value >> (8 * i)));
}

void put_float(std::string& out, float value) {
    std::uint32_t bits = 0;
    // Copies the bit pattern, so the value is stored exactly and without breaking aliasing rules.
    std::memcpy(&bits, &value, 4);
    put_u32(out, bits);
}

// A bounds-checked cursor. pos must never exceed bytes.size(), or the subtraction in take would
// wrap to a huge remainder; decode_constellation_record checks this before creating one.
struct byte_reader {
    std::string_view bytes;
    std::size_t pos;

    bool take(std::size_t n, const unsigned char*& at) {
        // Comparing n with what is left avoids the overflow that pos + n could have.
        if (bytes.size() - pos < n) return false;
        at = reinterpret_cast<const unsigned char*>(bytes.data() + pos);
        pos += n;
        return true;
    }
    bool u8(std::uint8_t& value) {
        const unsigned char* at = nullptr;
        if (!take(1, at)) return false;
        value = at[0];
        return true;
    }
    bool u16(std::uint16_t& value) {
        const unsigned char* at = nullptr;
        if (!take(2, at)) return false;
        value = static_cast<std::uint16_t>(at[0] | at[1] << 8);
        return true;
    }
    bool u32(std::uint32_t& value) {
        const unsigned char* at = nullptr;
        if (!take(4, at)) return false;
        // Each byte is widened before shifting, since a top byte of 0x80 or more shifted as int
        // would reach the sign bit.
        value = static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
                static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
        return true;
    }
    bool f32(float& value) {
        std::uint32_t bits = 0;
        if (!u32(bits)) return false;
        std::memcpy(&value, &bits, 4);
        return true;
    }
    // The length byte allows up to 255 bytes, and the field limits are not applied here;
    // make_constellation_record cuts the strings it keeps. On failure the length byte may already
    // be consumed.
    bool text(std::string& value) {
        std::uint8_t n = 0;
        const unsigned char* at = nullptr;
        if (!u8(n) || !take(n, at)) return false;
        value.assign(reinterpret_cast<const char*>(at), n);
        return true;
    }
};

// Pieces of at most max_stick_line_stars stars; each piece begins with the last star of the one
// before, so the drawn line stays unbroken.
void split_polyline(const std::vector<std::int32_t>& line,
                    std::vector<std::vector<std::int32_t>>& pieces) {
    if (line.size() <= max_stick_line_stars) {
        pieces.push_back(line);
        return;
    }
    std::size_t start = 0;
    // With 600 stars the pieces cover indices 0-254, 254-508 and 508-599. The last piece sets
    // start to the final star, which ends the loop, so no piece of a single star is left over.
    while (start + 1 < line.size()) {
        const std::size_t end = std::min(line.size(), start + max_stick_line_stars);
        pieces.emplace_back(line.begin() + static_cast<std::ptrdiff_t>(start),
                            line.begin() + static_cast<std::ptrdiff_t>(end));
        start = end - 1;
    }
}

}  // namespace

bool encode_constellation_record(const constellation_file_record& record, std::string& out) {
    std::vector<std::vector<std::int32_t>> lines;
    for (const auto& line : record.stick_lines) split_polyline(line, lines);
    // Checked after splitting, because the pieces are what the one-byte line count must hold. The
    // point limit keeps the count positive when it is read back as a signed 16-bit number.
    if (lines.size() > max_stick_lines || record.boundary.size() > max_boundary_points)
        return false;

    std::string bytes;
    const std::string* strings[6] = {&record.abbreviation, &record.second_code,
                                     &record.name_en,      &record.second_name_en,
                                     &record.name_ja,      &record.second_name_ja};
    for (int i = 0; i < 6; ++i) {
        // The largest limit is 51, so the cut text's size always fits the length byte.
        const std::string text = utf8_fit_bytes(*strings[i], constellation_string_limits[i]);
        bytes += static_cast<char>(static_cast<unsigned char>(text.size()));
        bytes += text;
    }
    put_float(bytes, record.label_ra_deg);
    put_float(bytes, record.label_dec_deg);
    bytes += static_cast<char>(static_cast<unsigned char>(lines.size()));
    for (const auto& line : lines) {
        bytes += static_cast<char>(static_cast<unsigned char>(line.size()));
        for (std::int32_t hip : line) put_u32(bytes, static_cast<std::uint32_t>(hip));
    }
    const auto points = static_cast<std::uint16_t>(record.boundary.size());
    bytes += static_cast<char>(static_cast<unsigned char>(points & 0xFF));
    bytes += static_cast<char>(static_cast<unsigned char>(points >> 8));
    for (const auto& point : record.boundary) {
        // 180 degrees is stored as 12 hours, and decoding multiplies by 15 again. Only the
        // boundary is converted; the label position above stays in degrees.
        put_float(bytes, point.ra_deg / 15.0f);
        put_float(bytes, point.dec_deg);
    }
    out += bytes;
    return true;
}

bool decode_constellation_record(std::string_view bytes, std::size_t& pos,
                                 constellation_file_record& record) {
    if (pos > bytes.size()) return false;
    byte_reader in{bytes, pos};
    constellation_file_record r;
    std::string* strings[6] = {&r.abbreviation,   &r.second_code, &r.name_en,
                               &r.second_name_en, &r.name_ja,     &r.second_name_ja};
    for (std::string* s : strings)
        if (!in.text(*s)) return false;
    if (!in.f32(r.label_ra_deg) || !in.f32(r.label_dec_deg)) return false;
    std::uint8_t line_count = 0;
    if (!in.u8(line_count)) return false;
    // Sizing the list before its bytes are checked is bounded: at most 255 lines of 255 stars, and
    // below at most 32767 points, whatever the data says.
    r.stick_lines.resize(line_count);
    for (auto& line : r.stick_lines) {
        std::uint8_t n = 0;
        if (!in.u8(n)) return false;
        line.resize(n);
        for (auto& hip : line) {
            std::uint32_t value = 0;
            if (!in.u32(value)) return false;
            // Undoes the encoder's cast to unsigned, so negative numbers survive the round trip.
            hip = static_cast<std::int32_t>(value);
        }
    }
    std::uint16_t point_bits = 0;
    if (!in.u16(point_bits)) return false;
    // The count is signed in the file: a negative one is a broken record.
    const auto point_count = static_cast<std::int16_t>(point_bits);
    if (point_count < 0) return false;
    r.boundary.resize(static_cast<std::size_t>(point_count));
    for (auto& point : r.boundary) {
        float hours = 0;
        if (!in.f32(hours) || !in.f32(point.dec_deg)) return false;
        point.ra_deg = hours * 15.0f;
    }
    // Reached only after every field was read, so a failed record changes neither record nor pos.
    record = std::move(r);
    pos = in.pos;
    return true;
}

std::string encode_constellation_file(const std::vector<constellation_file_record>& records) {
    std::string bytes;
    for (const constellation_file_record& record : records)
        encode_constellation_record(record, bytes);
    return bytes;
}

std::vector<constellation_file_record> decode_constellation_file(std::string_view bytes) {
    std::vector<constellation_file_record> records;
    std::size_t pos = 0;
    constellation_file_record record;
    // Even an empty record takes 17 bytes (six string lengths, two floats, a line count and a
    // point count), so each success moves pos forward and the loop ends. Reusing the moved-from
    // record is fine because decoding replaces it whole.
    while (pos < bytes.size() && decode_constellation_record(bytes, pos, record))
        records.push_back(std::move(record));
    return records;
}

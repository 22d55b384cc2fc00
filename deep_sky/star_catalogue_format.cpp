/*
 * Converts the star files' records between bytes or text lines and structs, in both directions.
 * Binary records are built byte by byte at fixed offsets, so neither struct padding nor the host's
 * byte order affects the file. Text lines are cut and padded by byte columns, with names shortened
 * only between UTF-8 characters. The constellation and Greek letter tables give meaning to the
 * small index numbers stored in the binary records, so their order is part of the format.
 */
#include "deep_sky/star_catalogue_format.h"

#include <cstring>

#include "foundation/text_columns.h"
#include "foundation/text_encoding.h"

namespace {

// Writes the lowest byte first on every host: 0x01020304 becomes 04 03 02 01.
void put_u32(unsigned char* out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(value >> (8 * i));
}

std::uint32_t get_u32(const unsigned char* in) {
    // The casts come before the shifts because a byte promotes to int, where shifting by 24 could
    // reach the sign bit.
    return static_cast<std::uint32_t>(in[0]) | static_cast<std::uint32_t>(in[1]) << 8 |
           static_cast<std::uint32_t>(in[2]) << 16 | static_cast<std::uint32_t>(in[3]) << 24;
}

void put_float(unsigned char* out, float value) {
    std::uint32_t bits = 0;
    // Copying the bits avoids a pointer cast that would break the aliasing rules. The float must
    // be four bytes wide.
    std::memcpy(&bits, &value, 4);
    put_u32(out, bits);
}

float get_float(const unsigned char* in) {
    const std::uint32_t bits = get_u32(in);
    float value = 0;
    std::memcpy(&value, &bits, 4);
    return value;
}

// Changes ASCII letters only, so matching does not depend on the locale.
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

// The offsets must mirror decode_hip_record exactly. Fields are packed without gaps, which puts
// the two-byte Flamsteed number at the odd offset 39.
std::array<unsigned char, hip_record_size> encode_hip_record(const hip_file_record& r) {
    std::array<unsigned char, hip_record_size> out{};
    unsigned char* p = out.data();
    put_u32(p + 0, static_cast<std::uint32_t>(r.hip));
    put_float(p + 4, r.ra_deg);
    put_float(p + 8, r.dec_deg);
    put_float(p + 12, r.parallax_mas);
    put_float(p + 16, r.parallax_error_mas);
    put_float(p + 20, r.unused_20);
    put_float(p + 24, r.unused_24);
    put_float(p + 28, r.v_magnitude);
    put_float(p + 32, r.b_minus_v);
    p[36] = r.unused_36;
    p[37] = r.unused_37;
    p[38] = r.multiplicity;
    // Going through the unsigned type gives -1 the bytes FF FF, which decode_hip_record turns back
    // into -1.
    const auto flamsteed = static_cast<std::uint16_t>(r.flamsteed);
    p[39] = static_cast<unsigned char>(flamsteed & 0xFF);
    p[40] = static_cast<unsigned char>(flamsteed >> 8);
    p[41] = r.bayer_letter;
    p[42] = r.bayer_number;
    p[43] = r.constellation;
    p[44] = static_cast<unsigned char>(r.component);
    return out;
}

// The caller must supply at least hip_record_size readable bytes; no length is checked here.
hip_file_record decode_hip_record(const unsigned char* p) {
    hip_file_record r;
    r.hip = static_cast<std::int32_t>(get_u32(p + 0));
    r.ra_deg = get_float(p + 4);
    r.dec_deg = get_float(p + 8);
    r.parallax_mas = get_float(p + 12);
    r.parallax_error_mas = get_float(p + 16);
    r.unused_20 = get_float(p + 20);
    r.unused_24 = get_float(p + 24);
    r.v_magnitude = get_float(p + 28);
    r.b_minus_v = get_float(p + 32);
    r.unused_36 = p[36];
    r.unused_37 = p[37];
    r.multiplicity = p[38];
    r.flamsteed = static_cast<std::int16_t>(static_cast<std::uint16_t>(p[39] | p[40] << 8));
    r.bayer_letter = p[41];
    r.bayer_number = p[42];
    r.constellation = p[43];
    r.component = static_cast<char>(p[44]);
    return r;
}

bool write_hip_record(std::FILE* file, const hip_file_record& record) {
    const auto bytes = encode_hip_record(record);
    return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

// On a short read record keeps its old content. End of file and read error both give false, so a
// caller that cares must ask ferror.
bool read_hip_record(std::FILE* file, hip_file_record& record) {
    std::array<unsigned char, hip_record_size> bytes{};
    if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) return false;
    record = decode_hip_record(bytes.data());
    return true;
}

// The position is the number stored in "hip.dat"; sorting or inserting entries would rename the
// constellations of existing records.
const std::array<const char*, 88> constellation_abbreviations = {
    "And", "Mon", "Sgr", "Del", "Ind", "Psc", "Lep", "Boo", "Hya", "Eri", "Tau", "CMa", "Lup",
    "UMa", "Vir", "Ari", "Ori", "Pic", "Cas", "Dor", "Cnc", "Com", "Cha", "Crv", "CrB", "Tuc",
    "Aur", "Cam", "Pav", "Cet", "Cep", "Cen", "Mic", "CMi", "Equ", "Vul", "UMi", "LMi", "Crt",
    "Lyr", "Cir", "Ara", "Sco", "Tri", "Leo", "Nor", "Sct", "Cae", "Scl", "Gru", "Men", "Lib",
    "Lac", "Hor", "Vol", "Pup", "Mus", "Cyg", "Oct", "Col", "Aps", "Gem", "Peg", "Ser", "Oph",
    "Her", "Per", "Vel", "Tel", "Phe", "Ant", "Aqr", "Hyi", "Cru", "PsA", "CrA", "TrA", "Sge",
    "Cap", "Lyn", "Pyx", "Dra", "Car", "CVn", "Ret", "For", "Sex", "Aql"};

const char* constellation_abbreviation(int index) {
    return index >= 0 && index < 88 ? constellation_abbreviations[static_cast<std::size_t>(index)]
                                    : "";
}

int find_constellation(std::string_view abbreviation) {
    for (std::size_t i = 0; i < constellation_abbreviations.size(); ++i) {
        const std::string_view entry = constellation_abbreviations[i];
        // Equal lengths are required first, which keeps the index k inside both strings and stops
        // a prefix from matching.
        if (entry.size() != abbreviation.size()) continue;
        bool same = true;
        for (std::size_t k = 0; k < entry.size() && same; ++k)
            same = lower(entry[k]) == lower(abbreviation[k]);
        if (same) return static_cast<int>(i);
    }
    // One past the last valid index, for which constellation_abbreviation returns an empty string.
    return 88;
}

const std::array<const char*, 24> greek_letters = {"α", "β", "γ", "δ", "ε", "ζ", "η", "θ",
                                                   "ι", "κ", "λ", "μ", "ν", "ξ", "ο", "π",
                                                   "ρ", "σ", "τ", "υ", "φ", "χ", "ψ", "ω"};

// For "αCen" it returns 0 and sets length to 2, so the caller can continue after the letter.
// Without a match length is 0.
std::uint8_t greek_letter_index(std::string_view text, std::size_t& length) {
    length = 0;
    for (std::size_t i = 0; i < greek_letters.size(); ++i) {
        const std::string_view letter = greek_letters[i];
        // substr shortens itself at the end of the text, so a text shorter than the letter simply
        // fails to match.
        if (text.substr(0, letter.size()) == letter) {
            length = letter.size();
            return static_cast<std::uint8_t>(i);
        }
    }
    return 255;
}

// Steps over whole characters and stops before one that would pass the limit: "αβ" with a limit of
// 3 keeps only "α", two bytes.
std::string utf8_fit_bytes(std::string_view text, std::size_t max_bytes) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t next = pos + utf8_char_length(text, pos);
        if (next > max_bytes) break;
        pos = next;
    }
    return std::string(text.substr(0, pos));
}

std::string format_star_name_line(const star_name_line& entry) {
    // Six columns hold at most 999999, and a wider number would shift every later column.
    if (entry.hip < 0 || entry.hip > 999999) return {};
    char head[16];
    // A NUL mark is written as a blank, as it would otherwise end the string early and lose column
    // 6.
    std::snprintf(head, sizeof head, "%6d%c", static_cast<int>(entry.hip),
                  entry.mark == '\0' ? ' ' : entry.mark);
    std::string line = head;
    std::string english = utf8_fit_bytes(entry.name_en, star_name_en_columns);
    line += english;
    // One blank more than the unused width fills column 27, so the Japanese name starts at column
    // 28. "Betelgeuse" takes 10 bytes and gets 11 blanks: 7 + 10 + 11 = 28.
    line.append(star_name_en_columns - english.size() + 1, ' ');  // up to column 27
    line += utf8_fit_bytes(entry.name_ja, star_name_ja_columns);
    return line;
}

// The entry is reset first and filled step by step, so after a false result it may be partly
// filled and should not be used.
bool parse_star_name_line(const std::string& line, star_name_line& entry) {
    entry = star_name_line{};
    std::string hip_text;
    if (!column_text(line, 0, 5, hip_text)) return false;
    long hip = 0;
    // sscanf skips the blanks that right-align shorter numbers in the field.
    if (std::sscanf(hip_text.c_str(), "%ld", &hip) != 1) return false;
    entry.hip = static_cast<std::int32_t>(hip);
    entry.mark = line.size() > 6 ? line[6] : ' ';
    if (!column_text(line, 7, 26, entry.name_en)) return false;
    if (!column_text(line, 28, 62, entry.name_ja)) return false;
    return true;
}

std::string format_exoplanet_line(std::string_view label, std::int32_t hip) {
    // Fourteen bytes at most, then padding to 15, leave at least one blank between the label and
    // the number.
    std::string line = utf8_fit_bytes(label, 14);
    line.resize(15, ' ');
    line += std::to_string(hip);
    return line;
}

bool parse_exoplanet_line(const std::string& line, std::int32_t& hip) {
    // Guarantees a character at column 15 before the pointer is moved there. On failure hip keeps
    // its old value.
    if (line.size() <= 15) return false;
    int value = 0;
    // Leading blanks are skipped and text after the number is ignored.
    if (std::sscanf(line.c_str() + 15, "%d", &value) != 1) return false;
    hip = value;
    return true;
}

#pragma once
// Little-endian fields of the binary catalogue records ("hip.dat", "ngc.dat", "mp.dat", the
// constellation file), and files made of records of one fixed size. The byte order is the
// file's, whatever the machine's.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

struct file_closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using file_ptr = std::unique_ptr<std::FILE, file_closer>;

inline void put_le_u16(unsigned char* p, std::uint16_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

inline void put_le_u32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

inline void put_le_u64(unsigned char* p, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

inline void put_le_f32(unsigned char* p, float f) {
    put_le_u32(p, std::bit_cast<std::uint32_t>(f));
}

inline void put_le_f64(unsigned char* p, double d) {
    put_le_u64(p, std::bit_cast<std::uint64_t>(d));
}

// The same fields added at the end of a file being built.
inline void append_le_u32(std::vector<unsigned char>& out, std::uint32_t v) {
    unsigned char b[4];
    put_le_u32(b, v);
    out.insert(out.end(), b, b + 4);
}

inline void append_le_i32(std::vector<unsigned char>& out, std::int32_t v) {
    append_le_u32(out, static_cast<std::uint32_t>(v));
}

inline void append_le_f32(std::vector<unsigned char>& out, float f) {
    append_le_u32(out, std::bit_cast<std::uint32_t>(f));
}

inline std::uint16_t get_le_u16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t get_le_u32(const unsigned char* p) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
    return v;
}

inline std::uint64_t get_le_u64(const unsigned char* p) {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
    return v;
}

inline float get_le_f32(const unsigned char* p) {
    return std::bit_cast<float>(get_le_u32(p));
}

inline double get_le_f64(const unsigned char* p) {
    return std::bit_cast<double>(get_le_u64(p));
}

// Appending forms, for records of varying length built in a string.
inline void append_le_u16(std::string& out, std::uint16_t v) {
    unsigned char b[2];
    put_le_u16(b, v);
    out.append(reinterpret_cast<const char*>(b), 2);
}

inline void append_le_u32(std::string& out, std::uint32_t v) {
    unsigned char b[4];
    put_le_u32(b, v);
    out.append(reinterpret_cast<const char*>(b), 4);
}

inline void append_le_f32(std::string& out, float f) {
    append_le_u32(out, std::bit_cast<std::uint32_t>(f));
}

// Reads a file of N-byte records through decode(const unsigned char*). False when the file
// cannot be opened, on a read error, and when a partial record ends it (records then holds the
// whole ones before it).
template <std::size_t N, typename T, typename Decode>
bool read_fixed_records(const std::string& path, std::vector<T>& records, Decode decode) {
    records.clear();
    file_ptr f(std::fopen(path.c_str(), "rb"));
    if (!f) return false;
    std::array<unsigned char, N> b{};
    for (;;) {
        const std::size_t got = std::fread(b.data(), 1, b.size(), f.get());
        if (got == b.size()) {
            records.push_back(decode(b.data()));
            continue;
        }
        return got == 0 && !std::ferror(f.get());
    }
}

// Writes every record as encode(record) (a std::array of bytes); false on any failed write or
// close.
template <typename T, typename Encode>
bool write_fixed_records(const std::string& path, const std::vector<T>& records, Encode encode) {
    file_ptr f(std::fopen(path.c_str(), "wb"));
    if (!f) return false;
    for (const T& r : records) {
        const auto b = encode(r);
        if (std::fwrite(b.data(), 1, b.size(), f.get()) != b.size()) return false;
    }
    return std::fclose(f.release()) == 0;
}

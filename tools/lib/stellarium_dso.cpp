/*
 * Decodes a gzip'd big-endian record stream into stellarium_dso entries, and collects English
 * names from a text table. The binary path inflates the whole file into memory, then walks it with
 * one cursor whose failure flag is tested after each record instead of after each read. Fields are
 * known only by their position, so those not kept must still be read in turn.
 */
#include "tools/lib/stellarium_dso.h"

#include <zlib.h>

#include <bit>
#include <cstdint>
#include <fstream>
#include <sstream>

namespace {

// Cursor over bytes it doesn't own. Once ok turns false nothing sets it back, so a run of reads
// can be checked once at its end; values read after a failure mean nothing.
struct qt_stream {
    const std::vector<unsigned char>& b;
    std::size_t at = 0;
    bool ok = true;
    std::uint32_t u32() {
        if (b.size() - at < 4 || at > b.size()) {
            ok = false;
            return 0;
        }
        const std::uint32_t v = (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) |
                                (std::uint32_t(b[at + 2]) << 8) | b[at + 3];
        at += 4;
        return v;
    }
    double f64() {
        // Separate declarators run left to right, so the high word is read first. Two u32() calls
        // inside one expression would have no fixed order.
        const std::uint64_t hi = u32(), lo = u32();
        return std::bit_cast<double>((hi << 32) | lo);
    }
    // QString: byte length (0xffffffff null) then UTF-16BE; kept as ASCII, others as '?'.
    std::string text() {
        const std::uint32_t n = u32();
        // A null string is valid and comes back empty with ok still true.
        if (!ok || n == 0xffffffffu) return {};
        if (n % 2 != 0 || n > b.size() - at) {
            ok = false;
            return {};
        }
        std::string s;
        for (std::uint32_t i = 0; i < n; i += 2) {
            const unsigned c = (unsigned(b[at + i]) << 8) | b[at + i + 1];
            s += c < 128 ? static_cast<char>(c) : '?';
        }
        at += n;
        return s;
    }
};

}  // namespace

bool parse_stellarium_dso(const std::vector<unsigned char>& bytes, std::vector<stellarium_dso>& out,
                          std::string& error) {
    out.clear();
    qt_stream s{bytes};
    const std::string version = s.text(), edition = s.text();
    if (!s.ok || version != "3.16") {
        error = "not a version 3.16 deep-sky catalogue (" + version + ")";
        return false;
    }
    while (s.ok && s.at < bytes.size()) {
        stellarium_dso d;
        d.id = s.u32();
        d.ra = s.f64();
        d.dec = s.f64();
        d.b_mag = s.f64();
        d.v_mag = s.f64();
        d.type = s.u32();
        d.morphology = s.text();
        d.major_axis = s.f64();
        s.f64();  // minor axis
        s.u32();  // orientation
        for (int i = 0; i < 4; ++i) s.f64();  // redshift, its error, parallax, its error
        d.distance = s.f64();
        s.f64();
        unsigned numbers[14];
        for (unsigned& n : numbers) n = s.u32();
        d.ngc = numbers[0];
        d.ic = numbers[1];
        d.messier = numbers[2];
        d.pgc = numbers[12];
        d.ugc = numbers[13];
        s.text();  // Ced
        s.u32();   // Arp
        s.u32();   // VV
        for (int i = 0; i < 7; ++i) s.text();  // PK, PN G, SNR G, ACO, HCG, ESO, VdBH
        for (int i = 0; i < 5; ++i) s.u32();   // DWB, Tr, St, Ru, VdB-Ha
        // Leaves before the push, so out holds complete records only, even when the parse fails.
        if (!s.ok) break;
        out.push_back(d);
    }
    if (!s.ok) {
        error = "truncated record after " + std::to_string(out.size()) + " objects";
        return false;
    }
    return true;
}

bool read_stellarium_dso(const std::string& path, std::vector<stellarium_dso>& out,
                         std::string& error) {
    // zlib's gzopen also reads a file that isn't gzip'd, passing its bytes through unchanged.
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f) {
        error = "cannot open " + path;
        return false;
    }
    std::vector<unsigned char> bytes;
    unsigned char buffer[65536];
    int got;
    while ((got = gzread(f, buffer, sizeof buffer)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
    // gzread gives 0 at the end of the data and a negative number on an error.
    const bool failed = got < 0;
    gzclose(f);
    if (failed) {
        error = "cannot decompress " + path;
        return false;
    }
    return parse_stellarium_dso(bytes, out, error);
}

std::map<std::string, std::string> read_stellarium_dso_names(const std::string& path) {
    std::map<std::string, std::string> names;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        // The designation is looked for in the first 20 characters; extraction drops the padding,
        // so "NGC  224" gives the key "NGC 224".
        std::istringstream fields(line.substr(0, 20));
        std::string catalogue, number;
        if (!(fields >> catalogue >> number)) continue;
        const std::size_t open = line.find("_(\""), close = line.find("\")", open + 3);
        if (open == std::string::npos || close == std::string::npos) continue;
        // emplace leaves an existing key alone, which makes the first name win.
        names.emplace(catalogue + " " + number, line.substr(open + 3, close - open - 3));
    }
    return names;
}

// "path.dat": written and read without the C library's number conversions, so that a
// decimal-comma locale (Qt sets the user's) neither writes nor expects commas.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/control_commands.h"
#include "app/replicated_settings.h"
#include "presentation/camera_path.h"
#include "solar_system/time_hub.h"

namespace {

// printf's %le: six digits after the point and at least two exponent digits.
void put_double(std::string& out, double v) {
    // The longest finite result, such as -1.797693e+308, takes 14 characters, so the conversion
    // cannot run out of room. to_chars writes no terminating zero, hence the append by range.
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific, 6);
    out.append(buffer, r.ptr);
}

// Writes the key, the values with one blank between them and a newline. The key brings its own
// colon, which parse_path_file looks for.
void put_line(std::string& out, const char* key, std::initializer_list<double> values) {
    out += key;
    bool first = true;
    for (double v : values) {
        if (!first) out += ' ';
        first = false;
        put_double(out, v);
    }
    out += '\n';
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    // The carriage return is dropped at the end only, so files with CRLF line ends read like those
    // with plain newlines.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Numbers separated by blanks, exactly count of them (a scanf-like leading '+' is allowed).
bool parse_doubles(std::string_view s, double* out, int count) {
    // Values go straight into out, so after a failure the first ones may already be overwritten;
    // use them only when the result is true. For a count of 3, "1 2" fails on the missing third
    // number and "1 2 3 4" on the rest left over.
    for (int i = 0; i < count; ++i) {
        s = trimmed(s);
        // from_chars does not accept a plus sign itself.
        if (!s.empty() && s.front() == '+') s.remove_prefix(1);
        // A number out of range fails here, but "inf" and "nan" are accepted, which is why the
        // callers test for finite values afterwards.
        const auto r = std::from_chars(s.data(), s.data() + s.size(), out[i]);
        if (r.ec != std::errc()) return false;
        s.remove_prefix(static_cast<std::size_t>(r.ptr - s.data()));
        // A number must end at a blank or at the end of the text: "1,5" stops at the comma and is
        // refused rather than read as 1.
        if (!s.empty() && s.front() != ' ' && s.front() != '\t' && s.front() != '\r') return false;
    }
    return trimmed(s).empty();
}

// The whole trimmed text must be one integer that fits 32 bits. "12x" returns false although out
// has already become 12, so a caller must discard out on failure.
bool parse_int(std::string_view s, std::int32_t& out) {
    s = trimmed(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool starts_with(std::string_view s, std::string_view prefix) {
    // substr shortens the range when s is shorter than the prefix, so a short line simply compares
    // unequal.
    return s.substr(0, prefix.size()) == prefix;
}

bool finite3(const vec3d& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Why a frame cannot be played, or "" when it can.
std::string frame_fault(const key_frame& f) {
    if (!finite3(f.tp)) return "the target point is not finite";
    // The squared length of the quaternion. It need not be 1: any length above about 1e-6 passes,
    // and nothing is normalised here.
    const double n = f.orientation.w * f.orientation.w + f.orientation.x * f.orientation.x +
                     f.orientation.y * f.orientation.y + f.orientation.z * f.orientation.z;
    if (!std::isfinite(n) || !(n > 1e-12)) return "the orientation is not a rotation";
    // The scale was narrowed to float before this test, so a tiny positive number in the file,
    // such as 1e-60, has become 0 and is refused.
    if (!std::isfinite(f.sc) || !(f.sc > 0)) return "the scale is not a positive number";
    if (!std::isfinite(f.Lr) || !(f.Lr > 0)) return "L_ref is not a positive number";
    // An interval counts output frames; with 0 a key frame would own none of them.
    if (f.it < 1) return "the interval is less than 1";
    return "";
}

}  // namespace

// Builds the whole text in memory: the date line, a blank line, then one record per key frame
// closed by a blank line. count may be smaller than the vector, because the pool keeps entries
// beyond the end of the path; the loop stops at whichever ends first.
std::string format_path_file(double julian_date, const std::vector<key_frame>& frames, int count) {
    std::string out = "JD = ";
    char buffer[64];
    // %lf: six digits after the point.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, julian_date, std::chars_format::fixed, 6);
    out.append(buffer, r.ptr);
    out += "\n\n";
    for (int i = 0; i < count && i < static_cast<int>(frames.size()); ++i) {
        const key_frame& f = frames[static_cast<std::size_t>(i)];
        out += "Frame = " + std::to_string(i) + "\n";
        put_line(out, "tp:", {f.tp.x, f.tp.y, f.tp.z});
        put_line(out, "cm:", {f.cm.x, f.cm.y, f.cm.z});
        put_line(out, "or:", {f.orientation.w, f.orientation.x, f.orientation.y, f.orientation.z});
        put_line(out, "sc:", {double(f.sc)});
        put_line(out, "Lr:", {double(f.Lr)});
        out += "it:" + std::to_string(f.it) + "\n";
        out += "ty:" + std::to_string(f.ty) + "\n";
        out += "fx:" + std::to_string(f.fx) + "\n\n";
    }
    return out;
}

// Reads the text without touching the path itself; the caller decides what to do with the frames,
// date and errors returned. A faulty record is dropped with one message and the following records
// are still read.
path_file_contents parse_path_file(std::string_view text, const std::vector<key_frame>& base) {
    path_file_contents c;
    std::vector<std::string_view> lines;
    // Splits into views of the caller's text, with no copies. A last line without a newline is
    // kept, and a final newline adds no empty line.
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.push_back(trimmed(text.substr(0, end)));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    std::size_t i = 0;
    // The date is recognised on the very first line only. "JD = 2451545.0" leaves "= 2451545.0",
    // then " 2451545.0", whose blank parse_doubles skips; the equals sign may be absent.
    if (i < lines.size() && starts_with(lines[i], "JD")) {
        std::string_view rest = trimmed(lines[i].substr(2));
        if (starts_with(rest, "=")) rest.remove_prefix(1);
        double jd = 0;
        if (parse_doubles(rest, &jd, 1) && std::isfinite(jd)) {
            c.has_date = true;
            c.julian_date = jd;
        } else {
            c.errors.push_back("line 1: the date is not a number");
        }
        // The line is passed over even when its date was bad, so the frames are still read.
        ++i;
    }
    while (i < lines.size() && lines[i].empty()) ++i;
    // The inner loop stops only at the next "Frame" line or at the end, so records follow one
    // another directly. If the first line that is not blank after the date is something else, no
    // record is read.
    while (i < lines.size() && starts_with(lines[i], "Frame")) {
        const std::size_t record_line = i + 1;
        const std::size_t index = c.frames.size();
        // Fields absent from a record keep the values of base at the same position. The position
        // is the number of frames accepted so far; the number written after "Frame" is not used.
        key_frame f = index < base.size() ? base[index] : key_frame{};
        std::string fault;
        std::size_t fault_line = record_line;
        // Keeps the first fault of a record and its line. Later lines are still consumed, so the
        // next record starts in the right place.
        auto refuse = [&](std::size_t line, const char* field) {
            if (!fault.empty()) return;
            fault = std::string("the field ") + field + " is malformed";
            fault_line = line;
        };
        for (++i; i < lines.size() && !starts_with(lines[i], "Frame"); ++i) {
            const std::string_view l = lines[i];
            const std::size_t n = i + 1;
            // Numbers land here first, so a field that fails halfway does not leave a partly
            // changed vector in f.
            double v[4];
            if (l.empty()) continue;
            if (starts_with(l, "tp:")) {
                if (parse_doubles(l.substr(3), v, 3)) f.tp = {v[0], v[1], v[2]};
                else refuse(n, "tp");
            } else if (starts_with(l, "cm:")) {
                if (parse_doubles(l.substr(3), v, 3)) f.cm = {v[0], v[1], v[2]};
                else refuse(n, "cm");
            } else if (starts_with(l, "or:")) {
                if (parse_doubles(l.substr(3), v, 4)) f.orientation = {v[0], v[1], v[2], v[3]};
                else refuse(n, "or");
            } else if (starts_with(l, "sc:")) {
                if (parse_doubles(l.substr(3), v, 1)) f.sc = static_cast<float>(v[0]);
                else refuse(n, "sc");
            } else if (starts_with(l, "Lr:")) {
                if (parse_doubles(l.substr(3), v, 1)) f.Lr = static_cast<float>(v[0]);
                else refuse(n, "Lr");
            } else if (starts_with(l, "it:")) {
                if (!parse_int(l.substr(3), f.it)) refuse(n, "it");
            } else if (starts_with(l, "ty:")) {
                if (!parse_int(l.substr(3), f.ty)) refuse(n, "ty");
            } else if (starts_with(l, "fx:")) {
                if (!parse_int(l.substr(3), f.fx)) refuse(n, "fx");
            } else {
                // An unknown key refuses the whole record instead of being ignored.
                refuse(n, "name");
            }
        }
        // Values are judged only after all fields are in and only if each was well formed. Such a
        // fault is reported at the record's "Frame" line.
        if (fault.empty()) fault = frame_fault(f);
        if (fault.empty())
            c.frames.push_back(f);
        else
            c.errors.push_back("line " + std::to_string(fault_line) + ": frame refused: " + fault);
    }
    return c;
}

bool write_path_file(const std::string& path, double julian_date) {
    // An empty path returns before the file is opened, so an existing file is not truncated.
    if (path_pool.count <= 0) return false;
    const std::string text = format_path_file(julian_date, path_pool.entries, path_pool.count);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // fclose runs even after a short write, and its result counts, because buffered data may fail
    // to reach the disk only then.
    const bool closed = std::fclose(file) == 0;
    if (!(written && closed)) {
        std::fprintf(stderr, "%s: the camera path could not be written\n", path.c_str());
        return false;
    }
    return true;
}

bool read_path_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    // The temporary string lives until the end of this statement, which is long enough for the
    // parser's views; the result holds no views into it.
    const path_file_contents c = parse_path_file(text.str(), path_pool.entries);
    for (const std::string& e : c.errors) std::fprintf(stderr, "%s %s\n", path.c_str(), e.c_str());
    // The date is handed on before the frames are judged, so a good date counts even if every
    // frame is refused.
    if (c.has_date) set_pending_time(c.julian_date);
    // A file whose every record was refused leaves the path as it was.
    if (c.frames.empty() && !c.errors.empty()) return false;
    // Keeps at least one entry beyond the path, so 3 frames need 4 entries. The vector grows when
    // needed and is not shrunk.
    if (path_pool.entries.size() < c.frames.size() + 1) path_pool.entries.resize(c.frames.size() + 1);
    for (std::size_t i = 0; i < c.frames.size(); ++i) path_pool.entries[i] = c.frames[i];
    // Some good records are enough to replace the path. A file with no records and no errors sets
    // the count to 0.
    path_pool.count = static_cast<int>(c.frames.size());
    // current may equal count, the position past the last key frame, but not exceed it.
    path_pool.current = std::min(path_pool.current, path_pool.count);
    request_redraw();
    return true;
}

// Only the machine that holds the path keeps its file; display machines have none.
bool write_path_file() {
    if (is_display_machine()) return false;
    // A relative name, so writing and reading meet in the same file only if the working directory
    // is the same.
    return write_path_file("path.dat", current_julian_date());
}

bool read_path_file() {
    if (is_display_machine()) return false;
    return read_path_file("path.dat");
}

#include "deep_sky/constellations.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/configuration.h"
#include "foundation/astro.h"
#include "foundation/celestial_frames.h"
#include "foundation/data_files.h"
#include "foundation/math3d.h"
#include "foundation/record_bytes.h"
#include "foundation/text_columns.h"
#include "foundation/text_encoding.h"
#include "foundation/units.h"

std::vector<constellation_record> constellation_list;
std::vector<constellation_figure> constellation_figure_list;

namespace {

constexpr double degree = 3.14159265358979323846 / 180.0;

// Orders beyond this are no drawing's curve; they only cost time.
constexpr int max_bspline_order = 32;

std::string data_path(const char* name) {
    return data_file_path(data_directory(data_dir_data), name);
}

// Little-endian fields of the illustration file; every count is checked against the bytes left,
// so a broken count can neither overrun the data nor ask for a huge list.
struct figure_reader {
    std::string_view bytes;
    std::size_t pos = 0;

    std::size_t left() const { return bytes.size() - pos; }
    const unsigned char* at() const {
        return reinterpret_cast<const unsigned char*>(bytes.data() + pos);
    }
    bool u8(std::uint8_t& v) {
        if (left() < 1) return false;
        v = at()[0];
        pos += 1;
        return true;
    }
    bool i32(std::int32_t& v) {
        if (left() < 4) return false;
        v = static_cast<std::int32_t>(get_le_u32(at()));
        pos += 4;
        return true;
    }
    bool f32(float& v) {
        if (left() < 4) return false;
        v = get_le_f32(at());
        pos += 4;
        return true;
    }
    bool skip(std::size_t n) {
        if (left() < n) return false;
        pos += n;
        return true;
    }
    // A count of items of at least item_bytes each that the rest of the file can hold.
    bool count(std::int32_t& n, std::size_t item_bytes) {
        return i32(n) && n >= 0 && static_cast<std::size_t>(n) <= left() / item_bytes;
    }
    bool floats(std::vector<float>& out, std::size_t n) {
        out.resize(n);
        for (float& f : out)
            if (!f32(f)) return false;
        return true;
    }
};

using plane_line = std::vector<plane_point>;

// 25 points, a = 0, 15, ..., 360 degrees.
plane_line ellipse_points(double cx, double cy, double ax, double ay, double ratio) {
    plane_line line;
    for (int step = 0; step <= 24; ++step) {
        const double a = step * 15.0 * degree;
        line.push_back({cx + ax * std::cos(a) - ay * ratio * std::sin(a),
                        cy + ay * std::cos(a) + ax * ratio * std::sin(a)});
    }
    return line;
}

bool read_polylines(figure_reader& in, std::vector<plane_line>& lines) {
    std::int32_t count = 0;
    if (!in.count(count, 4)) return false;
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t n = 0;
        std::vector<float> xy;
        if (!in.count(n, 8) || !in.floats(xy, 2 * static_cast<std::size_t>(n))) return false;
        plane_line line;
        for (std::size_t p = 0; p + 1 < xy.size(); p += 2) line.push_back({xy[p], xy[p + 1]});
        lines.push_back(std::move(line));
    }
    return true;
}

bool read_bsplines(figure_reader& in, std::vector<plane_line>& lines) {
    std::int32_t count = 0;
    if (!in.count(count, 12)) return false;
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t k = 0, nk = 0, m = 0;
        std::vector<float> knots, xy;
        if (!in.i32(k) || !in.count(nk, 4) || !in.floats(knots, static_cast<std::size_t>(nk)) ||
            !in.count(m, 8) || !in.floats(xy, 2 * static_cast<std::size_t>(m)))
            return false;
        // A curve that cannot be evaluated is read past and draws nothing.
        if (k < 0 || k >= max_bspline_order) continue;
        bspline_curve curve;
        init_bspline_curve(curve, k + 1);
        set_bspline_knots(curve, nk, knots.data());
        set_bspline_points(curve, m, xy.data());
        plane_line line = sample_bspline(curve);
        if (!line.empty()) lines.push_back(std::move(line));
    }
    return true;
}

bool read_circles(figure_reader& in, std::vector<plane_line>& lines) {
    std::int32_t count = 0;
    if (!in.count(count, 12)) return false;
    for (std::int32_t i = 0; i < count; ++i) {
        std::vector<float> v;
        if (!in.floats(v, 3)) return false;
        lines.push_back(ellipse_points(v[0], v[1], v[2], 0, 1));
    }
    return true;
}

bool read_ellipses(figure_reader& in, std::vector<plane_line>& lines) {
    std::int32_t count = 0;
    if (!in.count(count, 20)) return false;
    for (std::int32_t i = 0; i < count; ++i) {
        std::vector<float> v;
        if (!in.floats(v, 5)) return false;
        lines.push_back(ellipse_points(v[0], v[1], v[2], v[3], v[4]));
    }
    return true;
}

// The centre of the figure's points and the widest angle from it to any of them.
void set_figure_cap(constellation_figure& figure) {
    double x = 0, y = 0, z = 0;
    for (const auto& line : figure.polylines)
        for (const vec3f& p : line) x += p.x, y += p.y, z += p.z;
    const double n = std::sqrt(x * x + y * y + z * z);
    figure.centre = {0, 0, 1};
    figure.cos_radius = -1;
    if (!(n > 0) || !std::isfinite(n)) return;
    figure.centre = {static_cast<float>(x / n), static_cast<float>(y / n),
                     static_cast<float>(z / n)};
    double lowest = 1;
    for (const auto& line : figure.polylines)
        for (const vec3f& p : line) lowest = std::min(lowest, (p.x * x + p.y * y + p.z * z) / n);
    // Float points: widen the cap a little so that no point lies outside it by rounding.
    figure.cos_radius = static_cast<float>(std::max(-1.0, lowest - 1e-4));
}

// One figure; false when its bytes end inside it or a chunk is of no known type.
bool read_figure(figure_reader& in, constellation_figure& figure) {
    std::uint8_t n = 0;
    float z = 0;
    std::vector<float> m;
    if (!in.u8(n) || !in.skip(n) || !in.f32(z) || !in.floats(m, 9)) return false;
    std::vector<plane_line> lines;
    // Chunks until type 0 or the end of the file.
    while (in.left() > 0) {
        std::int32_t type = 0;
        if (!in.i32(type)) return false;
        if (type == 0) break;
        bool ok = false;
        switch (type) {
            case 1:
                ok = read_polylines(in, lines);
                break;
            case 2:
                ok = read_bsplines(in, lines);
                break;
            case 3:
                ok = read_circles(in, lines);
                break;
            case 4:
                ok = read_ellipses(in, lines);
                break;
            default:
                ok = false;
        }
        if (!ok) return false;
    }
    // Plane point (x, y) at depth z -> the sky: v = (x, y, z) / |.|, p = E M v, kept as p / |p|.
    mat3d plane_to_eq;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) plane_to_eq.m[r][c] = m[static_cast<std::size_t>(3 * r + c)];
    const mat3d to_scene = mat3d_mul(celestial_frames().eq_to_ecl, plane_to_eq);
    figure.polylines.clear();
    for (const plane_line& line : lines) {
        std::vector<vec3f> sky;
        sky.reserve(line.size());
        for (const plane_point& q : line) {
            const vec3d p = mat3d_mul_vec3d(to_scene, vec3d{q.x, q.y, z});
            const double length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
            // A point at the plane's origin or with broken numbers has no direction.
            if (!(length > 0) || !std::isfinite(length)) continue;
            sky.push_back({static_cast<float>(p.x / length), static_cast<float>(p.y / length),
                           static_cast<float>(p.z / length)});
        }
        figure.polylines.push_back(std::move(sky));
    }
    set_figure_cap(figure);
    return true;
}

}  // namespace

double constellation_fade_end() {
    return 1000.0 * parsecs_per_au;
}

double constellation_fade_start() {
    return 0.4 * constellation_fade_end();
}

constellation_record make_constellation_record(const constellation_file_record& f) {
    constellation_record r;
    // A file written elsewhere may hold longer strings than the record's fields: they are cut
    // to the field on a character boundary.
    r.abbreviation = utf8_fit_bytes(text_to_utf8(f.abbreviation), constellation_string_limits[0]);
    r.name_en = utf8_fit_bytes(text_to_utf8(f.name_en), constellation_string_limits[2]);
    r.name_ja = utf8_fit_bytes(text_to_utf8(f.name_ja), constellation_string_limits[4]);
    r.name_ja_label = r.name_ja + "{座|ざ}";
    const double ra = f.label_ra_deg * degree, dec = f.label_dec_deg * degree;
    r.label_direction = {static_cast<float>(std::cos(dec) * std::cos(ra)),
                         static_cast<float>(std::cos(dec) * std::sin(ra)),
                         static_cast<float>(std::sin(dec))};
    r.stick_lines = f.stick_lines;
    r.boundary = f.boundary;
    return r;
}

bool read_constellations(const std::string& path) {
    constellation_list.clear();
    std::string bytes;
    if (!read_file_bytes(path, bytes)) return false;
    for (const constellation_file_record& record : decode_constellation_file(bytes))
        constellation_list.push_back(make_constellation_record(record));
    return true;
}

bool read_constellations() {
    return read_constellations(data_path("constellation_HIP.dat"));
}

std::vector<constellation_figure> decode_constellation_figures(std::string_view bytes) {
    std::vector<constellation_figure> figures;
    figure_reader in{bytes, 0};
    while (in.left() > 0) {
        constellation_figure figure;
        if (!read_figure(in, figure)) break;
        figures.push_back(std::move(figure));
    }
    return figures;
}

bool read_constellation_figures(const std::string& path) {
    constellation_figure_list.clear();
    std::string bytes;
    if (!read_file_bytes(path, bytes)) return false;
    constellation_figure_list = decode_constellation_figures(bytes);
    return true;
}

bool read_constellation_figures() {
    // No source of illustrations ships: without the file the layer is simply left out.
    return read_constellation_figures(data_path("cnst_illust.dat"));
}


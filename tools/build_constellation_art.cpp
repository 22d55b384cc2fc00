// Builds "cnst_illust.dat" from Stellarium's western constellation art: each picture's figure is
// traced with potrace into cubic Bezier outlines, written as B-spline curves in the picture's
// plane, and the plane and matrix are set so that the picture's three anchor pixels land on
// their HIP stars (positions from the "hip.dat" built before).
//
// Usage: build_constellation_art --art DIR --hip hip.dat OUT
#include <potracelib.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "deep_sky/star_catalogue_format.h"
#include "foundation/image_buffer.h"
#include "foundation/image_files.h"
#include "foundation/math3d.h"
#include "tools/lib/constellation_art.h"

namespace {

constexpr double degree = 3.14159265358979323846 / 180.0;

// The figures are grey on black with dark ink lines inside: above this level is the figure,
// so its outline and the ink strokes inside it are traced.
constexpr int figure_threshold = 40;
// Specks below this many pixels are dropped; a coarser fit keeps the curve count low enough to
// draw every frame.
constexpr int speck_pixels = 60;
// Passed to potrace as opttolerance: a larger value lets it join more neighbouring Bezier pieces
// into one, at the cost of a looser outline.
constexpr double fit_tolerance = 1.0;

// unique_ptr calls its deleter only for a non-null pointer, so a failed fopen does not reach
// fclose.
struct file_closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Gives unit vectors keyed by HIP number, with x towards right ascension 0 and z towards the north
// pole: right ascension 90, declination 0 becomes (0, 1, 0). If a number occurs twice, emplace
// keeps the first record. A file that cannot be opened gives an empty map, which main reports as
// an error.
std::map<std::int32_t, vec3d> read_star_directions(const std::string& path) {
    std::map<std::int32_t, vec3d> stars;
    std::unique_ptr<std::FILE, file_closer> f(std::fopen(path.c_str(), "rb"));
    if (!f) return stars;
    hip_file_record r;
    while (read_hip_record(f.get(), r)) {
        const double a = r.ra_deg * degree, d = r.dec_deg * degree;
        stars.emplace(r.hip,
                      vec3d{std::cos(d) * std::cos(a), std::cos(d) * std::sin(a), std::sin(d)});
    }
    return stars;
}

// The picture's brightness (alpha applied) at (x, y), y from the top.
int brightness(const image_buffer& image, int x, int y) {
    const int row = image.height - 1 - y;  // rows are stored bottom-up
    const std::size_t at = (static_cast<std::size_t>(row) * static_cast<std::size_t>(image.width) +
                            static_cast<std::size_t>(x)) *
                           static_cast<std::size_t>(image.channels);
    const std::uint8_t* p = &image.pixels[at];
    // Each case yields 0 to 255, the scale of figure_threshold. Alpha scales the grey value, so a
    // fully transparent white pixel counts as black, and one with alpha 51 counts as 51.
    switch (image.channels) {
        case 1:
            return p[0];
        case 2:
            return p[0] * p[1] / 255;
        case 3:
            return (p[0] + p[1] + p[2]) / 3;
        default:
            return (p[0] + p[1] + p[2]) / 3 * p[3] / 255;
    }
}

// The traced outlines in potrace's coordinates (pixels, y up from the bottom edge).
struct traced_picture {
    std::vector<traced_outline> outlines;
    // Set only once potrace has finished its trace. The outline list may still be empty then, so
    // callers check both.
    bool ok = false;
};

// Packs the thresholded picture into a potrace bitmap, traces it and copies each path into an
// outline made of cubic pieces only. The copies stay valid after the potrace state is freed on
// return.
traced_picture trace_picture(const image_buffer& image) {
    traced_picture result;
    const int w = image.width, h = image.height;
    constexpr int bits = 8 * sizeof(potrace_word);
    // Words per scan line, rounded up so that a partly used last word is counted: with 64-bit
    // words a width of 100 needs (100 + 63) / 64 = 2.
    const int dy = (w + bits - 1) / bits;
    // Starts at zero because the loop below only sets bits. The leftmost pixel of a word is its
    // highest bit: with 64-bit words, x = 70 is bit 57 of the line's second word.
    std::vector<potrace_word> map(static_cast<std::size_t>(dy) * static_cast<std::size_t>(h), 0);
    // Scan line j is potrace's y = j, counted from the bottom.
    for (int j = 0; j < h; ++j)
        for (int x = 0; x < w; ++x)
            if (brightness(image, x, h - 1 - j) > figure_threshold)
                map[static_cast<std::size_t>(j) * static_cast<std::size_t>(dy) +
                    static_cast<std::size_t>(x / bits)] |= potrace_word{1} << (bits - 1 - x % bits);
    // The bitmap only borrows the words of map, so map must stay alive and keep its size until
    // potrace_trace returns.
    potrace_bitmap_t bitmap{w, h, dy, map.data()};
    std::unique_ptr<potrace_param_t, void (*)(potrace_param_t*)> param(potrace_param_default(),
                                                                       potrace_param_free);
    if (!param) return result;
    param->turdsize = speck_pixels;
    param->opttolerance = fit_tolerance;
    std::unique_ptr<potrace_state_t, void (*)(potrace_state_t*)> state(
        potrace_trace(param.get(), &bitmap), potrace_state_free);
    // potrace can return a state for a trace it did not complete, so a non-null pointer alone is
    // not enough.
    if (!state || state->status != POTRACE_STATUS_OK) return result;
    // Following next visits outer borders and holes alike; each closed path becomes an outline of
    // its own.
    for (const potrace_path_t* path = state->plist; path; path = path->next) {
        const potrace_curve_t& c = path->curve;
        if (c.n <= 0) continue;
        traced_outline outline;
        // The path is closed, so the end point of its last segment is also where the first segment
        // starts.
        const potrace_dpoint_t& s = c.c[c.n - 1][2];
        outline.start = {s.x, s.y};
        art_point from = outline.start;
        for (int i = 0; i < c.n; ++i) {
            const potrace_dpoint_t* p = c.c[i];
            const art_point end{p[2].x, p[2].y};
            // For a curve segment p[0] and p[1] are the control points and p[2] is the end. For a
            // corner p[0] is unused, p[1] is the corner itself and p[2] is again the end.
            if (c.tag[i] == POTRACE_CURVETO) {
                outline.pieces.push_back({{p[0].x, p[0].y}, {p[1].x, p[1].y}, end});
            } else {
                // A corner: two straight pieces through the corner point.
                const art_point v{p[1].x, p[1].y};
                // Control points at one and two thirds of the way make a cubic Bezier that runs
                // straight at even speed: from 0 to 9 they lie at 3 and 6.
                const auto line = [](art_point a, art_point b) {
                    return bezier_piece{{a.x + (b.x - a.x) / 3, a.y + (b.y - a.y) / 3},
                                        {a.x + 2 * (b.x - a.x) / 3, a.y + 2 * (b.y - a.y) / 3},
                                        b};
                };
                outline.pieces.push_back(line(from, v));
                outline.pieces.push_back(line(v, end));
            }
            // A segment does not store its own start, so the next corner takes it from here.
            from = end;
        }
        result.outlines.push_back(std::move(outline));
    }
    result.ok = true;
    return result;
}

// Flips y, since potrace counts up from the bottom edge and picture_to_plane is given y from the
// top: in a picture 512 high, y = 500 becomes 12. Outlines and anchors must go through the same
// mapping, or the figure would shift against its stars.
art_point to_plane(const art_point& potrace_point, int width, int height) {
    return picture_to_plane(potrace_point.x, height - potrace_point.y, width, height);
}

}  // namespace

// Returns 2 for wrong usage and 1 when the stars, the list or the output file fail. A single
// picture that cannot be used is listed at the end and does not change the exit status.
int main(int argc, char** argv) {
    std::string art_dir = "/usr/share/stellarium/skycultures/western", hip_path, out_path;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if ((arg == "--art" || arg == "--hip") && i + 1 < argc) {
            (arg == "--art" ? art_dir : hip_path) = argv[++i];
        } else if (out_path.empty() && !arg.starts_with("--")) {
            // Only the first plain argument is taken as the output. A second one, an unknown
            // option or an option without its value ends in the usage message.
            out_path = argv[i];
        } else {
            std::fprintf(stderr, "usage: build_constellation_art --art DIR --hip hip.dat OUT\n");
            return 2;
        }
    }
    if (hip_path.empty() || out_path.empty()) {
        std::fprintf(stderr, "usage: build_constellation_art --art DIR --hip hip.dat OUT\n");
        return 2;
    }
    const std::map<std::int32_t, vec3d> stars = read_star_directions(hip_path);
    if (stars.empty()) {
        std::fprintf(stderr, "build_constellation_art: no stars in %s\n", hip_path.c_str());
        return 1;
    }
    std::ifstream list(art_dir + "/constellationsart.fab");
    if (!list) {
        std::fprintf(stderr, "build_constellation_art: no constellationsart.fab in %s\n",
                     art_dir.c_str());
        return 1;
    }

    std::string bytes;
    int figures = 0;
    std::size_t curves_total = 0, pieces_total = 0;
    std::vector<std::string> left_out;
    std::string line;
    while (std::getline(list, line)) {
        art_entry entry;
        if (!parse_art_line(line, entry)) continue;
        // Returns the reason for leaving the picture out, or an empty string on success. The
        // totals and bytes change only after the last check, so a rejected picture adds nothing to
        // either.
        const std::string why = [&]() -> std::string {
            image_buffer image;
            if (!load_png(art_dir + "/" + entry.picture, image) || image.width <= 0)
                return "picture not readable";
            std::array<art_point, 3> anchors;
            std::array<vec3d, 3> directions;
            // Index i ties each anchor's place in the picture to its star's direction; the solver
            // gets both arrays in this same order.
            for (std::size_t i = 0; i < 3; ++i) {
                const auto found = stars.find(entry.anchors[i].hip);
                if (found == stars.end())
                    return "anchor star HIP " + std::to_string(entry.anchors[i].hip) +
                           " not in the catalogue";
                directions[i] = found->second;
                anchors[i] = picture_to_plane(entry.anchors[i].x, entry.anchors[i].y, image.width,
                                              image.height);
            }
            art_plane plane;
            if (!solve_art_plane(anchors, directions, plane)) return "anchors fix no plane";
            const traced_picture traced = trace_picture(image);
            if (!traced.ok || traced.outlines.empty()) return "tracing found no outline";
            std::vector<art_bspline> curves;
            for (const traced_outline& o : traced.outlines) {
                traced_outline plane_outline{to_plane(o.start, image.width, image.height), {}};
                for (const bezier_piece& p : o.pieces)
                    plane_outline.pieces.push_back({to_plane(p.c1, image.width, image.height),
                                                    to_plane(p.c2, image.width, image.height),
                                                    to_plane(p.end, image.width, image.height)});
                curves.push_back(outline_to_bspline(plane_outline));
                pieces_total += plane_outline.pieces.size();
            }
            curves_total += curves.size();
            append_art_figure(bytes, entry.abbreviation, plane, curves);
            ++figures;
            return {};
        }();
        if (!why.empty())
            left_out.push_back(entry.abbreviation + " (" + entry.picture + "): " + why);
    }

    // Opened only after all pictures are done, because "wb" empties an existing file at once.
    // release hands the stream to fclose so that it is closed a single time, and the result counts
    // because buffered bytes may fail to reach the disk only then.
    std::unique_ptr<std::FILE, file_closer> out(std::fopen(out_path.c_str(), "wb"));
    if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out.get()) != bytes.size() ||
        std::fclose(out.release()) != 0) {
        std::fprintf(stderr, "build_constellation_art: cannot write %s\n", out_path.c_str());
        return 1;
    }
    std::printf("cnst_illust.dat: %d figures, %zu curves, %zu Bezier pieces\n", figures,
                curves_total, pieces_total);
    for (const std::string& s : left_out) std::printf("  left out: %s\n", s.c_str());
    return 0;
}

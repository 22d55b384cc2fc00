/*
 * Ties a constellation picture to the sky by three anchor stars and serialises its outlines. An
 * art line supplies the anchors, which picture_to_plane turns into plane points; solve_art_plane
 * fits the matrix that carries these onto the star vectors, and art_plane_direction applies it to
 * other points. Traced outlines become B-splines, which append_art_figure writes behind the plane
 * and matrix. No state is shared, but outlines must use the same plane coordinates as the anchors,
 * since the matrix fits no others.
 */
#include "tools/lib/constellation_art.h"

#include <cmath>
#include <sstream>

#include "foundation/math3d.h"
#include "foundation/record_bytes.h"

bool parse_art_line(std::string_view line, art_entry& entry) {
    const std::string text(line);
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos || text[first] == '#') return false;
    std::istringstream in(text);
    art_entry e;
    if (!(in >> e.abbreviation >> e.picture)) return false;
    for (art_anchor& a : e.anchors)
        if (!(in >> a.x >> a.y >> a.hip)) return false;
    // Assigned only after all eleven fields were read, so a refused line leaves the caller's entry
    // as it was.
    entry = std::move(e);
    return true;
}

// Both axes are divided by the width, which keeps the picture's proportions. In a picture 400 wide
// and 600 high, pixel (100, 150) becomes (-0.25, 0.375).
art_point picture_to_plane(double x, double y, int width, int height) {
    const double w = width > 0 ? width : 1;
    return {x / w - 0.5, (height - y) / w - 0.5 * height / w};
}

bool solve_art_plane(const std::array<art_point, 3>& anchors, const std::array<vec3d, 3>& stars,
                     art_plane& plane) {
    const double z = 1.0;
    // A: columns (x_i, y_i, z); M = S A^-1 with S the stars as columns.
    double a[3][3];
    for (int i = 0; i < 3; ++i) {
        a[0][i] = anchors[static_cast<std::size_t>(i)].x;
        a[1][i] = anchors[static_cast<std::size_t>(i)].y;
        a[2][i] = z;
    }
    const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                       a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                       a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    // Twice the anchors' triangle area, in picture widths squared: a sliver fixes no plane.
    if (!(std::fabs(det) > 1e-4)) return false;
    const vec3d s1 = stars[0], s2 = stars[1], s3 = stars[2];
    const vec3d n = cross_vec3d(subtract_vec3d(s2, s1), subtract_vec3d(s3, s1));
    const double nl = length_vec3d(n);
    // With unit star vectors the quotient is the distance of their plane from the sphere's centre.
    // At the limit of 0.25 the stars lie on a circle of about 75.5 degrees radius. Coinciding
    // stars give no normal and fail the first test.
    if (!(nl > 0) || std::fabs(dot_vec3d(n, s1)) / nl < 0.25) return false;
    double inv[3][3];
    inv[0][0] = (a[1][1] * a[2][2] - a[1][2] * a[2][1]) / det;
    inv[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) / det;
    inv[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) / det;
    inv[1][0] = (a[1][2] * a[2][0] - a[1][0] * a[2][2]) / det;
    inv[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) / det;
    inv[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) / det;
    inv[2][0] = (a[1][0] * a[2][1] - a[1][1] * a[2][0]) / det;
    inv[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) / det;
    inv[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) / det;
    const double s[3][3] = {{s1.x, s2.x, s3.x}, {s1.y, s2.y, s3.y}, {s1.z, s2.z, s3.z}};
    // Written only after both refusals above, so a failed call leaves plane unchanged. The
    // row-major index 3 r + c is the one art_plane_direction reads.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            double v = 0;
            for (int j = 0; j < 3; ++j) v += s[r][j] * inv[j][c];
            plane.m[static_cast<std::size_t>(3 * r + c)] = static_cast<float>(v);
        }
    plane.z = static_cast<float>(z);
    return true;
}

vec3d art_plane_direction(const art_plane& plane, const art_point& p) {
    const double v[3] = {p.x, p.y, plane.z};
    vec3d d;
    double* out[3] = {&d.x, &d.y, &d.z};
    for (int r = 0; r < 3; ++r) {
        double sum = 0;
        for (int c = 0; c < 3; ++c) sum += plane.m[static_cast<std::size_t>(3 * r + c)] * v[c];
        *out[r] = sum;
    }
    // Between the anchors the mapped point lies inside the sphere: halfway between two stars 90
    // degrees apart its length is about 0.707.
    return normalize_vec3d(d);
}

art_bspline outline_to_bspline(const traced_outline& outline) {
    art_bspline b;
    b.k = 3;
    const std::size_t n = outline.pieces.size();
    if (n == 0) return b;
    b.points.reserve(3 * n + 1);
    b.points.push_back(outline.start);
    for (const bezier_piece& piece : outline.pieces) {
        b.points.push_back(piece.c1);
        b.points.push_back(piece.c2);
        b.points.push_back(piece.end);
    }
    // 4 + 3 (n - 1) + 4 = m + 4 knots for m = 3 n + 1 control points.
    b.knots.assign(4, 0.0f);
    // Two pieces give 7 control points and the 11 knots 0,0,0,0, 1,1,1, 2,2,2,2.
    for (std::size_t i = 1; i < n; ++i) b.knots.insert(b.knots.end(), 3, static_cast<float>(i));
    b.knots.insert(b.knots.end(), 4, static_cast<float>(n));
    return b;
}

void append_art_figure(std::string& out, const std::string& abbreviation, const art_plane& plane,
                       const std::vector<art_bspline>& curves) {
    const std::string name = abbreviation.substr(0, 255);
    out += static_cast<char>(static_cast<unsigned char>(name.size()));
    out += name;
    append_le_f32(out, plane.z);
    for (float v : plane.m) append_le_f32(out, v);
    // The curve count precedes the curves in the record, so the usable ones are gathered first. An
    // outline without pieces has no points and drops out here.
    std::vector<const art_bspline*> kept;
    for (const art_bspline& c : curves)
        if (c.points.size() >= 2 && c.knots.size() == c.points.size() + 4) kept.push_back(&c);
    if (!kept.empty()) {
        append_le_u32(out, 2);
        append_le_u32(out, static_cast<std::uint32_t>(kept.size()));
        for (const art_bspline* c : kept) {
            append_le_u32(out, static_cast<std::uint32_t>(c->k));
            append_le_u32(out, static_cast<std::uint32_t>(c->knots.size()));
            for (float k : c->knots) append_le_f32(out, k);
            append_le_u32(out, static_cast<std::uint32_t>(c->points.size()));
            for (const art_point& p : c->points) {
                append_le_f32(out, static_cast<float>(p.x));
                append_le_f32(out, static_cast<float>(p.y));
            }
        }
    }
    append_le_u32(out, 0);
}

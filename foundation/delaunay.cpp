#include "foundation/delaunay.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

struct point2d {
    double x;
    double y;
};

struct delaunay_edge {
    std::int32_t a;  // -1: erased
    std::int32_t b;
};

constexpr double infinity = std::numeric_limits<double>::infinity();

// The enclosing triangle's corners lie at origin + M * corner_direction[k] with M taken to
// infinity. Each conflict test with a corner is the limit of the finite test, so no corner ever
// falls inside the circumcircle of three of the points and the hull triangles all survive. The
// directions are counter-clockwise and deliberately not parallel to grid rows or diagonals.
constexpr point2d corner_direction[3] = {{-1.0, -0.9}, {3.1, -1.1}, {-1.2, 3.3}};

// For two corners i, j the circle through them and a point a tends to the half-plane
// (p - a) . centre > 0, where centre is that of the circle through 0, D_i and D_j; on its edge the
// next term of the expansion decides, which needs g with g . D_i = g . D_j = 1.
struct corner_pair_limit {
    point2d centre;
    point2d g;
};

constexpr corner_pair_limit make_pair_limit(int i, int j) {
    const point2d di = corner_direction[i];
    const point2d dj = corner_direction[j];
    const double det = di.x * dj.y - di.y * dj.x;
    const double ri = (di.x * di.x + di.y * di.y) / 2.0;
    const double rj = (dj.x * dj.x + dj.y * dj.y) / 2.0;
    return {{(ri * dj.y - rj * di.y) / det, (di.x * rj - dj.x * ri) / det},
            {(dj.y - di.y) / det, (di.x - dj.x) / det}};
}

// Indexed by i + j - 1 for corners i < j: (0,1) -> 0, (0,2) -> 1, (1,2) -> 2.
constexpr corner_pair_limit pair_limit[3] = {make_pair_limit(0, 1), make_pair_limit(0, 2),
                                             make_pair_limit(1, 2)};

struct work_triangle {
    delaunay_triangle circle;
    int corners;  // how many vertices are corners of the enclosing triangle
    // No corner: orientation sign of the vertices (0 for a flat triangle).
    // One corner: on which side of real_a -> real_b the corner lies.
    double sign;
    std::int32_t real_a;  // the real vertices (one corner: both; two corners: real_a only)
    std::int32_t real_b;
    int pair;  // two corners: index into pair_limit
};

// The part of a work triangle that the walk reads for every point, kept apart so that the walk
// stays in cache: beyond outside_beyond (squared distance from the centre) a point is clearly
// outside; corner triangles always take the full test.
struct circle_test {
    double centre_x;
    double centre_y;
    double outside_beyond;
    double x_limit;
};

circle_test circle_test_of(const work_triangle& t) {
    if (t.corners > 0) return {0.0, 0.0, infinity, t.circle.x_limit};
    if (t.sign == 0.0) return {0.0, 0.0, -1.0, t.circle.x_limit};
    return {t.circle.centre_x, t.circle.centre_y, t.circle.radius_squared * 1.0002,
            t.circle.x_limit};
}

struct work_space {
    std::vector<point2d> points;
    std::vector<std::int32_t> order;
    std::vector<std::int32_t> spare;
    std::vector<work_triangle> triangles;
    std::vector<circle_test> tests;  // one per triangle
    std::vector<delaunay_edge> edges;
};

double cross(point2d o, point2d a, point2d b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

double sign_of(double v) {
    return v > 0.0 ? 1.0 : (v < 0.0 ? -1.0 : 0.0);
}

// Positive when p lies inside the circle through a, b, c given counter-clockwise (the standard
// lifted 3x3 determinant, taken relative to p so that it stays exact on small integer grids).
double in_circle(point2d a, point2d b, point2d c, point2d p) {
    const double adx = a.x - p.x, ady = a.y - p.y;
    const double bdx = b.x - p.x, bdy = b.y - p.y;
    const double cdx = c.x - p.x, cdy = c.y - p.y;
    const double alift = adx * adx + ady * ady;
    const double blift = bdx * bdx + bdy * bdy;
    const double clift = cdx * cdx + cdy * cdy;
    return alift * (bdx * cdy - cdx * bdy) + blift * (cdx * ady - adx * cdy) +
           clift * (adx * bdy - bdx * ady);
}

// The centre is the midpoint of AB moved along its perpendicular.
bool circumcircle_of(point2d a, point2d b, point2d c, delaunay_triangle& t) {
    const double ux = b.x - a.x, uy = b.y - a.y;
    const double wx = c.x - a.x, wy = c.y - a.y;
    const double denominator = wx * -uy + wy * ux;
    const double k =
        denominator == 0.0 ? infinity : ((c.y - b.y) * wy + (c.x - b.x) * wx) / denominator * 0.5;
    const double ox = ux / 2.0 - uy * k;
    const double oy = uy / 2.0 + ux * k;
    if (!std::isfinite(ox) || !std::isfinite(oy)) {
        t.centre_x = (a.x + b.x + c.x) / 3.0;
        t.centre_y = (a.y + b.y + c.y) / 3.0;
        t.radius = t.radius_squared = t.x_limit = infinity;
        return false;
    }
    t.centre_x = a.x + ox;
    t.centre_y = a.y + oy;
    t.radius_squared = ox * ox + oy * oy;
    t.radius = std::sqrt(t.radius_squared);
    t.x_limit = t.radius * 1.0001 + t.centre_x;
    return true;
}

// The points of one run and where the enclosing corners go out from.
struct sweep {
    const std::vector<point2d>& points;
    std::int32_t n;
    point2d origin;

    bool is_corner(std::int32_t v) const { return v >= n; }

    work_triangle make(std::int32_t a, std::int32_t b, std::int32_t c) const {
        work_triangle t{};
        t.circle.vertex[0] = a;
        t.circle.vertex[1] = b;
        t.circle.vertex[2] = c;
        t.circle.centre_x = t.circle.centre_y = 0.0;
        t.circle.radius = t.circle.radius_squared = t.circle.x_limit = infinity;
        const std::int32_t v[3] = {a, b, c};
        int first_corner = -1;
        for (int i = 0; i < 3; ++i) {
            if (is_corner(v[i])) {
                ++t.corners;
                if (first_corner < 0) first_corner = i;
            }
        }
        if (t.corners == 0) {
            const point2d pa = points[a], pb = points[b], pc = points[c];
            t.sign = sign_of(cross(pa, pb, pc));
            if (t.sign == 0.0 || !circumcircle_of(pa, pb, pc, t.circle)) {
                // Flat: conflicts with nothing, is never output and retires once passed.
                t.sign = 0.0;
                t.circle.x_limit = std::max({pa.x, pb.x, pc.x});
            }
        } else if (t.corners == 1) {
            // Rotate so that (real_a, real_b, corner) keeps the triangle's vertex order.
            const int k = first_corner;
            t.real_a = v[(k + 1) % 3];
            t.real_b = v[(k + 2) % 3];
            const point2d pa = points[t.real_a], pb = points[t.real_b];
            const point2d d = corner_direction[v[k] - n];
            double side = (pb.x - pa.x) * d.y - (pb.y - pa.y) * d.x;
            if (side == 0.0) side = cross(pa, pb, origin);
            t.sign = sign_of(side);
            // A vertical edge facing left: its half-plane lies behind the sweep once passed.
            if (pa.x == pb.x && t.sign * (pb.y - pa.y) > 0.0) t.circle.x_limit = pa.x;
        } else if (t.corners == 2) {
            int corner_sum = 0;
            for (int i = 0; i < 3; ++i) {
                if (is_corner(v[i]))
                    corner_sum += v[i] - n;
                else
                    t.real_a = v[i];
            }
            t.pair = corner_sum - 1;
        }
        return t;
    }

    // Whether p lies in or on the triangle's circumcircle.
    bool in_conflict(const work_triangle& t, point2d p) const {
        switch (t.corners) {
            case 0: {
                // Near the stored circle the determinant settles it.
                if (t.sign == 0.0) return false;
                const int* v = t.circle.vertex;
                return in_circle(points[v[0]], points[v[1]], points[v[2]], p) * t.sign >= 0.0;
            }
            case 1: {
                // The circle through a, b and a far corner tends to the corner's half-plane
                // plus the open segment ab.
                const point2d a = points[t.real_a], b = points[t.real_b];
                const double side = cross(a, b, p);
                if (side != 0.0) return side * t.sign > 0.0;
                return (p.x - a.x) * (p.x - b.x) + (p.y - a.y) * (p.y - b.y) < 0.0;
            }
            case 2: {
                const point2d a = points[t.real_a];
                const corner_pair_limit& limit = pair_limit[t.pair];
                const double leading = limit.centre.x * (p.x - a.x) + limit.centre.y * (p.y - a.y);
                if (leading != 0.0) return leading > 0.0;
                const point2d ao{a.x - origin.x, a.y - origin.y};
                const point2d po{p.x - origin.x, p.y - origin.y};
                const double along_a = limit.centre.x * ao.x + limit.centre.y * ao.y;
                const double next =
                    po.x * po.x + po.y * po.y - ao.x * ao.x - ao.y * ao.y -
                    2.0 * along_a * (limit.g.x * (po.x - ao.x) + limit.g.y * (po.y - ao.y));
                return next <= 0.0;
            }
            default:
                return true;
        }
    }
};

void add_cavity_edge(std::vector<delaunay_edge>& edges, std::int32_t a, std::int32_t b) {
    for (auto& e : edges) {
        if (e.a == b && e.b == a) {
            e.a = -1;  // shared by two removed triangles: inside the cavity
            return;
        }
    }
    edges.push_back({a, b});
}

// Within a run of equal x (a grid column), insert the middle first and then the middles of the
// halves: taken bottom to top, each point would reopen the fan of triangles that its
// predecessor made to the column before, which costs the square of the column's length.
void interleave_equal_x_runs(const std::vector<point2d>& points, std::vector<std::int32_t>& order,
                             std::vector<std::int32_t>& spare) {
    struct span_range {
        std::size_t first;
        std::size_t last;  // exclusive
    };
    std::vector<span_range> queue;
    for (std::size_t run = 0; run < order.size();) {
        std::size_t end = run + 1;
        while (end < order.size() && points[static_cast<std::size_t>(order[end])].x ==
                                         points[static_cast<std::size_t>(order[run])].x) {
            ++end;
        }
        if (end - run > 2) {
            spare.assign(order.begin() + static_cast<std::ptrdiff_t>(run),
                         order.begin() + static_cast<std::ptrdiff_t>(end));
            queue.assign(1, {0, spare.size()});
            std::size_t out = run;
            for (std::size_t q = 0; q < queue.size(); ++q) {
                const span_range r = queue[q];
                if (r.first >= r.last) continue;
                const std::size_t middle = r.first + (r.last - r.first) / 2;
                order[out++] = spare[middle];
                queue.push_back({r.first, middle});
                queue.push_back({middle + 1, r.last});
            }
        }
        run = end;
    }
}

work_space& scratch() {
    thread_local work_space space;
    return space;
}

std::vector<triangulation_point> point_list;
std::vector<delaunay_triple> point_list_triangles;

}  // namespace

bool circumcircle(std::span<const delaunay_point> points, delaunay_triangle& triangle) {
    for (const std::int32_t v : triangle.vertex) {
        if (v < 0 || static_cast<std::size_t>(v) >= points.size()) {
            triangle.radius = triangle.radius_squared = triangle.x_limit = infinity;
            return false;
        }
    }
    auto at = [&](int i) {
        const delaunay_point& p = points[static_cast<std::size_t>(triangle.vertex[i])];
        return point2d{p.x, p.y};
    };
    return circumcircle_of(at(0), at(1), at(2), triangle);
}

int delaunay_triangulate(std::span<const delaunay_point> input,
                         std::vector<delaunay_triple>& output) {
    output.clear();
    // Indices n .. n + 2 name the enclosing corners.
    if (input.size() < 3 || input.size() > static_cast<std::size_t>(INT32_MAX - 3)) return 0;
    const auto n = static_cast<std::int32_t>(input.size());

    work_space& ws = scratch();
    ws.points.resize(input.size());
    ws.order.clear();
    double xmin = infinity, xmax = -infinity, ymin = infinity, ymax = -infinity;
    for (std::int32_t i = 0; i < n; ++i) {
        const delaunay_point& p = input[static_cast<std::size_t>(i)];
        ws.points[static_cast<std::size_t>(i)] = {p.x, p.y};
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        ws.order.push_back(i);
        xmin = std::min<double>(xmin, p.x);
        xmax = std::max<double>(xmax, p.x);
        ymin = std::min<double>(ymin, p.y);
        ymax = std::max<double>(ymax, p.y);
    }
    if (ws.order.size() < 3) return 0;

    // Sweep order: x ascending; equal x by y so that equal points sit side by side (the runs
    // of equal x are reordered once the copies are gone).
    const std::vector<point2d>& pts = ws.points;
    std::sort(ws.order.begin(), ws.order.end(), [&](std::int32_t i, std::int32_t j) {
        const point2d a = pts[static_cast<std::size_t>(i)], b = pts[static_cast<std::size_t>(j)];
        if (a.x != b.x) return a.x < b.x;
        if (a.y != b.y) return a.y < b.y;
        return i < j;
    });
    ws.order.erase(std::unique(ws.order.begin(), ws.order.end(),
                               [&](std::int32_t i, std::int32_t j) {
                                   const point2d a = pts[static_cast<std::size_t>(i)];
                                   const point2d b = pts[static_cast<std::size_t>(j)];
                                   return a.x == b.x && a.y == b.y;
                               }),
                   ws.order.end());
    if (ws.order.size() < 3) return 0;
    interleave_equal_x_runs(ws.points, ws.order, ws.spare);

    // A point near the middle of the data, off its rows and diagonals, from which the corners
    // go out; it only breaks ties in the corner tests.
    const double size = std::max(xmax - xmin, ymax - ymin);
    const point2d origin{xmin + (xmax - xmin) * 0.5 + size * 0.0123456789,
                         ymin + (ymax - ymin) * 0.5 + size * 0.0318309886};
    const sweep s{ws.points, n, origin};

    std::vector<work_triangle>& work = ws.triangles;
    std::vector<circle_test>& tests = ws.tests;
    std::vector<delaunay_edge>& edges = ws.edges;
    work.clear();
    tests.clear();
    work.reserve(3 * ws.order.size());
    tests.reserve(3 * ws.order.size());
    auto add = [&](const work_triangle& t) {
        work.push_back(t);
        tests.push_back(circle_test_of(t));
    };
    add(s.make(n, n + 1, n + 2));
    output.reserve(2 * ws.order.size());

    auto remove = [&](std::size_t t) {
        work[t] = work.back();
        work.pop_back();
        tests[t] = tests.back();
        tests.pop_back();
    };
    for (const std::int32_t index : ws.order) {
        const point2d p = ws.points[static_cast<std::size_t>(index)];
        edges.clear();
        for (std::size_t t = 0; t < work.size();) {
            const circle_test& test = tests[t];
            const double dx = p.x - test.centre_x, dy = p.y - test.centre_y;
            const bool clearly_outside = dx * dx + dy * dy > test.outside_beyond;
            const work_triangle& w = work[t];
            if (!clearly_outside && s.in_conflict(w, p)) {
                const std::int32_t* v = w.circle.vertex;
                add_cavity_edge(edges, v[0], v[1]);
                add_cavity_edge(edges, v[1], v[2]);
                add_cavity_edge(edges, v[2], v[0]);
                remove(t);
            } else if (p.x > test.x_limit) {
                // The sweep has passed the circle: no later point can fall inside.
                if (w.corners == 0 && w.sign != 0.0) {
                    const std::int32_t* v = w.circle.vertex;
                    output.push_back({v[0], v[1], v[2]});
                }
                remove(t);
            } else {
                ++t;
            }
        }
        for (const delaunay_edge& e : edges) {
            if (e.a >= 0) add(s.make(e.a, e.b, index));
        }
    }
    for (const work_triangle& w : work) {
        if (w.corners == 0 && w.sign != 0.0) {
            output.push_back({w.circle.vertex[0], w.circle.vertex[1], w.circle.vertex[2]});
        }
    }
    return static_cast<int>(output.size());
}

void reset_triangulation_points() {
    point_list.clear();
}

void add_triangulation_point(float x, float y) {
    if (point_list.size() >= triangulation_point_capacity) return;
    if (point_list.capacity() < triangulation_point_capacity) {
        point_list.reserve(triangulation_point_capacity);
    }
    point_list.push_back({static_cast<std::int32_t>(point_list.size()), x, y});
}

std::size_t triangulation_point_count() {
    return point_list.size();
}

int triangulate_points() {
    // NaN has no place in an x order: such points go last, and the run leaves them out.
    std::sort(point_list.begin(), point_list.end(),
              [](const triangulation_point& a, const triangulation_point& b) {
                  const bool a_nan = std::isnan(a.x), b_nan = std::isnan(b.x);
                  if (a_nan != b_nan) return b_nan;
                  if (!a_nan && a.x != b.x) return a.x < b.x;
                  return a.index < b.index;  // so the first of equal points is the one used
              });
    std::vector<delaunay_point> points;
    points.reserve(point_list.size());
    for (const triangulation_point& p : point_list) points.push_back({p.x, p.y});
    delaunay_triangulate(points, point_list_triangles);
    for (delaunay_triple& t : point_list_triangles) {
        t.a = point_list[static_cast<std::size_t>(t.a)].index;
        t.b = point_list[static_cast<std::size_t>(t.b)].index;
        t.c = point_list[static_cast<std::size_t>(t.c)].index;
    }
    return static_cast<int>(point_list_triangles.size());
}

const std::vector<delaunay_triple>& triangulation_triangles() {
    return point_list_triangles;
}

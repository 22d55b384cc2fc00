/*
 * Tests the Delaunay triangulation in two ways: small random sets are compared with a brute-force
 * reference, and larger or awkward ones are checked for the properties that define a valid result.
 * The reference arithmetic runs in long double on float input, so its signs are more dependable
 * than those of the same formulas in float. Most sets go straight to delaunay_triangulate, which
 * fills a caller's vector with index triples. The last group uses the shared point list instead,
 * where points are added one by one, triangulated and read back, so those tests reset the list
 * before relying on its contents.
 */
#include "foundation/delaunay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using point_set = std::vector<delaunay_point>;
using triangle_set = std::vector<delaunay_triple>;
using real = long double;

// Twice the signed area of a, b, c: positive when they turn counter-clockwise, zero when
// collinear. For (0,0), (2,0), (0,2) it gives 2 * 2 - 0 * 0 = 4. Widening before the subtraction
// keeps the differences from being rounded to float.
real orient(delaunay_point a, delaunay_point b, delaunay_point c) {
    return (real(b.x) - a.x) * (real(c.y) - a.y) - (real(b.y) - a.y) * (real(c.x) - a.x);
}

// Lifted determinant in long double, with the permanent for a relative tolerance.
real in_circle(delaunay_point a, delaunay_point b, delaunay_point c, delaunay_point p,
               real* permanent = nullptr) {
    // Moving p to the origin leaves the sign to tell the side: for counter-clockwise a, b, c the
    // result is positive when p lies inside the circle. With (0,0), (2,0), (0,2) and p = (1,1) the
    // squared lengths are all 2 and the three minors 0, 2 and 2, which gives 8.
    const real adx = real(a.x) - p.x, ady = real(a.y) - p.y;
    const real bdx = real(b.x) - p.x, bdy = real(b.y) - p.y;
    const real cdx = real(c.x) - p.x, cdy = real(c.y) - p.y;
    const real al = adx * adx + ady * ady, bl = bdx * bdx + bdy * bdy, cl = cdx * cdx + cdy * cdy;
    // The same products are added up by magnitude, so the determinant can't exceed this sum apart
    // from rounding. Comparing the two gives a measure of closeness to the circle that doesn't
    // depend on the scale of the coordinates.
    if (permanent) {
        *permanent = al * (std::fabs(bdx * cdy) + std::fabs(cdx * bdy)) +
                     bl * (std::fabs(cdx * ady) + std::fabs(adx * cdy)) +
                     cl * (std::fabs(adx * bdy) + std::fabs(bdx * ady));
    }
    return al * (bdx * cdy - cdx * bdy) + bl * (cdx * ady - adx * cdy) +
           cl * (adx * bdy - bdx * ady);
}

// Portable stream: the same points on every standard library.
point_set random_points(std::uint32_t seed, int n, float scale = 1.0f, float offset = 0.0f) {
    std::mt19937 rng(seed);
    point_set points;
    for (int i = 0; i < n; ++i) {
        // The shift leaves 24 random bits, which a float holds exactly, so the value lies in [0,
        // 1) and is never rounded up to 1. The standard fixes the output of mt19937 but not that
        // of its distributions, hence the hand-made conversion.
        const float x = static_cast<float>(rng() >> 8) * 0x1p-24f;
        const float y = static_cast<float>(rng() >> 8) * 0x1p-24f;
        // The offset is added to x but subtracted from y, so a large one moves the set away from
        // both axes and gives the coordinates opposite signs.
        points.push_back({x * scale + offset, y * scale - offset});
    }
    return points;
}

// The stable sort keeps points of equal x in the order they came in, so the indices in the sorted
// set are the same on every library.
point_set sorted_by_x(point_set points) {
    std::stable_sort(points.begin(), points.end(),
                     [](delaunay_point a, delaunay_point b) { return a.x < b.x; });
    return points;
}

// Point (i, j) gets index i * rows + j. Steps needn't follow the axes, which lets the callers
// build skewed lattices as well as grids.
point_set lattice(int columns, int rows, delaunay_point step_i, delaunay_point step_j,
                  delaunay_point origin) {
    point_set points;
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < rows; ++j) {
            const float fi = static_cast<float>(i), fj = static_cast<float>(j);
            points.push_back({origin.x + step_i.x * fi + step_j.x * fj,
                              origin.y + step_i.y * fi + step_j.y * fj});
        }
    return points;
}

point_set grid(int columns, int rows, float step_x, float step_y, float x0, float y0) {
    return lattice(columns, rows, {step_x, 0}, {0, step_y}, {x0, y0});
}

// Each triple rotated to start at its smallest index (orientation kept), then sorted.
std::vector<std::array<std::int32_t, 3>> canonical(const triangle_set& triangles) {
    std::vector<std::array<std::int32_t, 3>> out;
    for (const auto& t : triangles) {
        std::array<std::int32_t, 3> v{t.a, t.b, t.c};
        // Rotation changes the starting corner but not the turning direction: 5, 2, 9 becomes 2,
        // 9, 5. Sorting the three numbers instead would hide a triangle with the wrong
        // orientation.
        std::rotate(v.begin(), std::min_element(v.begin(), v.end()), v.end());
        out.push_back(v);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Independent reference for points in general position: every counter-clockwise triple whose
// circumcircle holds no other point.
std::vector<std::array<std::int32_t, 3>> brute_force_delaunay(const point_set& p) {
    // The cost grows with the fourth power of n: 70 points already make 54,740 triples, each tried
    // against up to 67 others. Larger sets go through expect_delaunay instead.
    const int n = static_cast<int>(p.size());
    triangle_set out;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            for (int k = j + 1; k < n; ++k) {
                std::int32_t a = i, b = j, c = k;
                const real o = orient(p[a], p[b], p[c]);
                if (o == 0) continue;
                // The sign of in_circle is meaningful only for a counter-clockwise triple, so a
                // clockwise one has two corners swapped first.
                if (o < 0) std::swap(b, c);
                bool empty = true;
                for (int m = 0; m < n && empty; ++m) {
                    // A point exactly on the circle doesn't count as inside. Four cocircular
                    // points would therefore yield all four of their triples, which overlap, and
                    // this is why the reference needs points in general position.
                    if (m != a && m != b && m != c && in_circle(p[a], p[b], p[c], p[m]) > 0)
                        empty = false;
                }
                if (empty) out.push_back({a, b, c});
            }
    return canonical(out);
}

// Convex hull (monotone chain) of the distinct points: its area and how many points lie on its
// boundary, collinear ones included.
std::pair<real, int> hull_area_and_boundary(point_set p) {
    std::sort(p.begin(), p.end(), [](delaunay_point a, delaunay_point b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    // Copies have to go before the chain is built, and the sort has put them next to each other.
    // At least one point is expected, as each pass ends by removing the last one pushed.
    p.erase(
        std::unique(p.begin(), p.end(),
                    [](delaunay_point a, delaunay_point b) { return a.x == b.x && a.y == b.y; }),
        p.end());
    std::vector<delaunay_point> hull;
    // The first pass walks left to right and builds the lower chain, the second walks the reversed
    // points and builds the upper one. Two reversals leave p in its sorted order again.
    for (int pass = 0; pass < 2; ++pass) {
        // Remembers where this chain begins, so that the second pass can't pop corners of the
        // finished lower chain.
        const std::size_t start = hull.size();
        for (const delaunay_point& q : p) {
            // Popping on zero as well drops collinear points, so hull holds true corners alone;
            // points along the sides are counted further down.
            while (hull.size() >= start + 2 && orient(hull[hull.size() - 2], hull.back(), q) <= 0)
                hull.pop_back();
            hull.push_back(q);
        }
        // The last point of a chain is also the first of the next, so it would otherwise appear
        // twice.
        hull.pop_back();
        std::reverse(p.begin(), p.end());
    }
    // Shoelace sum over the corners, positive because the hull runs counter-clockwise. Consecutive
    // corners wrap around through the modulo.
    real area = 0;
    for (std::size_t i = 0; i < hull.size(); ++i) {
        const delaunay_point a = hull[i], b = hull[(i + 1) % hull.size()];
        area += (real(a.x) * b.y - real(b.x) * a.y) / 2;
    }
    // Counts points that lie on some hull edge, corners included. On a 3 by 3 unit grid the hull
    // has 4 corners, the area is 4 and the count is 8. Leaving the loop at the first match keeps a
    // corner, which lies on two edges, from counting twice.
    int boundary = 0;
    for (const delaunay_point& q : p) {
        for (std::size_t i = 0; i < hull.size(); ++i) {
            const delaunay_point a = hull[i], b = hull[(i + 1) % hull.size()];
            const bool within = std::min(a.x, b.x) <= q.x && q.x <= std::max(a.x, b.x) &&
                                std::min(a.y, b.y) <= q.y && q.y <= std::max(a.y, b.y);
            if (orient(a, b, q) == 0 && within) {
                ++boundary;
                break;
            }
        }
    }
    return {area, boundary};
}

// The triangles form a Delaunay triangulation of the distinct points: counter-clockwise, no
// edge used twice in one direction, covering the hull exactly once (area sum and the count
// 2n - 2 - h), every point used, and no point strictly inside any circumcircle.
void expect_delaunay(const point_set& points, const triangle_set& triangles,
                     real tolerance = 1e-10L) {
    // Duplicates may occur in the input but must not enter the expected count, so n is taken from
    // the distinct points while the triples still index the full set. Coordinates must be finite,
    // since NaN would break the ordering used by the sorts.
    point_set distinct = points;
    std::sort(distinct.begin(), distinct.end(), [](delaunay_point a, delaunay_point b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    distinct.erase(
        std::unique(distinct.begin(), distinct.end(),
                    [](delaunay_point a, delaunay_point b) { return a.x == b.x && a.y == b.y; }),
        distinct.end());
    const auto [hull_area, h] = hull_area_and_boundary(points);
    const int n = static_cast<int>(distinct.size());
    // For the 3 by 3 unit grid this is 2 * 9 - 2 - 8 = 8 triangles, two per cell. A failed ASSERT
    // leaves this function, not the calling test.
    ASSERT_EQ(static_cast<int>(triangles.size()), 2 * n - 2 - h) << "n=" << n << " h=" << h;

    real area = 0;
    // Neighbours with the same orientation run along their shared edge in opposite directions. The
    // same direction turning up twice therefore means that two triangles lie on the same side of
    // an edge and overlap.
    std::set<std::pair<std::int32_t, std::int32_t>> directed;
    // Vertices are stored by coordinates rather than by index, so the total can be compared with
    // the number of distinct points whichever copy a triple names.
    std::set<std::pair<float, float>> used;
    for (const auto& t : triangles) {
        for (const std::int32_t v : {t.a, t.b, t.c}) {
            ASSERT_GE(v, 0);
            ASSERT_LT(v, static_cast<std::int32_t>(points.size()));
        }
        const real o = orient(points[t.a], points[t.b], points[t.c]);
        ASSERT_GT(o, 0) << t.a << " " << t.b << " " << t.c;
        area += o / 2;
        for (auto e : {std::pair{t.a, t.b}, std::pair{t.b, t.c}, std::pair{t.c, t.a}})
            ASSERT_TRUE(directed.insert(e).second) << "edge " << e.first << "-" << e.second;
        for (const std::int32_t v : {t.a, t.b, t.c}) used.insert({points[v].x, points[v].y});
    }
    EXPECT_NEAR(static_cast<double>(area), static_cast<double>(hull_area),
                1e-9 * static_cast<double>(hull_area));
    EXPECT_EQ(static_cast<int>(used.size()), n);

    // Empty circumcircles; only points within the circle's x range are tried.
    std::vector<std::int32_t> by_x(points.size());
    // Sorting indices instead of points keeps the triples valid and lets the search below skip
    // most points of a large set.
    for (std::size_t i = 0; i < by_x.size(); ++i) by_x[i] = static_cast<std::int32_t>(i);
    std::sort(by_x.begin(), by_x.end(),
              [&](std::int32_t i, std::int32_t j) { return points[i].x < points[j].x; });
    int violations = 0;
    for (const auto& t : triangles) {
        const delaunay_point a = points[t.a], b = points[t.b], c = points[t.c];
        delaunay_triangle circle{{t.a, t.b, t.c}, 0, 0, 0, 0, 0};
        ASSERT_TRUE(circumcircle(points, circle));
        // The radius is widened by a thousandth so that rounding in the computed circle doesn't
        // leave out a point near its left or right end. The exact decision is made by in_circle,
        // so trying a few extra points does no harm.
        const double reach = circle.radius * 1.001;
        auto first = std::lower_bound(by_x.begin(), by_x.end(), circle.centre_x - reach,
                                      [&](std::int32_t i, double x) { return points[i].x < x; });
        for (auto it = first; it != by_x.end() && points[*it].x <= circle.centre_x + reach; ++it) {
            real permanent = 0;
            // The triangle's own corners are in the range too, but with p equal to a corner every
            // term of the determinant is zero, so they never count as violations.
            const real det = in_circle(a, b, c, points[*it], &permanent);
            // The tolerance is relative to the permanent, so it means the same at coordinates near
            // 1e-30 and near 1e30. A tolerance of 0 demands the exact sign and suits input whose
            // determinant has no rounding error.
            if (det > tolerance * permanent) ++violations;
        }
    }
    EXPECT_EQ(violations, 0);
}

TEST(delaunay, equals_brute_force_on_random_points) {
    for (const std::uint32_t seed : {1u, 7u, 2024u}) {
        SCOPED_TRACE(seed);
        // With scale 10 and offset 3, x lies between 3 and 13 and y between -3 and 7, so the set
        // is neither centred on the origin nor confined to one quadrant.
        const point_set points = sorted_by_x(random_points(seed, 70, 10.0f, 3.0f));
        triangle_set triangles;
        const int count = delaunay_triangulate(points, triangles);
        EXPECT_EQ(count, static_cast<int>(triangles.size()));
        EXPECT_EQ(canonical(triangles), brute_force_delaunay(points));
    }
}

// 204 points once gave 385 triangles instead of 402 when the enclosing triangle was too small.
TEST(delaunay, random_sets_cover_the_hull_with_empty_circumcircles) {
    for (const int n : {204, 1000, 10000}) {
        SCOPED_TRACE(n);
        const point_set points = sorted_by_x(random_points(static_cast<std::uint32_t>(n), n));
        triangle_set triangles;
        delaunay_triangulate(points, triangles);
        expect_delaunay(points, triangles);
    }
}

// Products of four coordinate differences must neither overflow nor underflow; far from the
// origin float rounding turns random points into a coarse lattice full of ties.
TEST(delaunay, extreme_scales_and_offsets) {
    // At 1e30 a product of four differences is near 1e120, far past the largest float, and at
    // 1e-30 it is near 1e-120. Around 1e5 neighbouring floats are 1/128 apart, so the unit square
    // shrinks to at most 129 values per axis; the small multiples of 1/128 keep the determinant
    // exact, which allows a tolerance of 0.
    struct row {
        const char* name;
        float scale;
        float offset;
        real tolerance;
    } rows[] = {
        {"tiny", 1e-30f, 0.0f, 1e-10L},
        {"huge", 1e30f, 0.0f, 1e-10L},
        {"far from the origin", 1.0f, 1e5f, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // Passed on without sorting, so these rows also cover input in arbitrary x order.
        const point_set points = random_points(17, 1500, r.scale, r.offset);
        triangle_set triangles;
        delaunay_triangulate(points, triangles);
        expect_delaunay(points, triangles, r.tolerance);
    }
}

// Grids are full of cocircular points and equal x; rows and columns lie on the hull.
TEST(delaunay, grids_triangulate_exactly_once_over_the_hull) {
    // The 30 by 30 grids have 900 points with 116 on the boundary, so 2 * 900 - 2 - 116 = 1682
    // triangles are expected, two for each of the 29 * 29 cells. In the scaled grid a whole row or
    // column rounds alike, which keeps the hull sides straight.
    struct row {
        const char* name;
        point_set points;
    } rows[] = {
        {"integer 30x30", grid(30, 30, 1.0f, 1.0f, 0.0f, 0.0f)},
        {"scaled and offset 30x30", grid(30, 30, 0.37f, 0.21f, 100.0f, -5.0f)},
        {"long thin 100x3", grid(100, 3, 1.0f, 1.0f, -50.0f, 0.0f)},
        {"60x60 glint size", grid(60, 60, 1.0f / 60.0f, 1.0f / 60.0f, -0.5f, -0.5f)},
        // Hull edges parallel to the directions in which the enclosing corners lie.
        {"skew lattice", lattice(12, 9, {10, 9}, {31, -11}, {0, 0})},
        {"skew lattice turned", lattice(9, 12, {-31, 11}, {-10, -9}, {5, 5})},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        triangle_set triangles;
        delaunay_triangulate(r.points, triangles);
        expect_delaunay(r.points, triangles);
    }
}

// Near-degenerate sets: small integer points (many equal, collinear and cocircular, all exact)
// and points rounded onto concentric circles (cocircular up to float rounding).
TEST(delaunay, near_degenerate_sets_stay_valid) {
    for (const std::uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        point_set lattice_points;
        // 400 draws fall on just 256 positions, so duplicates are certain. The coordinates are
        // small integers, and the check can run with a tolerance of 0.
        for (int i = 0; i < 400; ++i) {
            lattice_points.push_back(
                {static_cast<float>(rng() % 16), static_cast<float>(rng() % 16)});
        }
        triangle_set triangles;
        delaunay_triangulate(lattice_points, triangles);
        expect_delaunay(lattice_points, triangles, 0);

        point_set rings;
        for (int ring = 1; ring <= 6; ++ring) {
            // Ring 1 gets 8 to 12 points and ring 6 gets 48 to 52. The random turn, a fraction of
            // one step, keeps the rings from lining up along common rays.
            const int count = 8 * ring + static_cast<int>(rng() % 5);
            const double turn = static_cast<double>(rng() % 1000) / 1000.0;
            for (int k = 0; k < count; ++k) {
                const double angle = (k + turn) * 2.0 * 3.141592653589793 / count;
                rings.push_back({static_cast<float>(ring * std::cos(angle)),
                                 static_cast<float>(ring * std::sin(angle))});
            }
        }
        rings.push_back({0, 0});
        // Reuses the vector that still holds the lattice result, so old triples left in it would
        // spoil the count.
        delaunay_triangulate(rings, triangles);
        expect_delaunay(rings, triangles);
    }
}

// All points on the hull, nearly collinear: every triangle has a huge circumcircle, which no
// finite enclosing triangle of modest size stays out of.
TEST(delaunay, points_on_a_flat_convex_arc_keep_every_hull_triangle) {
    point_set points;
    for (int i = 0; i < 40; ++i) {
        const float x = static_cast<float>(i) / 39.0f;
        points.push_back({x, 0.001f * x * x});
    }
    // One point above the arc gives the set some height. All 41 points are on the hull, so 2 * 41
    // - 2 - 41 = 39 triangles must appear, including the slivers between neighbours on the arc.
    points.push_back({0.5f, 0.2f});
    triangle_set triangles;
    delaunay_triangulate(points, triangles);
    expect_delaunay(points, triangles);
}

TEST(delaunay, small_and_degenerate_sets) {
    // Only the number of triangles is fixed here, because cocircular corners such as those of the
    // rectangle can be split along either diagonal. The line with an apex has 6 points, all on the
    // boundary, and gives a fan of 12 - 2 - 6 = 4. Sets without three distinct points off a common
    // line give none.
    struct row {
        const char* name;
        point_set points;
        int triangles;
    } rows[] = {
        {"no points", {}, 0},
        {"two points", {{0, 0}, {1, 1}}, 0},
        {"three points", {{0, 0}, {2, 0}, {1, 3}}, 1},
        {"rectangle", {{0, 0}, {0, 2}, {5, 0}, {5, 2}}, 2},
        {"square and centre", {{0, 0}, {0, 1}, {0.5f, 0.5f}, {1, 0}, {1, 1}}, 4},
        {"all equal", {{2, 3}, {2, 3}, {2, 3}, {2, 3}}, 0},
        {"two distinct of four", {{1, 1}, {1, 1}, {4, 1}, {4, 1}}, 0},
        {"triangle with duplicates", {{0, 0}, {0, 0}, {1, 0}, {1, 0}, {0, 1}, {0, 1}}, 1},
        {"horizontal line", grid(20, 1, 0.5f, 1.0f, -3.0f, 7.0f), 0},
        {"vertical line", grid(1, 20, 1.0f, 0.25f, 1.0f, -2.0f), 0},
        {"diagonal line", {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}, 0},
        {"line and apex", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {2, 1e-3f}}, 4},
        {"NaN and infinity left out",
         {{0, 0}, {NAN, 1}, {1, 0}, {INFINITY, 0}, {0, 1}, {2, -INFINITY}},
         1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        triangle_set triangles{{7, 7, 7}};  // stale contents must go
        EXPECT_EQ(delaunay_triangulate(r.points, triangles), r.triangles);
        ASSERT_EQ(static_cast<int>(triangles.size()), r.triangles);
        std::vector<delaunay_point> finite;
        for (const auto& t : triangles) {
            for (const std::int32_t v : {t.a, t.b, t.c}) {
                // The triples index the input as given, with the non-finite points still in their
                // places, so a renumbering after filtering would show up here.
                ASSERT_TRUE(std::isfinite(r.points[v].x) && std::isfinite(r.points[v].y));
            }
            EXPECT_GT(orient(r.points[t.a], r.points[t.b], r.points[t.c]), 0);
        }
    }
}

TEST(delaunay, duplicates_are_used_once_by_their_first_copy) {
    const point_set unique = sorted_by_x(random_points(99, 150));
    point_set points = unique;
    // Appends 50 copies with indices 150 to 199. Since the two results must match index by index,
    // none of those numbers may appear in a triple.
    for (int i = 0; i < 150; i += 3) points.push_back(unique[static_cast<std::size_t>(i)]);
    triangle_set with_copies, without;
    delaunay_triangulate(points, with_copies);  // copies come after their originals
    delaunay_triangulate(unique, without);
    EXPECT_EQ(canonical(with_copies), canonical(without));
}

TEST(delaunay, unsorted_input_gives_the_same_triangles_and_scratch_is_reused) {
    const point_set sorted = sorted_by_x(random_points(5, 500));
    std::vector<std::int32_t> permutation(sorted.size());
    for (std::size_t i = 0; i < permutation.size(); ++i)
        permutation[i] = static_cast<std::int32_t>(i);
    std::shuffle(permutation.begin(), permutation.end(), std::mt19937(11));
    point_set shuffled;
    // Entry k of shuffled is sorted[permutation[k]], so sending a vertex number through
    // permutation turns it back into an index of the sorted set.
    for (const std::int32_t i : permutation) shuffled.push_back(sorted[i]);

    triangle_set from_sorted, from_shuffled, again;
    delaunay_triangulate(sorted, from_sorted);
    delaunay_triangulate(shuffled, from_shuffled);
    for (auto& t : from_shuffled) {
        t = {permutation[t.a], permutation[t.b], permutation[t.c]};
    }
    EXPECT_EQ(canonical(from_shuffled), canonical(from_sorted));
    // Run after a different input, this third call would differ if working data of the previous
    // one leaked into it.
    delaunay_triangulate(sorted, again);
    EXPECT_EQ(canonical(again), canonical(from_sorted));
}

TEST(delaunay, circumcircle_of_a_right_triangle_and_of_collinear_points) {
    const point_set points{{0, 0}, {2, 0}, {0, 2}, {4, 0}};
    delaunay_triangle t{{0, 1, 2}, 0, 0, 0, 0, 0};
    ASSERT_TRUE(circumcircle(points, t));
    // The centre of a right triangle's circle is the midpoint of the hypotenuse, here (1,1), at
    // squared distance 2 from each corner. x_limit lies a little beyond the circle's right end, at
    // about 2.41436 instead of 2.41421.
    EXPECT_DOUBLE_EQ(t.centre_x, 1.0);
    EXPECT_DOUBLE_EQ(t.centre_y, 1.0);
    EXPECT_DOUBLE_EQ(t.radius_squared, 2.0);
    EXPECT_DOUBLE_EQ(t.radius, std::sqrt(2.0));
    EXPECT_DOUBLE_EQ(t.x_limit, 1.0 + std::sqrt(2.0) * 1.0001);

    // Three ways to have no circle: collinear corners, a repeated corner, and index 4 in a set of
    // four points. Each must fail and leave an infinite x_limit.
    for (const delaunay_triangle bad :
         {delaunay_triangle{{0, 1, 3}, 0, 0, 0, 0, 0}, delaunay_triangle{{0, 0, 2}, 0, 0, 0, 0, 0},
          delaunay_triangle{{0, 1, 4}, 0, 0, 0, 0, 0}}) {
        delaunay_triangle c = bad;
        EXPECT_FALSE(circumcircle(points, c));
        EXPECT_TRUE(std::isinf(c.x_limit));
    }
}

// The list outlives a single call, so points added earlier stay until the reset; after it,
// triangulating must also clear the triangles.
TEST(triangulation_points, reset_list_gives_no_triangles) {
    add_triangulation_point(0, 0);
    add_triangulation_point(1, 0);
    add_triangulation_point(0, 1);
    reset_triangulation_points();
    EXPECT_EQ(triangulation_point_count(), 0u);
    EXPECT_EQ(triangulate_points(), 0);
    EXPECT_TRUE(triangulation_triangles().empty());
}

// Added in descending x, so the sort reverses them; the triples must still name insertion
// numbers, which the check reads against the points in insertion order.
TEST(triangulation_points, triples_name_points_by_insertion_number) {
    const point_set sorted = sorted_by_x(random_points(3, 300));
    point_set inserted(sorted.rbegin(), sorted.rend());
    inserted.push_back({0.5f, 0.5f});
    inserted.push_back({0.5f, 0.5f});  // the copy is never named
    inserted.push_back({NAN, 0.5f});   // keeps its number, never named
    reset_triangulation_points();
    for (const delaunay_point& p : inserted) add_triangulation_point(p.x, p.y);
    const int count = triangulate_points();
    EXPECT_EQ(count, static_cast<int>(triangulation_triangles().size()));
    // Dropping the NaN point, which was added last, shifts no other index, so the triples can be
    // read against the shortened set.
    point_set finite(inserted.begin(), inserted.end() - 1);
    expect_delaunay(finite, triangulation_triangles());
    for (const auto& t : triangulation_triangles()) {
        // The 300 random points have numbers 0 to 299 and the first (0.5, 0.5) has 300. Its copy,
        // 301, and the NaN point, 302, must not be named.
        for (const std::int32_t v : {t.a, t.b, t.c}) EXPECT_LT(v, static_cast<std::int32_t>(301));
    }
}

TEST(triangulation_points, the_point_past_capacity_is_ignored) {
    const point_set points = random_points(42, static_cast<int>(triangulation_point_capacity));
    reset_triangulation_points();
    for (const delaunay_point& p : points) add_triangulation_point(p.x, p.y);
    add_triangulation_point(50.0f, 50.0f);  // would widen the hull
    EXPECT_EQ(triangulation_point_count(), triangulation_point_capacity);
    triangulate_points();
    // Compared with the points without the extra one: had it been stored, the hull would reach far
    // outside the unit square and the triangle count, area or indices would fail.
    expect_delaunay(points, triangulation_triangles());
    reset_triangulation_points();
}

}  // namespace

/*
 * Checks rotation, camera-axis, view-volume, bounding-box and small vector functions in double and
 * float. Expected results come from hand-written tables, from formulas written out in the tests,
 * or from a second route through the same library, such as a matrix product against a quaternion
 * product. Most comparisons pass through the tolerance helpers below, while copies, flags and
 * small whole numbers are compared exactly. Default-constructed quaternions and matrices serve as
 * the identity throughout, so changing those defaults breaks many expectations at once. Random
 * cases draw from generators with fixed seeds.
 */
#include "foundation/math3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double half_sqrt2 = 0.70710678118654752440;
// Passed in to show that a function rejects NaN or replaces it by a defined result.
const double nan_value = std::numeric_limits<double>::quiet_NaN();

// The tolerance is absolute, so the default suits components of about 1 in size. A NaN component
// fails too, because its difference is not within any tolerance.
void expect_vec_near(const vec3d& a, const vec3d& b, double tol = 1e-12) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Compares component by component, so q and -q count as different although they are the same
// rotation. Callers with a free sign bring it to one form first.
void expect_quat_near(const quatd& a, const quatd& b, double tol = 1e-12) {
    EXPECT_NEAR(a.w, b.w, tol);
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// The message names the row and column, since a failure inside the loop would otherwise not tell
// which element was off.
void expect_mat_near(const mat3d& a, const mat3d& b, double tol = 1e-12) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(a.m[i][j], b.m[i][j], tol) << i << "," << j;
}

// Rows come first, as in m.m[row][column], so a table reads like the matrix on paper. Taking the
// array by reference fixes its size at 3 by 3 when compiled.
mat3d make_mat(const double (&rows)[3][3]) {
    mat3d m;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m.m[i][j] = rows[i][j];
    return m;
}

// Random unit quaternions (four Gaussians normalised are uniform on the 3-sphere).
std::vector<quatd> random_quaternions(int count, unsigned seed) {
    // A fixed seed makes the sequence repeat from run to run with the same standard library, so a
    // failing case can be reproduced.
    std::mt19937 rng(seed);
    std::normal_distribution<double> g;
    std::vector<quatd> out;
    // Counts accepted quaternions, not draws, so a rejected draw is replaced and the result has
    // exactly the requested size.
    while (static_cast<int>(out.size()) < count) {
        // Braces evaluate their elements from left to right, which fixes which draw becomes w, x,
        // y and z.
        quatd q{g(rng), g(rng), g(rng), g(rng)};
        const double n = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
        // A very short 4-vector has a poorly determined direction, and a zero one would divide by
        // zero.
        if (n < 1e-3) continue;
        out.push_back(quatd{q.w / n, q.x / n, q.y / n, q.z / n});
    }
    return out;
}

// A quaternion and its negative are one rotation; compare in the w >= 0 form.
quatd canonical(const quatd& q) {
    // For example (-0.5, 0.5, 0, 0) becomes (0.5, -0.5, 0, 0). With w equal to 0 the input is
    // returned as it is, so half turns keep their ambiguous sign and need a separate check.
    return q.w < 0 ? quatd{-q.w, -q.x, -q.y, -q.z} : q;
}

// Column-major OpenGL matrix applied to a column vector (no translation).
vec3d gl_apply(const mat4d& g, const vec3d& v) {
    // Element (row, column) sits at index 4 * column + row, so the first column is m[0], m[1],
    // m[2] and the x result takes m[0], m[4], m[8].
    return vec3d{g.m[0] * v.x + g.m[4] * v.y + g.m[8] * v.z,
                 g.m[1] * v.x + g.m[5] * v.y + g.m[9] * v.z,
                 g.m[2] * v.x + g.m[6] * v.y + g.m[10] * v.z};
}

}  // namespace

// The columns of each table matrix are the images of the unit axes. In the z row the first column
// is (0, 1, 0), so x̂ turns to ŷ, which is the right-handed sense.
TEST(quaternion_rotation, quarter_turns_about_each_axis_match_hand_matrices) {
    struct row {
        vec3d axis;
        double m[3][3];
    } rows[] = {
        {{1, 0, 0}, {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}},
        {{0, 1, 0}, {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}},
        {{0, 0, 1}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}},
    };
    for (const auto& r : rows) {
        // Turns the axis into the number 1, 2 or 3 for x, y or z, so a failure names its row.
        SCOPED_TRACE(r.axis.x + 2 * r.axis.y + 3 * r.axis.z);
        const quatd q = quatd_from_axis_angle(pi / 2, r.axis);
        // A quaternion holds the cosine and sine of half the angle. Half of 90 degrees is 45,
        // where both are about 0.7071, hence the same factor for w and for the axis part.
        expect_quat_near(q, quatd{half_sqrt2, half_sqrt2 * r.axis.x, half_sqrt2 * r.axis.y,
                                  half_sqrt2 * r.axis.z});
        expect_mat_near(quatd_to_mat3d(q), make_mat(r.m));
        // The tolerance is wider here because a float carries only about seven significant digits.
        const quatf qf = quatf_from_axis_angle(
            static_cast<float>(pi / 2), vec3f{float(r.axis.x), float(r.axis.y), float(r.axis.z)});
        EXPECT_NEAR(qf.w, half_sqrt2, 1e-6);
    }
}

// Fixes the factor order: quatd_mul(p, q) must act like the matrix product R(p)R(q). Two quarter
// turns about different axes do not commute, so swapped factors would give a different image of ŷ.
TEST(quaternion_rotation, product_applies_right_factor_first) {
    const quatd about_z = quatd_from_axis_angle(pi / 2, vec3d{0, 0, 1});
    const quatd about_x = quatd_from_axis_angle(pi / 2, vec3d{1, 0, 0});
    // x-turn takes ŷ to ẑ, which the z-turn keeps; the z-turn takes ŷ to −x̂, which the x-turn
    // keeps.
    expect_vec_near(mat3d_mul_vec3d(quatd_to_mat3d(quatd_mul(about_z, about_x)), {0, 1, 0}),
                    {0, 0, 1});
    expect_vec_near(mat3d_mul_vec3d(quatd_to_mat3d(quatd_mul(about_x, about_z)), {0, 1, 0}),
                    {-1, 0, 0});
}

TEST(quaternion_rotation, product_composes_rotations_for_random_quaternions) {
    // Neighbours are taken as pairs, so 200 quaternions give 100 products. The bound i + 1 < size
    // also keeps the second index valid for an odd count.
    const auto qs = random_quaternions(200, 7);
    const vec3d v{0.3, -1.7, 2.2};
    for (std::size_t i = 0; i + 1 < qs.size(); i += 2) {
        const quatd& p = qs[i];
        const quatd& q = qs[i + 1];
        const mat3d rp = quatd_to_mat3d(p), rq = quatd_to_mat3d(q);
        const mat3d rpq = quatd_to_mat3d(quatd_mul(p, q));
        // Checks the same composition twice: on one vector through two successive matrix
        // applications, then on the whole matrix through mat3d_mul.
        expect_vec_near(mat3d_mul_vec3d(rpq, v), mat3d_mul_vec3d(rp, mat3d_mul_vec3d(rq, v)));
        expect_mat_near(rpq, mat3d_mul(rp, rq));

        // The float product is compared with the double product of the unrounded inputs, so the
        // tolerance has to cover both the input rounding and the arithmetic in float.
        const quatf pf{float(p.w), float(p.x), float(p.y), float(p.z)};
        const quatf qf{float(q.w), float(q.x), float(q.y), float(q.z)};
        const quatf pqf = quatf_mul(pf, qf);
        const quatd pq = quatd_mul(p, q);
        EXPECT_NEAR(pqf.w, pq.w, 1e-6);
        EXPECT_NEAR(pqf.x, pq.x, 1e-6);
        EXPECT_NEAR(pqf.y, pq.y, 1e-6);
        EXPECT_NEAR(pqf.z, pq.z, 1e-6);

        // Runs the float matrix product on the rounded factors of the same pair and expects the
        // double result for the product quaternion.
        mat3f af, bf;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                af.m[r][c] = float(rp.m[r][c]);
                bf.m[r][c] = float(rq.m[r][c]);
            }
        const mat3f abf = mat3f_mul(af, bf);
        // Each element sums three products of already rounded floats, so the margin is ten times
        // that of the quaternion components.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(abf.m[r][c], rpq.m[r][c], 1e-5);
    }
}

TEST(quaternion_rotation, inverse_undoes_a_quaternion_of_any_norm) {
    // The squared norm is 1.44 + 0.16 + 4.0 + 0.49 = 6.09. The conjugate alone would therefore
    // give 6.09 instead of 1 as the w of the product, which shows that the inverse divides by the
    // squared norm.
    const quatd q{1.2, -0.4, 2.0, 0.7};
    // Both orders are tried because quaternion multiplication does not commute, while an inverse
    // has to work from either side.
    expect_quat_near(quatd_mul(q, quatd_inverse(q)), quatd{});
    expect_quat_near(quatd_mul(quatd_inverse(q), q), quatd{});
    // With unit length the inverse is the conjugate.
    const quatd u = quatd_div_scalar(q, std::sqrt(1.44 + 0.16 + 4.0 + 0.49));
    expect_quat_near(quatd_inverse(u), quatd_conjugate(u));
    // The sum has all four components zero, which differs from quatd{}, the identity with w = 1.
    expect_quat_near(quatd_add(u, quatd_scale(u, -1)), quatd{0, 0, 0, 0});
    // Changing a sign is exact in floating point, so equality is used instead of a tolerance.
    const quatf n = quatf_negate(quatf{1, -2, 3, -4});
    EXPECT_EQ(n.w, -1);
    EXPECT_EQ(n.x, 2);
    EXPECT_EQ(n.y, -3);
    EXPECT_EQ(n.z, 4);
}

// A quaternion without a usable norm has no direction. The rule kept here is that inverse, scalar
// division and the matrix conversions then fall back to the identity, so no NaN spreads into later
// transforms.
TEST(quaternion_rotation, degenerate_quaternions_give_the_identity_not_nan) {
    const quatd zero{0, 0, 0, 0};
    expect_quat_near(quatd_inverse(zero), quatd{});
    // Division by zero gives the identity, not infinite components.
    expect_quat_near(quatd_div_scalar(quatd{1, 2, 3, 4}, 0), quatd{});
    const quatf qf = quatf_div_scalar(quatf{1, 2, 3, 4}, 0);
    EXPECT_EQ(qf.w, 1);
    EXPECT_EQ(qf.x, 0);
    expect_mat_near(quatd_to_mat3d(zero), mat3d{});
    // The square of 1e300 is 1e600, far above the largest double of about 1.8e308, so the squared
    // norm is infinite although each component is finite.
    const quatd huge{1e300, 1e300, 0, 0};  // norm overflows
    expect_mat_near(quatd_to_mat3d(huge), mat3d{});
    const mat4d g = quatd_to_gl_matrix(zero);
    // The fallback is compared exactly, since it should be the default matrix itself and not a
    // rounded result.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(g.m[i], mat4d{}.m[i]);
}

// Matrix elements are quadratic in the quaternion, so doubling it would scale the products by 4 if
// its norm were ignored. Every conversion has to divide the norm out, which is why the matrix, the
// axes and both OpenGL forms are each compared.
TEST(quaternion_rotation, norm_two_quaternion_gives_the_unit_matrices) {
    const quatd unit = random_quaternions(1, 11)[0];
    const quatd twice = quatd_scale(unit, 2);
    expect_mat_near(quatd_to_mat3d(twice), quatd_to_mat3d(unit));
    vec3d r1, u1, f1, r2, u2, f2;
    quatd_to_axes(unit, r1, u1, f1);
    quatd_to_axes(twice, r2, u2, f2);
    expect_vec_near(r1, r2);
    expect_vec_near(u1, u2);
    expect_vec_near(f1, f2);
    const mat4d a = quatd_to_gl_matrix(unit), b = quatd_to_gl_matrix(twice);
    const mat4d c = quatd_to_gl_matrix_transposed(unit), d = quatd_to_gl_matrix_transposed(twice);
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(a.m[i], b.m[i], 1e-12);
        EXPECT_NEAR(c.m[i], d.m[i], 1e-12);
    }
}

// Fixes the camera convention the other tests build on: at the identity, right is +x, up is +y and
// forward is -z. Going back from up and forward must give w = +1, not the equal rotation with w =
// -1.
TEST(camera_axes, identity_camera_looks_down_minus_z) {
    vec3d right, up, forward;
    quatd_to_axes(quatd{}, right, up, forward);
    expect_vec_near(right, {1, 0, 0});
    expect_vec_near(up, {0, 1, 0});
    expect_vec_near(forward, {0, 0, -1});
    expect_quat_near(quatd_from_basis({0, 1, 0}, {0, 0, -1}), quatd{1, 0, 0, 0});
    const quatf qf = quatf_from_basis({0, 1, 0}, {0, 0, -1});
    EXPECT_EQ(qf.w, 1);
    EXPECT_EQ(qf.x, 0);
}

// The axes are the rotated identity axes: right is the first column, up the second and forward the
// negated third.
TEST(camera_axes, axes_are_the_columns_of_the_rotation) {
    // A camera turned a quarter about z: its right axis is world +y, forward stays −z.
    vec3d right, up, forward;
    quatd_to_axes(quatd_from_axis_angle(pi / 2, {0, 0, 1}), right, up, forward);
    expect_vec_near(right, {0, 1, 0});
    expect_vec_near(up, {-1, 0, 0});
    expect_vec_near(forward, {0, 0, -1});
    // Looking along +x with +z up: right is forward × up = −y.
    quatd_to_axes(quatd_from_basis({0, 0, 1}, {1, 0, 0}), right, up, forward);
    expect_vec_near(right, {0, -1, 0});
    expect_vec_near(up, {0, 0, 1});
    expect_vec_near(forward, {1, 0, 0});
}

// Each row reaches one branch of Shepperd's method: a turn of at most 120 degrees has a
// non-negative trace (branch 1); beyond it the largest diagonal element is the one of the
// axis's largest component (branches 2 to 4).
TEST(camera_axes, basis_round_trip_through_every_branch) {
    struct row {
        const char* name;
        double angle_deg;
        vec3d axis;
    } rows[] = {
        // clang-format off
        {"branch 1", 100, {0.2, -0.5, 0.8}},
        {"branch 2", 150, {0.9, 0.3, -0.3}},
        {"branch 3", 170, {-0.2, 0.95, 0.1}},
        {"branch 4", 160, {0.3, -0.3, -0.9}},
        {"branch 2 half turn", 180, {1, 0, 0}},
        {"branch 3 half turn", 180, {0, 1, 0}},
        {"branch 4 half turn", 180, {0, 0, 1}},
        // clang-format on
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // The table axes are only roughly unit length, for example (0.2, -0.5, 0.8) has length
        // 0.96. They are normalised so that the resulting quaternion is unit and can be compared
        // directly.
        const vec3d axis = normalize_vec3d(r.axis);
        const quatd q = quatd_from_axis_angle(r.angle_deg * pi / 180, axis);
        vec3d right, up, forward;
        quatd_to_axes(q, right, up, forward);
        // The right axis is not passed back, since up and forward already determine it as forward
        // × up.
        const quatd back = quatd_from_basis(up, forward);
        // The result must always be the form with w >= 0, so the input is brought to that form
        // before the comparison.
        EXPECT_GE(back.w, 0);
        expect_quat_near(back, canonical(q), 1e-12);

        // The float version gets axes rounded to float, so it is compared at 1e-5 and not at the
        // double tolerance.
        const quatf backf =
            quatf_from_basis(vec3f{float(up.x), float(up.y), float(up.z)},
                             vec3f{float(forward.x), float(forward.y), float(forward.z)});
        EXPECT_GE(backf.w, 0);
        EXPECT_NEAR(backf.w, canonical(q).w, 1e-5);
        EXPECT_NEAR(backf.x, canonical(q).x, 1e-5);
        EXPECT_NEAR(backf.y, canonical(q).y, 1e-5);
        EXPECT_NEAR(backf.z, canonical(q).z, 1e-5);
    }
    // Half turns come back with w = 0 and their one component positive.
    vec3d right, up, forward;
    // This is a half turn about -y, the same rotation as one about +y. Because w is 0, canonical()
    // would leave the sign as it is, so the expected quaternion is written out by hand.
    quatd_to_axes(quatd{0, 0, -1, 0}, right, up, forward);
    expect_quat_near(quatd_from_basis(up, forward), quatd{0, 0, 1, 0});
}

TEST(camera_axes, basis_round_trip_for_random_quaternions) {
    // Random quaternions have either sign of w, so about half of them come back negated and match
    // only in canonical form.
    for (const quatd& q : random_quaternions(2000, 3)) {
        vec3d right, up, forward;
        quatd_to_axes(q, right, up, forward);
        const quatd back = quatd_from_basis(up, forward);
        // A fatal check ends the test at the first wrong sign and does not repeat the failure over
        // 2000 samples.
        ASSERT_GE(back.w, 0);
        expect_quat_near(back, canonical(q), 1e-12);
    }
}

TEST(camera_axes, non_orthonormal_basis_gives_a_finite_unit_quaternion) {
    // These rows define no proper rotation, so only unit length and the sign of w are checked, not
    // which rotation is chosen.
    const struct {
        vec3d up, forward;
    } rows[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{0, 1, 0}, {0, 1, 0}},   // parallel
        {{0, 3, 0}, {0, 0, -2}},  // not unit
        {{-5, 0, 0}, {0, 0, 7}},
        {{nan_value, 0, 0}, {0, 0, -1}},
        {{1e200, 1e200, 0}, {0, 1e200, 0}},  // products overflow
    };
    for (const auto& r : rows) {
        const quatd q = quatd_from_basis(r.up, r.forward);
        const double n = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
        // Also catches NaN and infinity, because a norm that is not finite is never near 1.
        EXPECT_NEAR(n, 1, 1e-12);
        EXPECT_GE(q.w, 0);
    }
}

TEST(gl_matrix, layout_and_direction_of_the_two_forms) {
    const quatd q = quatd_from_axis_angle(pi / 2, {0, 0, 1});  // x̂ → ŷ
    // Writing the rows of R one after another into column-major storage makes OpenGL see the
    // transpose. For a rotation that is the inverse, so this form takes world directions into the
    // camera frame.
    const mat4d view = quatd_to_gl_matrix(q);
    const mat4d model = quatd_to_gl_matrix_transposed(q);
    expect_vec_near(gl_apply(model, {1, 0, 0}), {0, 1, 0});
    expect_vec_near(gl_apply(view, {1, 0, 0}), {0, -1, 0});  // the inverse turn
    // In column-major storage, 3, 7 and 11 are the bottom row and 12 to 14 the translation, all
    // zero for a pure rotation.
    for (int i : {3, 7, 11, 12, 13, 14}) {
        EXPECT_EQ(view.m[i], 0) << i;
        EXPECT_EQ(model.m[i], 0) << i;
    }
    EXPECT_EQ(view.m[15], 1);
    EXPECT_EQ(model.m[15], 1);

    const quatd r = random_quaternions(1, 5)[0];
    const mat4d a = quatd_to_gl_matrix(r), b = quatd_to_gl_matrix_transposed(r);
    const mat3d m = quatd_to_mat3d(r);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Both forms should hold the same numbers in transposed places, so the match is exact
            // and leaves no room for separate rounding.
            EXPECT_EQ(a.m[4 * i + j], b.m[4 * j + i]);
            EXPECT_EQ(a.m[4 * i + j], m.m[i][j]);  // row i of R at indices 4i..4i+2
        }
}

// Orbit orientation against the textbook P and W vectors (Murray & Dermott, Solar System
// Dynamics, eq. 2.122; angles in radians): periapsis direction and orbit normal.
TEST(euler_rotation, matches_periapsis_and_normal_vectors_of_an_orbit) {
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> angle(-pi, pi);
    for (int k = 0; k < 50; ++k) {
        // Halving a value between -π and π and adding π/2 puts the inclination between 0 and π,
        // while the node and the argument cover the full circle.
        const double node = angle(rng), inc = angle(rng) / 2 + pi / 2, arg = angle(rng);
        const mat3d m = euler_to_mat3d(node, inc, arg);
        const vec3d periapsis{
            std::cos(node) * std::cos(arg) - std::sin(node) * std::sin(arg) * std::cos(inc),
            std::sin(node) * std::cos(arg) + std::cos(node) * std::sin(arg) * std::cos(inc),
            std::sin(arg) * std::sin(inc)};
        const vec3d normal{std::sin(inc) * std::sin(node), -std::sin(inc) * std::cos(node),
                           std::cos(inc)};
        // The matrix turns by arg about z, then by inc about x, then by node about z. Its first
        // column is therefore the periapsis direction and its third the orbit normal, and for a
        // rotation these two also fix the second column.
        expect_vec_near(mat3d_mul_vec3d(m, {1, 0, 0}), periapsis);
        expect_vec_near(mat3d_mul_vec3d(m, {0, 0, 1}), normal);
        // The degree version must take the same three angles in the same order and give the same
        // matrix.
        expect_mat_near(euler_degrees_to_mat3d(node * 180 / pi, inc * 180 / pi, arg * 180 / pi), m);
    }
    // A single angle is a plain turn.
    expect_mat_near(euler_degrees_to_mat3d(0, 90, 0), make_mat({{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}));
    // With no inclination, the argument alone turns about z, so x̂ goes to ŷ.
    expect_mat_near(euler_degrees_to_mat3d(0, 0, 90), make_mat({{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}));
}

// A positive turn about y takes ẑ towards x̂, and one about z takes x̂ towards ŷ. At -30 degrees
// about y, ẑ goes to (sin(-30°), 0, cos(-30°)) = (-0.5, 0, 0.866).
TEST(float_rotation, turns_in_degrees_about_y_and_z) {
    struct row {
        mat3f m;
        vec3d in, out;
    } rows[] = {
        {mat3f_rotation_y(90), {0, 0, 1}, {1, 0, 0}},
        {mat3f_rotation_y(90), {1, 0, 0}, {0, 0, -1}},
        {mat3f_rotation_y(-30), {0, 0, 1}, {-0.5, 0, 0.8660254037844386}},
        {mat3f_rotation_z(90), {1, 0, 0}, {0, 1, 0}},
        {mat3f_rotation_z(30), {1, 0, 0}, {0.8660254037844386, 0.5, 0}},
        {mat3f_rotation_z(180), {0, 1, 0}, {0, -1, 0}},
    };
    for (const auto& r : rows) {
        // The float matrix is widened to double so that the double multiply and the shared helper
        // can be used. The tolerance still has to allow for float rounding in its elements.
        mat3d m;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) m.m[i][j] = r.m.m[i][j];
        expect_vec_near(mat3d_mul_vec3d(m, r.in), r.out, 1e-6);
    }
}

// The vector is (cos lat cos lon, cos lat sin lon, sin lat). For longitude -60 and latitude 30
// that gives 0.866 * 0.5 = 0.433, 0.866 * -0.866 = -0.75 and 0.5. At latitude 90 the longitude
// drops out, so 37 degrees still gives the pole.
TEST(float_rotation, longitude_and_latitude_to_unit_vector) {
    struct row {
        float lon, lat;
        vec3d out;
    } rows[] = {
        {0, 0, {1, 0, 0}},
        {90, 0, {0, 1, 0}},
        {37, 90, {0, 0, 1}},
        {180, -45, {-half_sqrt2, 0, -half_sqrt2}},
        {-60, 30, {0.4330127018922193, -0.75, 0.5}},
    };
    // The arguments are floats, but the 1e-12 tolerance requires the sines and cosines to be
    // worked out in double. The whole degrees in the table are exact as floats.
    for (const auto& r : rows) expect_vec_near(lonlat_to_unit_vector(r.lon, r.lat), r.out, 1e-12);
}

TEST(vector, normalisation_including_zero_and_overflowing_lengths) {
    expect_vec_near(normalize_vec3d({3, 0, -4}), {0.6, 0, -0.8});
    // A vector without a direction stays zero, which callers can recognise, and is not divided by
    // its zero length.
    expect_vec_near(normalize_vec3d({0, 0, 0}), {0, 0, 0});
    expect_vec_near(normalize_vec3d({nan_value, 1, 0}), {0, 0, 0});
    // The squares would be 9e400 and 16e400, beyond the range of a double, so taking the root of a
    // plain sum of squares would not give this answer.
    expect_vec_near(normalize_vec3d({3e200, 4e200, 0}), {0.6, 0.8, 0});
    EXPECT_DOUBLE_EQ(length_vec3d({2, -3, 6}), 7);
    const vec3d c = copy_vec3d({1, 2, 3});
    EXPECT_EQ(c.z, 3);
    EXPECT_EQ(copy_quatd(quatd{4, 3, 2, 1}).w, 4);

    struct row {
        vec3f in, out;
    } rows[] = {
        {{0, 5, 0}, {0, 1, 0}},
        {{0, 0, 0}, {0, 0, 0}},
        {{3e20f, 4e20f, 0}, {0.6f, 0.8f, 0}},  // squares overflow a float
        {{std::numeric_limits<float>::infinity(), 0, 0}, {0, 0, 0}},
    };
    // The float table follows the same rules: a zero or infinite vector gives zero, while large
    // finite components such as 3e20 and 4e20 still give (0.6, 0.8, 0).
    for (const auto& r : rows) {
        const vec3f n = normalize_vec3f(r.in);
        EXPECT_NEAR(n.x, r.out.x, 1e-6);
        EXPECT_NEAR(n.y, r.out.y, 1e-6);
        EXPECT_NEAR(n.z, r.out.z, 1e-6);
    }
}

// The result is the normalised cross product of the input with the axis of its smallest absolute
// component, which keeps the two well apart. For (3, -1, 2) that axis is y, and (3, -1, 2) × ŷ =
// (-2, 0, 3), divided by √13. The table also fixes ties, the sign and the zero vector.
TEST(vector, perpendicular_uses_the_smallest_component_axis) {
    struct row {
        vec3d in, out;
    } rows[] = {
        {{1, 1, 1}, {0, half_sqrt2, -half_sqrt2}},  // tie: x first
        {{0, 0, 5}, {0, 1, 0}},                     // tie x, y: x
        {{3, 0, 0}, {0, 0, 1}},                     // tie y, z: y
        {{3, -1, 2}, {-2 / std::sqrt(13.0), 0, 3 / std::sqrt(13.0)}},
        {{1, 2, -0.5}, {2 / std::sqrt(5.0), -1 / std::sqrt(5.0), 0}},
        {{0, 0, 0}, {0, 0, 0}},
    };
    for (const auto& r : rows) expect_vec_near(perpendicular_vec3d(r.in), r.out);

    std::mt19937 rng(2);
    std::normal_distribution<double> g;
    for (int k = 0; k < 100; ++k) {
        // The scales differ by a factor of a million between x and y, so strongly lopsided vectors
        // are covered as well.
        const vec3d v{g(rng) * 1e3, g(rng) * 1e-3, g(rng)};
        const vec3d p = perpendicular_vec3d(v);
        EXPECT_NEAR(length_vec3d(p), 1, 1e-12);
        // Dividing by the length of v turns the dot product into the cosine of the angle, so the
        // tolerance means the same for long and short inputs.
        EXPECT_NEAR((v.x * p.x + v.y * p.y + v.z * p.z) / length_vec3d(v), 0, 1e-12);
    }
}

// The weight of a is |t| / period, so a stands at both ends and b at t = 0. At t = 4 with period 2
// the weight is 2, and b + 2(a - b) = (2, -4, 4). A zero period counts as weight 0 and is not
// divided by.
TEST(vector, blend_by_time_within_a_period) {
    const vec3f a{1, 0, 2}, b{0, 4, 0};
    struct row {
        float period, t;
        vec3f out;
    } rows[] = {
        // clang-format off
        {2, -2, a},
        {2, 2, a},
        {2, 0, b},
        {2, 1, {0.5f, 2, 1}},
        {2, 4, {2, -4, 4}},  // not clamped
        {0, 1, b},           // no period: stays at b
        // clang-format on
    };
    for (const auto& r : rows) {
        const vec3f v = blend_vec3f(a, b, r.period, r.t);
        EXPECT_FLOAT_EQ(v.x, r.out.x);
        EXPECT_FLOAT_EQ(v.y, r.out.y);
        EXPECT_FLOAT_EQ(v.z, r.out.z);
    }
}

namespace {

// A square 90-degree view: edges at ±1 on the near plane at 1.
view_frustum square_frustum() {
    view_frustum f;
    // An edge of 1 at distance 1 gives a half-angle of 45 degrees, so at depth d the window
    // reaches d to each side. The expected values in the tests below follow from that.
    f.left = -1;
    f.right = 1;
    f.bottom = -1;
    f.top = 1;
    f.near = 1;
    f.far = 100;
    return f;
}

}  // namespace

TEST(view_volume, outcode_bits_of_eye_space_points) {
    view_frustum f = square_frustum();
    // Halving the height makes the vertical limits differ from the horizontal ones, so swapped
    // axes would show. At depth 10 the window is ±10 wide and ±5 high.
    f.bottom = -0.5f;
    f.top = 0.5f;
    // The depth is positive ahead of the eye, and the window edges grow with it. At depth 0.5 they
    // are ±0.5 and ±0.25, so the point (-1, -1) sets the left and bottom bits along with the near
    // bit. Points exactly on an edge or plane count as inside.
    struct row {
        double depth, x, y;
        int code;
    } rows[] = {
        {1, 0.5, 0.2, 0},  // on the near plane, inside the window
        {1, 1, 0.5, 0},    // the window's corner is inside
        {100, 0, 0, 0},    // on the far plane
        {0, 0, 0, outcode_near},
        {0.5, 0, 0, outcode_near},
        {200, 0, 0, outcode_far},
        {10, -11, 0, outcode_left},
        {10, 11, 0, outcode_right},
        {10, 0, -6, outcode_bottom},
        {10, 0, 6, outcode_top},
        {10, 11, 6, outcode_right | outcode_top},
        {0.5, -1, -1, outcode_left | outcode_bottom | outcode_near},
    };
    for (const auto& r : rows)
        EXPECT_EQ(frustum_outcode(f, r.depth, r.x, r.y), r.code)
            << r.depth << " " << r.x << " " << r.y;
    // Only the near bit is checked, because at a negative depth the scaled window edges change
    // places and side bits may be set as well.
    EXPECT_NE(frustum_outcode(f, -1, 0, 0) & outcode_near, 0);  // behind the eye
    // Ordered comparisons with NaN are false, so a test written only as "beyond the edge" would
    // report such a point as inside. Some bit has to be set, whichever it is.
    EXPECT_NE(frustum_outcode(f, nan_value, 0, 0), 0);
    EXPECT_NE(frustum_outcode(f, 10, nan_value, 0), 0);
}

TEST(view_volume, point_in_view_uses_rotation_and_translation) {
    // Turn a quarter about y (x̂ → −ẑ), then move 10 down −z.
    mat4d m = quatd_to_gl_matrix_transposed(quatd_from_axis_angle(pi / 2, {0, 1, 0}));
    // In column-major storage index 14 is the z translation. It is added after the rotation, so it
    // moves points along the eye's z axis and not along the world's.
    m.m[14] = -10;
    const view_frustum f = square_frustum();
    struct row {
        vec3f p;
        bool in;
    } rows[] = {
        {{5, 0, 0}, true},     // eye (0, 0, −15)
        {{-5, 0, 0}, true},    // eye (0, 0, −5)
        {{-20, 0, 0}, false},  // eye (0, 0, 10): behind
        {{0, 0, 5}, true},     // eye (5, 0, −10)
        {{0, 0, 20}, false},   // eye (20, 0, −10): right of the view
        {{200, 0, 0}, false},  // beyond the far plane
    };
    for (const auto& r : rows) EXPECT_EQ(point_in_view(m, r.p, f), r.in) << r.p.x << " " << r.p.z;
}

TEST(view_volume, sphere_against_near_far_and_side_planes) {
    const view_frustum f = square_frustum();
    const double s = half_sqrt2;
    // The four side planes pass through the eye and have normals of unit length, so a dot product
    // with an eye-space point is a true distance that can be compared with the radius.
    const vec3d planes[4] = {{-s, 0, s}, {s, 0, s}, {0, -s, s}, {0, s, s}};
    const mat3d rotation;
    const vec3d translation{0, 0, -50};  // the world origin lies 50 ahead
    // The sphere at x = 60 lies 50 ahead, so its centre is (60 - 50) * 0.7071 = 7.07 outside the
    // side plane: hidden with radius 5, visible with radius 8. The one at z = 49.5 lies 0.5 ahead
    // and reaches only to 0.9, short of the near plane at 1. At z = -100 the depth is 150, so
    // radius 10 cannot reach the far plane at 100.
    struct row {
        const char* name;
        vec3d centre;
        double radius;
        bool far_flag, visible;
    } rows[] = {
        {"ahead", {0, 0, 0}, 1, false, true},
        {"behind the eye", {0, 0, 60}, 1, false, false},
        {"wholly before the near plane", {0, 0, 49.5}, 0.4, false, false},
        {"around the eye", {0, 0, 60}, 20, false, true},
        {"beyond far, far tested", {0, 0, -100}, 10, true, false},
        {"beyond far, far not tested", {0, 0, -100}, 10, false, true},
        {"straddling far", {0, 0, -45}, 10, true, true},
        {"right of the view", {60, 0, 0}, 5, false, false},
        {"touching the right plane", {60, 0, 0}, 8, false, true},
        {"below the view", {0, -60, 0}, 5, false, false},
        // Outside the corner edge by about 4.08 yet within 4 of both side planes: passes.
        {"near a corner (conservative)", {55, 55, 0}, 4, false, true},
        {"nan centre", {nan_value, 0, 0}, 1, false, false},
        {"nan radius", {0, 0, 0}, nan_value, false, false},
    };
    for (const auto& r : rows)
        EXPECT_EQ(sphere_in_view(r.centre, rotation, translation, f, r.radius, planes, r.far_flag),
                  r.visible)
            << r.name;
}

TEST(view_volume, sphere_seen_by_a_turned_and_moved_camera) {
    // A camera at c looking along +x with +z up; world-to-eye is Rᵀ(x − c).
    const vec3d c{100, -20, 5};
    const mat3d r = quatd_to_mat3d(quatd_from_basis({0, 0, 1}, {1, 0, 0}));
    mat3d rt;
    // For a rotation the transpose is the inverse, so this turns the camera-to-world matrix into
    // world-to-camera.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) rt.m[i][j] = r.m[j][i];
    const vec3d rc = mat3d_mul_vec3d(rt, c);
    // Since Rᵀ(x - c) = Rᵀx - Rᵀc, the translation is the negated camera position after rotation.
    // Using -c itself would be wrong for any turned camera.
    const vec3d translation{-rc.x, -rc.y, -rc.z};
    const double s = half_sqrt2;
    const vec3d planes[4] = {{-s, 0, s}, {s, 0, s}, {0, -s, s}, {0, s, s}};
    const view_frustum f = square_frustum();
    // The first centre lies 30 ahead of the camera along +x, the second 30 behind it.
    EXPECT_TRUE(sphere_in_view({130, -20, 5}, rt, translation, f, 1, planes, true));
    EXPECT_FALSE(sphere_in_view({70, -20, 5}, rt, translation, f, 1, planes, true));
    // 30 ahead and 40 to the camera's right (−y): outside the 45-degree half-angle.
    EXPECT_FALSE(sphere_in_view({130, -60, 5}, rt, translation, f, 1, planes, true));
    // With 30 ahead and 20 to the right, the centre lies within the 45-degree half-angle.
    EXPECT_TRUE(sphere_in_view({130, -40, 5}, rt, translation, f, 1, planes, true));
}

TEST(bounding_box, grows_point_by_point_and_skips_non_finite_points) {
    bounding_box box;
    // The first point must set both ends of each range. Widening from zeros would leave the
    // minimum at 0 instead of 1.
    bbox_include_point(box, {1, 2, 3});
    EXPECT_FALSE(box.empty);
    EXPECT_EQ(box.min_x, 1);
    EXPECT_EQ(box.max_x, 1);
    EXPECT_EQ(box.min_z, 3);
    EXPECT_EQ(box.max_z, 3);
    bbox_include_point(box, {-1, 5, 3});
    // One bad component discards the whole point. If the finite ones were used, the maximum of y
    // and z would become 100.
    bbox_include_point(box, {std::numeric_limits<float>::quiet_NaN(), 100, 100});
    bbox_include_point(box, {0, std::numeric_limits<float>::infinity(), 0});
    EXPECT_EQ(box.min_x, -1);
    EXPECT_EQ(box.max_x, 1);
    EXPECT_EQ(box.min_y, 2);
    EXPECT_EQ(box.max_y, 5);
    EXPECT_EQ(box.min_z, 3);
    EXPECT_EQ(box.max_z, 3);

    // A rejected point must not clear the empty flag, or the box would appear to hold a point it
    // never got.
    bounding_box untouched;
    bbox_include_point(untouched, {std::numeric_limits<float>::quiet_NaN(), 0, 0});
    EXPECT_TRUE(untouched.empty);
}

TEST(bounding_box, merge_of_empty_and_filled_boxes) {
    bounding_box a, b;
    bbox_include_point(a, {0, 0, 0});
    bbox_include_point(a, {1, 1, 1});
    bbox_include_point(b, {-2, 0.5f, 0.5f});
    bbox_include_point(b, {0.5f, 3, 0.5f});

    bounding_box into = a;
    // The source comes first and the target, which is changed in place, second.
    bbox_merge(bounding_box{}, into);  // empty source: nothing changes
    EXPECT_EQ(into.min_x, 0);
    EXPECT_EQ(into.max_x, 1);

    bounding_box copy;
    bbox_merge(b, copy);  // empty target: a copy of the source
    EXPECT_FALSE(copy.empty);
    EXPECT_EQ(copy.min_x, -2);
    EXPECT_EQ(copy.max_y, 3);

    // Each axis takes the smaller minimum and the larger maximum. In x, 0..1 joined with -2..0.5
    // gives -2..1, while in z the source's single value 0.5 lies inside 0..1 and changes nothing.
    bbox_merge(b, into);
    EXPECT_EQ(into.min_x, -2);
    EXPECT_EQ(into.min_y, 0);
    EXPECT_EQ(into.min_z, 0);
    EXPECT_EQ(into.max_x, 1);
    EXPECT_EQ(into.max_y, 3);
    EXPECT_EQ(into.max_z, 1);
}

TEST(math3d_rotations, axis_rotations_turn_frames_right_handed) {
    // The cosine of this rounded π/2 is about 6e-17 and not 0, which is why the checks below use
    // 1e-15 instead of equality.
    const double quarter = 1.5707963267948966;
    const vec3d x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    const struct {
        mat3d rotation;
        vec3d from, to;
    } rows[] = {
        {mat3d_rotation_z(quarter), x, y},
        {mat3d_rotation_z(quarter), y, vec3d{-1, 0, 0}},
        {mat3d_rotation_x(quarter), y, z},
        {mat3d_rotation_x(quarter), z, vec3d{0, -1, 0}},
    };
    for (const auto& r : rows) {
        const vec3d got = mat3d_mul_vec3d(r.rotation, r.from);
        EXPECT_NEAR(got.x, r.to.x, 1e-15);
        EXPECT_NEAR(got.y, r.to.y, 1e-15);
        EXPECT_NEAR(got.z, r.to.z, 1e-15);
        // The transpose undoes the rotation.
        const vec3d back = mat3d_mul_vec3d(mat3d_transpose(r.rotation), got);
        EXPECT_NEAR(back.x, r.from.x, 1e-15);
        EXPECT_NEAR(back.y, r.from.y, 1e-15);
        EXPECT_NEAR(back.z, r.from.z, 1e-15);
    }
    // With components of 0, 1 and 2 the arithmetic is exact, so equality is safe. x × y = z also
    // confirms the right-handed cross product.
    const vec3d c = cross_vec3d(x, y);
    EXPECT_EQ(c.z, 1.0);
    EXPECT_EQ(dot_vec3d(c, z), 1.0);
    // Computes x + 2y - x, which leaves (0, 2, 0).
    const vec3d d = subtract_vec3d(add_vec3d(x, scale_vec3d(y, 2)), x);
    EXPECT_EQ(d.y, 2.0);
    EXPECT_EQ(d.x, 0.0);
}

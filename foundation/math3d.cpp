/*
 * Vector, quaternion and matrix arithmetic, conversions between rotation forms, and the visibility
 * and bounding box tests built on them. Templates in the unnamed namespace hold the formulas that
 * the double and float functions share. Matrices are indexed row first and multiply column
 * vectors, and quaternions follow the Hamilton product. An orientation looks along its own
 * negative z axis, and the view tests likewise count depth along negative z. Conversions out of a
 * quaternion go through quatd_to_mat3d, which normalises first.
 */
#include "foundation/math3d.h"

#include <cmath>

namespace {

constexpr double degrees_to_radians = 0.017453292519943295;

template <typename V>
V normalized(const V& v) {
    using T = decltype(v.x);
    T length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (std::isinf(length)) {
        // The squares overflowed although the components are finite: rescale first.
        const T largest = std::fmax(std::fabs(v.x), std::fmax(std::fabs(v.y), std::fabs(v.z)));
        // An infinite component leaves no usable direction. For finite ones such as (3e200, 4e200,
        // 0) the scaled vector is (0.75, 1, 0) with length 1.25, giving (0.6, 0.8, 0).
        if (!std::isfinite(largest)) return V{};
        const V scaled{v.x / largest, v.y / largest, v.z / largest};
        length = std::sqrt(scaled.x * scaled.x + scaled.y * scaled.y + scaled.z * scaled.z);
        return V{scaled.x / length, scaled.y / length, scaled.z / length};
    }
    // Written as a negation so that a NaN length is caught along with zero.
    if (!(length > 0)) return V{};
    return V{v.x / length, v.y / length, v.z / length};
}

// The order matters: as rotations, the product applies q first and then p. With p the unit x and q
// the unit y quaternion the result is z; swapped, it is minus z.
template <typename Q>
Q hamilton(const Q& p, const Q& q) {
    return Q{p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z,
             p.w * q.x + q.w * p.x + p.y * q.z - p.z * q.y,
             p.w * q.y + q.w * p.y + p.z * q.x - p.x * q.z,
             p.w * q.z + q.w * p.z + p.x * q.y - p.y * q.x};
}

template <typename Q, typename T>
Q divided(const Q& q, T s) {
    // quatd_inverse relies on this when it is given a zero quaternion, whose squared norm is zero.
    if (s == 0) return Q{};
    return Q{q.w / s, q.x / s, q.y / s, q.z / s};
}

// As applied to a column vector, the product acts with b first and then a.
template <typename M>
M matrix_product(const M& a, const M& b) {
    M r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
    return r;
}

// q divided by its norm; the identity when the norm is zero or not finite.
quatd unit(const quatd& q) {
    const double norm = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    if (!(norm > 0) || !std::isfinite(norm)) return quatd{};
    return quatd{q.w / norm, q.x / norm, q.y / norm, q.z / norm};
}

template <typename V>
V cross(const V& a, const V& b) {
    return V{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Shepperd's method on M = [forward × up | up | −forward]. Each branch divides by a component of
// at least 1/2 for any finite M, so the result is finite; it is normalised for bases that are
// not quite orthonormal.
template <typename Q, typename V>
Q shepperd(const V& up, const V& forward) {
    using T = decltype(up.x);
    const V side = cross(forward, up);
    const T m[3][3] = {
        {side.x, up.x, -forward.x}, {side.y, up.y, -forward.y}, {side.z, up.z, -forward.z}};
    const T t = m[0][0] + m[1][1] + m[2][2];
    Q q;
    // For a rotation matrix (t + 1) / 4 is the square of w, so this branch is taken when w is at
    // least 1/2. Otherwise the largest diagonal entry picks the largest of x, y and z to divide
    // by. A half turn about y has the diagonal (-1, 1, -1): t is -1, and the y branch gives y = 1
    // and w = 0.
    if ((t + 1) / 4 >= T(0.25)) {
        q.w = std::sqrt((t + 1) / 4);
        q.x = (m[2][1] - m[1][2]) / (4 * q.w);
        q.y = (m[0][2] - m[2][0]) / (4 * q.w);
        q.z = (m[1][0] - m[0][1]) / (4 * q.w);
    } else if (m[0][0] >= m[1][1] && m[0][0] >= m[2][2]) {
        q.x = std::sqrt(1 + m[0][0] - m[1][1] - m[2][2]) / 2;
        // x takes the sign of this difference so that w, their quotient below, is not negative.
        // The y and z branches do the same. A quaternion and its negative are the same rotation,
        // so this only settles which of the two is returned.
        if (m[2][1] - m[1][2] < 0) q.x = -q.x;
        q.w = (m[2][1] - m[1][2]) / (4 * q.x);
        q.y = (m[0][1] + m[1][0]) / (4 * q.x);
        q.z = (m[0][2] + m[2][0]) / (4 * q.x);
    } else if (m[1][1] >= m[2][2]) {
        q.y = std::sqrt(1 - m[0][0] + m[1][1] - m[2][2]) / 2;
        if (m[0][2] - m[2][0] < 0) q.y = -q.y;
        q.w = (m[0][2] - m[2][0]) / (4 * q.y);
        q.x = (m[0][1] + m[1][0]) / (4 * q.y);
        q.z = (m[1][2] + m[2][1]) / (4 * q.y);
    } else {
        q.z = std::sqrt(1 - m[0][0] - m[1][1] + m[2][2]) / 2;
        if (m[1][0] - m[0][1] < 0) q.z = -q.z;
        q.w = (m[1][0] - m[0][1]) / (4 * q.z);
        q.x = (m[0][2] + m[2][0]) / (4 * q.z);
        q.y = (m[1][2] + m[2][1]) / (4 * q.z);
    }
    const T norm = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    if (!std::isfinite(norm) || !(norm > 0)) return Q{};
    return Q{q.w / norm, q.x / norm, q.y / norm, q.z / norm};
}

}  // namespace

vec3d copy_vec3d(const vec3d& v) {
    return v;
}

quatd copy_quatd(const quatd& q) {
    return q;
}

double length_vec3d(const vec3d& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

vec3d normalize_vec3d(const vec3d& v) {
    return normalized(v);
}

vec3d add_vec3d(const vec3d& a, const vec3d& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

vec3d subtract_vec3d(const vec3d& a, const vec3d& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

vec3d scale_vec3d(const vec3d& v, double s) {
    return {v.x * s, v.y * s, v.z * s};
}

double dot_vec3d(const vec3d& a, const vec3d& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

vec3d cross_vec3d(const vec3d& a, const vec3d& b) {
    return cross(a, b);
}

vec3f normalize_vec3f(const vec3f& v) {
    return normalized(v);
}

// Crossing with the axis on which v is smallest keeps the product well away from zero for a
// nonzero v. For (0, 0, 5) the x axis is chosen, and (0, 5, 0) normalises to (0, 1, 0).
vec3d perpendicular_vec3d(const vec3d& v) {
    const double ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);
    vec3d c;
    if (ax <= ay && ax <= az)
        c = vec3d{0, v.z, -v.y};  // v × x̂
    else if (ay <= az)
        c = vec3d{-v.z, 0, v.x};  // v × ŷ
    else
        c = vec3d{v.y, -v.x, 0};  // v × ẑ
    return normalized(c);
}

// Weights run from b at t = 0 to a at |t| = period: with period 4 and t = 1 the result is a
// quarter of a and three quarters of b. Nothing is clamped, so a larger |t| extrapolates beyond a.
vec3f blend_vec3f(const vec3f& a, const vec3f& b, float period, float t) {
    if (period == 0) return b;
    const float s = std::fabs(t) / period;
    const float r = 1 - s;
    return vec3f{s * a.x + r * b.x, s * a.y + r * b.y, s * a.z + r * b.z};
}

vec3d mat3d_mul_vec3d(const mat3d& m, const vec3d& v) {
    return vec3d{m.m[0][0] * v.x + m.m[0][1] * v.y + m.m[0][2] * v.z,
                 m.m[1][0] * v.x + m.m[1][1] * v.y + m.m[1][2] * v.z,
                 m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z};
}

mat3d mat3d_mul(const mat3d& a, const mat3d& b) {
    return matrix_product(a, b);
}

mat3d mat3d_transpose(const mat3d& m) {
    mat3d t;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) t.m[r][c] = m.m[c][r];
    return t;
}

mat3f mat3f_mul(const mat3f& a, const mat3f& b) {
    return matrix_product(a, b);
}

quatd quatd_mul(const quatd& p, const quatd& q) {
    return hamilton(p, q);
}

quatf quatf_mul(const quatf& p, const quatf& q) {
    return hamilton(p, q);
}

quatd quatd_add(const quatd& p, const quatd& q) {
    return quatd{p.w + q.w, p.x + q.x, p.y + q.y, p.z + q.z};
}

quatd quatd_scale(const quatd& q, double s) {
    return quatd{q.w * s, q.x * s, q.y * s, q.z * s};
}

quatd quatd_div_scalar(const quatd& q, double s) {
    return divided(q, s);
}

quatf quatf_div_scalar(const quatf& q, float s) {
    return divided(q, s);
}

quatd quatd_conjugate(const quatd& q) {
    return quatd{q.w, -q.x, -q.y, -q.z};
}

// Dividing by the squared norm makes this hold for quaternions of other lengths too: (2, 0, 0, 0)
// gives (0.5, 0, 0, 0).
quatd quatd_inverse(const quatd& q) {
    return divided(quatd_conjugate(q), q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
}

quatf quatf_negate(const quatf& q) {
    return quatf{-q.w, -q.x, -q.y, -q.z};
}

// The angle is in radians. The axis is not normalised here, so it must have length 1 for the
// result to be a unit quaternion.
quatd quatd_from_axis_angle(double angle, const vec3d& axis) {
    const double s = std::sin(angle / 2);
    return quatd{std::cos(angle / 2), s * axis.x, s * axis.y, s * axis.z};
}

quatf quatf_from_axis_angle(float angle, const vec3f& axis) {
    const float s = std::sin(angle / 2);
    return quatf{std::cos(angle / 2), s * axis.x, s * axis.y, s * axis.z};
}

// Because of unit, the length of q does not affect the matrix, and a zero or non-finite q gives
// the identity. A quarter turn about z has w = z = √½, so r.m[0][0] is 0 and r.m[1][0] is 1: x is
// carried to y.
mat3d quatd_to_mat3d(const quatd& q) {
    const quatd u = unit(q);
    const double w = u.w, x = u.x, y = u.y, z = u.z;
    mat3d r;
    r.m[0][0] = 1 - 2 * (y * y + z * z);
    r.m[0][1] = 2 * (x * y - w * z);
    r.m[0][2] = 2 * (x * z + w * y);
    r.m[1][0] = 2 * (x * y + w * z);
    r.m[1][1] = 1 - 2 * (x * x + z * z);
    r.m[1][2] = 2 * (y * z - w * x);
    r.m[2][0] = 2 * (x * z - w * y);
    r.m[2][1] = 2 * (y * z + w * x);
    r.m[2][2] = 1 - 2 * (x * x + y * y);
    return r;
}

// The columns of the matrix are the rotated x, y and z axes, with the third negated for forward.
// Passing up and forward to quatd_from_basis gives back the same rotation, possibly with the
// opposite sign.
void quatd_to_axes(const quatd& q, vec3d& right, vec3d& up, vec3d& forward) {
    const mat3d r = quatd_to_mat3d(q);
    right = vec3d{r.m[0][0], r.m[1][0], r.m[2][0]};
    up = vec3d{r.m[0][1], r.m[1][1], r.m[2][1]};
    forward = vec3d{-r.m[0][2], -r.m[1][2], -r.m[2][2]};
}

quatd quatd_from_basis(const vec3d& up, const vec3d& forward) {
    return shepperd<quatd>(up, forward);
}

quatf quatf_from_basis(const vec3f& up, const vec3f& forward) {
    return shepperd<quatf>(up, forward);
}

// OpenGL reads the array column by column, as point_in_view does, so storing the rows in sequence
// makes it apply the transpose, which is the inverse of q's rotation. Entries outside the 3 by 3
// part keep mat4d's defaults.
mat4d quatd_to_gl_matrix(const quatd& q) {
    const mat3d r = quatd_to_mat3d(q);
    mat4d g;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) g.m[4 * i + j] = r.m[i][j];
    return g;
}

// Read column by column, this layout applies the rotation of q itself.
mat4d quatd_to_gl_matrix_transposed(const quatd& q) {
    const mat3d r = quatd_to_mat3d(q);
    mat4d g;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) g.m[4 * j + i] = r.m[i][j];
    return g;
}

// Positive angles in radians turn x towards y. Only four entries are written; the third row and
// column stay as a default mat3d has them.
mat3d mat3d_rotation_z(double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    mat3d r;
    r.m[0][0] = c;
    r.m[0][1] = -s;
    r.m[1][0] = s;
    r.m[1][1] = c;
    return r;
}

mat3d mat3d_rotation_x(double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    mat3d r;
    r.m[1][1] = c;
    r.m[1][2] = -s;
    r.m[2][1] = s;
    r.m[2][2] = c;
    return r;
}

// The factors act from right to left: argument about z, inclination about x, then node about z.
// With node 0 and the other two a quarter turn, (1, 0, 0) goes to (0, 1, 0) and then to (0, 0, 1).
mat3d euler_to_mat3d(double node, double inclination, double argument) {
    return mat3d_mul(mat3d_mul(mat3d_rotation_z(node), mat3d_rotation_x(inclination)),
                     mat3d_rotation_z(argument));
}

mat3d euler_degrees_to_mat3d(double node, double inclination, double argument) {
    return euler_to_mat3d(node * degrees_to_radians, inclination * degrees_to_radians,
                          argument * degrees_to_radians);
}

// The sine signs are placed the other way round from the x and z rotations, so a positive angle
// turns z towards x.
mat3f mat3f_rotation_y(float angle_deg) {
    const float a = angle_deg * static_cast<float>(degrees_to_radians);
    const float c = std::cos(a), s = std::sin(a);
    mat3f r;
    r.m[0][0] = c;
    r.m[0][2] = s;
    r.m[2][0] = -s;
    r.m[2][2] = c;
    return r;
}

mat3f mat3f_rotation_z(float angle_deg) {
    const float a = angle_deg * static_cast<float>(degrees_to_radians);
    const float c = std::cos(a), s = std::sin(a);
    mat3f r;
    r.m[0][0] = c;
    r.m[0][1] = -s;
    r.m[1][0] = s;
    r.m[1][1] = c;
    return r;
}

// The z axis is the pole: longitude 90 at latitude 0 gives the y axis, and latitude 90 gives z.
vec3d lonlat_to_unit_vector(float longitude_deg, float latitude_deg) {
    const double lon = longitude_deg * degrees_to_radians;
    const double lat = latitude_deg * degrees_to_radians;
    return vec3d{std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
}

// Each test is written so that it also holds for a NaN operand: such a point is never inside.
int frustum_outcode(const view_frustum& frustum, double depth, double x, double y) {
    const double near = frustum.near;
    int code = 0;
    // The frustum sides are given at the near distance, and multiplying across avoids dividing by
    // depth. This needs near to be positive. With near 1, right 0.5 and depth 10, x may reach 5. A
    // point outside several sides gets several bits.
    if (!(depth * frustum.left <= near * x)) code |= outcode_left;
    if (!(depth * frustum.right >= near * x)) code |= outcode_right;
    if (!(depth * frustum.bottom <= near * y)) code |= outcode_bottom;
    if (!(depth * frustum.top >= near * y)) code |= outcode_top;
    if (!(depth >= near)) code |= outcode_near;
    if (!(depth <= frustum.far)) code |= outcode_far;
    return code;
}

// The fourth row of m is not read and no division by w follows, so m must be affine, not a
// projection.
bool point_in_view(const mat4d& m, const vec3f& p, const view_frustum& frustum) {
    const double* g = m.m;
    const double x = g[0] * p.x + g[4] * p.y + g[8] * p.z + g[12];
    const double y = g[1] * p.x + g[5] * p.y + g[9] * p.z + g[13];
    const double z = g[2] * p.x + g[6] * p.y + g[10] * p.z + g[14];
    return frustum_outcode(frustum, -z, x, y) == 0;
}

// The centre is rotated before it is translated. The planes carry no offset, so they pass through
// the eye, and their normals must point outwards with length 1 for the dot product to be a
// distance comparable with radius. A sphere that only touches the view is kept: with near 1 and
// radius 2, a centre at z = 0.5 reaches -1.5 and passes the near test.
bool sphere_in_view(const vec3d& centre, const mat3d& rotation, const vec3d& translation,
                    const view_frustum& frustum, double radius, const vec3d planes[4],
                    bool far_flag) {
    const vec3d r = mat3d_mul_vec3d(rotation, centre);
    const double ex = r.x + translation.x, ey = r.y + translation.y, ez = r.z + translation.z;
    // Negated comparisons: a sphere with a NaN centre or radius is culled, not drawn.
    if (!(ez - radius <= -static_cast<double>(frustum.near))) return false;
    if (far_flag && !(ez + radius >= -static_cast<double>(frustum.far))) return false;
    for (int i = 0; i < 4; ++i) {
        const vec3d& n = planes[i];
        if (!(ex * n.x + ey * n.y + ez * n.z <= radius)) return false;
    }
    return true;
}

void bbox_include_point(bounding_box& box, const vec3f& p) {
    // One NaN or infinite coordinate drops the whole point, so it cannot stretch the box.
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return;
    // The bounds of an empty box are not read; the first point sets both corners.
    if (box.empty) {
        box.empty = false;
        box.min_x = box.max_x = p.x;
        box.min_y = box.max_y = p.y;
        box.min_z = box.max_z = p.z;
        return;
    }
    if (p.x < box.min_x) box.min_x = p.x;
    if (p.y < box.min_y) box.min_y = p.y;
    if (p.z < box.min_z) box.min_z = p.z;
    if (p.x > box.max_x) box.max_x = p.x;
    if (p.y > box.max_y) box.max_y = p.y;
    if (p.z > box.max_z) box.max_z = p.z;
}

void bbox_merge(const bounding_box& from, bounding_box& into) {
    // An empty box has no meaningful bounds, so comparing them could wrongly widen the target.
    if (from.empty) return;
    if (into.empty) {
        into = from;
        return;
    }
    if (from.min_x < into.min_x) into.min_x = from.min_x;
    if (from.min_y < into.min_y) into.min_y = from.min_y;
    if (from.min_z < into.min_z) into.min_z = from.min_z;
    if (from.max_x > into.max_x) into.max_x = from.max_x;
    if (from.max_y > into.max_y) into.max_y = from.max_y;
    if (from.max_z > into.max_z) into.max_z = from.max_z;
}

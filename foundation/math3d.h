#pragma once
// Free functions over the math types: products, normalisation, rotations, the conversions between
// quaternions, matrices, camera axes and OpenGL matrices, and the view-volume tests.
// Quaternion products compose right to left: R(p ⊗ q) = R(p) R(q). Angles are radians unless a
// name says degrees. Float functions compute in single precision, double ones in double.
//
// Degenerate input never yields NaN from finite values: a zero vector normalises to the zero
// vector, a quaternion of zero norm converts (and inverts) to the identity, and division of a
// quaternion by zero gives the identity.
#include "foundation/math_types.h"

// Vector and quaternion arithmetic.
vec3d copy_vec3d(const vec3d& v);
quatd copy_quatd(const quatd& q);
double length_vec3d(const vec3d& v);
vec3d normalize_vec3d(const vec3d& v);
vec3f normalize_vec3f(const vec3f& v);
vec3d add_vec3d(const vec3d& a, const vec3d& b);
vec3d subtract_vec3d(const vec3d& a, const vec3d& b);  // a − b
vec3d scale_vec3d(const vec3d& v, double s);
double dot_vec3d(const vec3d& a, const vec3d& b);
vec3d cross_vec3d(const vec3d& a, const vec3d& b);
// A unit vector perpendicular to v: v × e, e the axis of v's smallest-magnitude component (ties
// x before y before z). The zero vector gives the zero vector.
vec3d perpendicular_vec3d(const vec3d& v);
// s·a + (1 − s)·b with s = |t| / period, not clamped; a zero period gives b.
vec3f blend_vec3f(const vec3f& a, const vec3f& b, float period, float t);
vec3d mat3d_mul_vec3d(const mat3d& m, const vec3d& v);
mat3d mat3d_mul(const mat3d& a, const mat3d& b);  // a·b: b applies first
mat3d mat3d_transpose(const mat3d& m);            // the inverse of a rotation
mat3f mat3f_mul(const mat3f& a, const mat3f& b);
quatd quatd_mul(const quatd& p, const quatd& q);  // Hamilton product p ⊗ q
quatf quatf_mul(const quatf& p, const quatf& q);
quatd quatd_add(const quatd& p, const quatd& q);
quatd quatd_scale(const quatd& q, double s);
quatd quatd_div_scalar(const quatd& q, double s);
quatf quatf_div_scalar(const quatf& q, float s);
quatd quatd_conjugate(const quatd& q);
quatd quatd_inverse(const quatd& q);
quatf quatf_negate(const quatf& q);

// Rotations and conversions.
// (cos(angle/2), sin(angle/2)·axis); the axis is used as given, not normalised.
quatd quatd_from_axis_angle(double angle, const vec3d& axis);
quatf quatf_from_axis_angle(float angle, const vec3f& axis);
mat3d quatd_to_mat3d(const quatd& q);
// The axes of a camera that looks down its −z axis: right = R x̂, up = R ŷ, forward = −R ẑ.
void quatd_to_axes(const quatd& q, vec3d& right, vec3d& up, vec3d& forward);
// The inverse of quatd_to_axes for orthonormal up and forward; the result is a unit quaternion
// with w >= 0 for any finite input.
quatd quatd_from_basis(const vec3d& up, const vec3d& forward);
quatf quatf_from_basis(const vec3f& up, const vec3f& forward);
// R(q) written row by row: read by OpenGL as column-major it is R(q)ᵀ, a view transform.
mat4d quatd_to_gl_matrix(const quatd& q);
// R(q) written column by column: OpenGL applies R(q) itself.
mat4d quatd_to_gl_matrix_transposed(const quatd& q);
// Rz(node)·Rx(inclination)·Rz(argument): from an orbit's own plane (periapsis on +x) to the
// reference frame.
mat3d euler_to_mat3d(double node, double inclination, double argument);
mat3d euler_degrees_to_mat3d(double node, double inclination, double argument);
// Right-handed rotations of frames about the x and z axes.
mat3d mat3d_rotation_x(double angle);
mat3d mat3d_rotation_z(double angle);
mat3f mat3f_rotation_y(float angle_deg);
mat3f mat3f_rotation_z(float angle_deg);
vec3d lonlat_to_unit_vector(float longitude_deg, float latitude_deg);

// View-volume tests.
enum : int {
    outcode_left = 1,
    outcode_right = 2,
    outcode_bottom = 4,
    outcode_top = 8,
    outcode_near = 16,
    outcode_far = 32,
};
// The sides of the view volume an eye-space point lies outside of (depth = −z_eye); 0 is inside.
// A point with a NaN coordinate is never inside.
int frustum_outcode(const view_frustum& frustum, double depth, double x, double y);
// p carried into eye space by m (with its translation) lies inside the view volume.
bool point_in_view(const mat4d& m, const vec3f& p, const view_frustum& frustum);
// Whether a sphere may touch the view volume; a world point x is at rotation·x + translation in
// eye space. planes are the four side planes through the eye as unit outward normals; the far
// plane is tested only with far_flag. Conservative near the volume's corners.
bool sphere_in_view(const vec3d& centre, const mat3d& rotation, const vec3d& translation,
                    const view_frustum& frustum, double radius, const vec3d planes[4],
                    bool far_flag);
// Points with a non-finite coordinate are left out so that one bad vertex cannot spoil a box.
void bbox_include_point(bounding_box& box, const vec3f& p);
void bbox_merge(const bounding_box& from, bounding_box& into);

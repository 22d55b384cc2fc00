#pragma once
// Rotation elements and orientation frames of the planets and satellites, and the frames of a
// viewer on a body's surface. Rows of a frame are the body's axes in scene coordinates; the
// transpose turns body coordinates into scene coordinates. Surface azimuths count from the
// south (0 south, 90 east, 180 north).
#include "foundation/math_types.h"

// Pole right ascension a0, declination d0 and prime-meridian angle W, degrees.
struct rotation_elements {
    double a0 = 0, d0 = 90, W = 0;
};

rotation_elements planet_rotation_elements(int i, double jd);
rotation_elements satellite_rotation_elements(int i, double jd);
rotation_elements moon_rotation_elements(double jd);
// Whether the prime meridian angle of planet i decreases (Venus, Uranus, Pluto).
bool planet_spin_is_retrograde(int i);

// Frames from rotation elements, with the ecliptic-to-equatorial rotation of the body rotations.
mat3d body_frame_from_elements(const rotation_elements& r);
mat3d pole_frame_from_elements(const rotation_elements& r);

// Called by the time hub only.
void update_planet_orientations(double jd);
void update_satellite_orientations(double jd);

// Frame reads (copies).
mat3d planet_body_frame(int i);
mat3d planet_body_frame_transposed(int i);
mat3d planet_pole_frame_transposed(int i);
mat3d satellite_body_frame(int i);
mat3d satellite_body_frame_transposed(int i);
mat3d satellite_orbit_frame_of(int i);
vec3d frame_row(const mat3d& frame, int row);

// Surfaces of planet `body`, planetocentric degrees.
vec3d body_surface_direction(double lat, double lon, int body);
// Longitude in (-180, 180], latitude; the direction need not be of unit length.
void body_longitude_latitude(int body, const vec3d& direction, double& lon, double& lat);
double view_azimuth_on_body(int body, const quatd& camera);
quatd surface_view_frame(double lat, double lon, int body, double azimuth, double altitude);
quatd surface_heading_frame(double lat, double lon, int body, double azimuth);

// OpenGL: multiplies the transpose of the body frame into the current matrix, so that what
// follows is drawn in body-fixed coordinates; the satellite's then turns by angle degrees
// about z (the drawers pass 180).
void apply_planet_orientation(int i);
void apply_satellite_orientation(int i, double angle);
// The same transposes as OpenGL column-major matrices.
mat4d planet_orientation_gl_matrix(int i);
mat4d satellite_orientation_gl_matrix(int i);

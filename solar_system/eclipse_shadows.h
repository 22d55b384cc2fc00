#pragma once
// Shadows of one body on another in sunlight: the Moon's on the Earth (a solar eclipse), Io's,
// Europa's, Ganymede's and Callisto's on Jupiter, and the Earth's on the Moon (a lunar eclipse).
// The penumbra is a mesh of black triangles whose opacity is the hidden fraction of the Sun's
// disc, sampled on an irregular grid of the receiver and triangulated; the umbra and penumbra
// borders and the shadow's centre can be drawn as lines and a point.
//
// The geometry needs no GL and is tested without a window; the drawers at the end draw into
// the receiver's model-view. Positions are scene coordinates (parsecs), radii scene units.
#include <cstddef>
#include <span>
#include <vector>

#include "foundation/math_types.h"

struct view_state;

// The fraction of a unit disc (the Sun) hidden by a disc of radius a whose centre lies at
// distance b, both in units of the Sun's apparent radius. 0 for input that is not a number.
double eclipse_fraction(double a, double b);

struct shadow_cone_geometry {
    int valid = 0;        // 1 when the receiver lies at least partly inside the penumbral cone
    vec3d u;              // unit shadow axis, from the Sun's centre towards the caster's
    vec3d p;              // unit, perpendicular to u
    vec3d q;              // u x p
    vec3d umbra_apex;     // where the umbra closes; the caster's centre when it never closes
    vec3d penumbra_apex;  // between the Sun and the caster, where the penumbral cone starts
    // The umbra's half-angle is signed: negative when the caster is larger than the Sun and
    // its umbra widens behind it (the magnified views), 0 for a caster as large as the Sun.
    double umbra_sine = 0, umbra_cosine = 1;
    double penumbra_sine = 0, penumbra_cosine = 1;
    bool umbra_closes = false;  // the caster is smaller than the Sun: the umbra has an apex
};

shadow_cone_geometry shadow_cone(const vec3d& sun, const vec3d& caster, const vec3d& receiver,
                                 double receiver_radius, double caster_radius, double sun_radius);

// The receiver: a sphere of radius r around centre flattened along the unit pole axis by the
// factor (1 - flattening).
struct shadow_receiver {
    vec3d centre;
    double radius = 0;
    vec3d pole{0, 0, 1};
    double flattening = 0;
};

// Where the line origin + t direction meets the receiver: the smaller and the larger root.
// False when the discriminant is not positive (the line misses or grazes it).
bool receiver_intersections(const shadow_receiver& body, const vec3d& origin,
                            const vec3d& direction, double& t_near, double& t_far);

// The outward surface normal (not normalised) at a point on the receiver.
vec3d receiver_normal(const shadow_receiver& body, const vec3d& point);

// The hidden fraction of the Sun's disc seen from point x.
double shadow_fraction_at(const vec3d& x, const vec3d& caster, double caster_radius,
                          const vec3d& sun, double sun_radius);

// One grid point on the receiver and its eclipse fraction.
struct shadow_sample {
    vec3d point;
    float fraction = 0;
};
inline constexpr std::size_t shadow_sample_capacity = 10000;

// Fills the sample table and the triangulation (foundation/delaunay.h) for the receiver
// (centre R, radius r_R, pole axis n, flattening f), the caster (C, r_C) and the Sun (S, r_S);
// returns the triangle count, 0 unless the receiver is in the penumbral cone. The triangles'
// corners number the samples.
int build_penumbra_grid(const vec3d& R, double r_R, const vec3d& n, double f, const vec3d& C,
                        double r_C, const vec3d& S, double r_S);
std::span<const shadow_sample> shadow_samples();

// What one shadow draws, in the receiver's body frame with unit radius.
struct shadow_vertex {
    vec3d position;
    float alpha = 0;
};
struct shadow_polyline {
    std::vector<vec3d> points;
    bool dashed = false;  // separate segments of successive pairs, else one connected strip
};
struct body_shadow_plan {
    std::vector<shadow_vertex> triangles;  // three per triangle
    std::vector<shadow_polyline> umbra_border, penumbra_border;
    bool centre_shown = false;
    vec3d centre;
    void clear();
};

// The viewer's eye point in scene coordinates: the effective camera moved by this screen's
// reference eye point.
vec3d viewer_eye_point(const view_state& state);

// Plans the shadow of caster (C, r_C) on the receiver seen from eye point E; B is the
// receiver's body frame (rows the body axes in scene coordinates). False, with the plan empty,
// when nothing is drawn: the eye inside the receiver, the receiver under pixel_angle, or
// outside the penumbral cone. Triangles that face away from the eye are left out: they are
// drawn without the depth test and would show through the receiver.
bool plan_body_shadow(const vec3d& E, const shadow_receiver& receiver, const vec3d& C, double r_C,
                      const vec3d& S, double r_S, const mat3d& B, double pixel_angle, bool shading,
                      bool borders, body_shadow_plan& plan);

// Draws into the current model-view, which maps the receiver's body frame with unit radius
// turned by the body drawers' 180-degree texture turn about z.
void draw_body_shadow(const view_state& state, const vec3d& R, double r_R, const vec3d& n, double f,
                      const vec3d& C, double r_C, const vec3d& S, double r_S, const mat3d& B,
                      double pixel_angle, bool shading, bool borders);
// Satellite s's shadow on planet i, in the planet's unit-sphere model-view.
void draw_satellite_shadows(int satellite, const view_state& state, int planet);
// The Earth's shadow on the Moon, in the Moon's model-view.
void draw_earth_shadow_on_moon(const view_state& state);

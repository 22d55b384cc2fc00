// The Earth's layers in the space view: the ground, night lights, ocean glint, atmosphere,
// clouds, the Moon's shadow, landmarks and the landing point.
#include <GL/gl.h>

#include "core/configuration.h"
#include "core/display_settings.h"
#include "core/view_camera.h"
#include "core/view_targets.h"
#include "foundation/astro.h"
#include "foundation/gl_texture.h"
#include "foundation/math3d.h"
#include "foundation/units.h"
#include "solar_system/atmosphere.h"
#include "solar_system/body_appearance.h"
#include "solar_system/body_drawing.h"
#include "solar_system/body_shapes.h"
#include "solar_system/eclipse_shadows.h"
#include "solar_system/ocean_glint.h"
#include "solar_system/surface_locations.h"
#include "solar_system/topography.h"

namespace {

// 10 km of cloud top over the Earth's radius.
constexpr double cloud_height_ratio = 0.0015678650381775136;

// Adds the city lights as a second unit sphere over the ground. It relies on draw_earth for
// additive blending, lighting and zero ambient, and on its attribute stack to undo the material
// and culling set here.
void draw_night_lights(const view_state& state) {
    const vec3d earth = planet_position(2);
    const vec3d& camera = state.effective_camera.position;
    const double distance_m =
        length_vec3d(subtract_vec3d(camera, earth)) * km_per_parsec * 1000;
    const float b = night_lights_brightness(body_display_flag_set(0, body_flag_city_lights), earth,
                                            camera, distance_m, body_radius(2, false) * 1000);
    // Without its texture the layer would cover the night side in one flat colour.
    if (!(b > 0) || body_textures.earth_lights == 0) return;
    // The brightness works through the diffuse material: with ambient at 0, the side without light
    // adds nothing to the ground.
    const GLfloat diffuse[4] = {b, b, b, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glBindTexture(GL_TEXTURE_2D, body_textures.earth_lights);
    enable_bound_texture();
    // Inward normals: the sunlight lights the night hemisphere. The depth test is off, so the
    // sphere's own winding must keep the far hemisphere from showing through.
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
    draw_sphere(true);
}

void draw_glint(const view_state& state, double m) {
    // Without its ocean mask the highlight would lie on the land as well.
    if (body_textures.earth_specular == 0) return;
    const vec3d earth = planet_position(2);
    // The arguments 8000 m and 2.69e25 / m change in opposite ways, so their product stays the
    // same at any magnification m. The atmosphere call in draw_earth uses the same pair.
    const vec3f linear =
        fresnel_glint(earth, state.effective_camera.position, {},
                      m * earth_equatorial_radius_km * 1000, 10, 8000 * m, 2.69e25 / m, 1);
    const vec3f c = glint_display_colour(linear, config.earth_specular);
    glPushMatrix();
    glBindTexture(GL_TEXTURE_2D, body_textures.earth_specular);
    enable_bound_texture();
    draw_sun_glint(state, c.x, c.y, c.z);
    glPopMatrix();
}

}  // namespace

// Builds the Earth from the ground up, so the order of the layers matters: each is blended over
// what is already there. Expects a frame in which the Earth's radius is 1.
void draw_earth(const view_state& state, bool landing_info) {
    const magnification_values& row = magnification_row();
    const double m = row[0];
    const double view_m = view_mode == surface_view ? row[3] : row[0];
    glLineWidth(1);
    glColor3f(0, 1, 0);
    if (topography_loaded(planet_earth)) {
        draw_topography(planet_earth, state.frustum);
    } else {
        glEnable(GL_LIGHTING);
        glEnable(GL_NORMALIZE);
        glBindTexture(GL_TEXTURE_2D, body_textures.planets[2]);
        enable_bound_texture();
        draw_sphere(false);
    }

    // Saves what the two additive layers change: enables, material, blend function and culling.
    // Texture bindings are not among these groups, so a later layer has to bind its own picture.
    glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_COLOR_BUFFER_BIT | GL_POLYGON_BIT);
    enable_bound_texture();
    glEnable(GL_LIGHTING);
    glEnable(GL_NORMALIZE);
    // The lights and the glint are drawn on or near the surface already in the depth buffer, where
    // a depth test could reject parts of them.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    // Pure addition: these layers can only brighten the ground, and black parts of them leave it
    // unchanged.
    glBlendFunc(GL_ONE, GL_ONE);
    const GLfloat no_ambient[4] = {0, 0, 0, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, no_ambient);
    draw_night_lights(state);
    draw_glint(state, m);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glPopAttrib();

    const int atmosphere = settings.atmosphere_mode.load();
    if (atmosphere != 0)
        draw_atmosphere(atmosphere == 2, view_m * earth_equatorial_radius_km * 1000, 8000 * m, 6,
                        static_cast<float>(2.69e25 / m), config.atmosphere_intensity, m);

    // With texture id 0 the shell would be untextured and add a flat brightness over the whole
    // globe, so it is left out.
    if (body_display_flag_set(0, body_flag_clouds) && body_textures.earth_cloud != 0) {
        glBindTexture(GL_TEXTURE_2D, body_textures.earth_cloud);
        glBlendFunc(GL_ONE, GL_ONE);
        // The shell must not enter the depth buffer, or it would hide shadows, names and the
        // pointer drawn beneath its height afterwards.
        glDepthMask(GL_FALSE);
        // The height grows with the relief so that raised mountains do not outgrow the clouds:
        // exaggeration 1 gives 1.0016, 20 gives 1.031.
        const double r = 1 + relief_exaggeration() * cloud_height_ratio;
        draw_lit_ellipsoid(r, r, r);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_TRUE);
    }
    // Comes after the clouds, so the Moon's shadow darkens them along with the ground.
    if (settings.eclipse_bits.load() != 0) draw_satellite_shadows(0, state, 2);
    if (body_display_flag_set(0, body_flag_name) && settings.interaction_mode.load() != 6)
        draw_surface_locations(2, config.ui_language == 2, state.text_size);
    if (landing_info) {
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_LIGHTING);
        glEnable(GL_BLEND);
        double lon = 0, lat = 0;
        camera_lon_lat_over_planet(2, state.current_camera.position, lon, lat);
        draw_landing_point_info(2, lon, lat, state.text_size);
    }
    // The rest of draw_planet and the bodies after it rely on depth testing, whichever optional
    // layers ran.
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_NORMALIZE);
}

// The planets and the Moon in the sky seen from a surface, drawn at unit distance.
#include <GL/gl.h>

#include <cmath>

#include "core/configuration.h"
#include "core/display_settings.h"
#include "core/view_aids.h"
#include "core/view_camera.h"
#include "core/view_targets.h"
#include "foundation/astro.h"
#include "foundation/gl_texture.h"
#include "foundation/math3d.h"
#include "foundation/outline_font.h"
#include "foundation/units.h"
#include "solar_system/body_appearance.h"
#include "solar_system/body_drawing.h"
#include "solar_system/body_shapes.h"
#include "solar_system/eclipse_shadows.h"
#include "solar_system/orientations.h"
#include "solar_system/satellites.h"

namespace {

void draw_sky_label(float offset, float name_size, const view_state& state) {
    place_label(offset * state.sky_sphere_scale, 45, state.text_size * name_size, 1, false);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
}

}  // namespace

void draw_planets_in_sky(const view_state& state) {
    enable_bound_texture();
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_NORMALIZE);
    glDisable(GL_BLEND);
    glColor3f(1, 1, 1);
    set_body_material();
    const magnification_values& row = magnification_row();
    const double k = view_mode == surface_view ? row[3] : row[0];
    const vec3d& camera = state.effective_camera.position;
    const label_view view = read_label_view();
    // The sphere pass's modelview scales every length alike.
    const double eye_scale = std::sqrt(view.modelview[0] * view.modelview[0] +
                                       view.modelview[1] * view.modelview[1] +
                                       view.modelview[2] * view.modelview[2]);
    const bool names = body_display_flag_set(0, body_flag_name);
    for (int i = 0; i < planet_count; ++i) {
        light_from_sun(planet_position(i));
        if (planet_skipped_in_sky(state.target, i)) continue;
        const vec3d d = subtract_vec3d(planet_position(i), camera);
        const double distance = length_vec3d(d);
        if (!(distance > 0)) continue;
        const double s = k * planet_equatorial_radius(i) * parsecs_per_km / distance;
        const double u = 1.0023 / distance;
        // A planet out of view costs its sphere, its rings and its name: skipped whole when a
        // ball of four radii (the rings reach 2.3) and the name's offset and text lies beyond
        // a side of the view.
        const vec3d centre = scale_vec3d(d, u);
        double reach = 0;
        if (names) {
            const body_name name = planet_name(i);
            float width = 0, height = 0;
            measure_text(text_font, config.ui_language == 2 ? name.english : name.japanese,
                         width, height);
            reach = state.text_size * config.object_name_size * config.screen_w / 180.0 *
                    (width + 2) * 1.01;  // 1 %: the label's scale counts from a nearby eye
        }
        const double extra = 4 * s * eye_scale + 1.2 * s * state.sky_sphere_scale;
        if (!label_may_show(view, centre, reach, extra)) continue;
        glPushMatrix();
        glTranslatef(static_cast<float>(centre.x), static_cast<float>(centre.y),
                     static_cast<float>(centre.z));
        glPushMatrix();
        glScaled(s, s, s);
        gl_multiply_rotation(planet_body_frame_transposed(i));
        enable_bound_texture();
        glEnable(GL_LIGHTING);
        draw_planet(state, i, false);
        glPopMatrix();
        if (names) {
            draw_sky_label(static_cast<float>(s * 1.2), config.object_name_size, state);
            const rgb_color& c = config.colors[color_name_object];
            glColor4f(c.red, c.green, c.blue, 0.8f);
            const body_name name = planet_name(i);
            draw_text(text_font, config.ui_language == 2 ? name.english : name.japanese, 0);
            glDisable(GL_BLEND);
            glEnable(GL_NORMALIZE);
        }
        glPopMatrix();
    }
    glDisable(GL_NORMALIZE);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
}

void draw_moon_sphere(double r) {
    set_body_material();
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_NORMALIZE);
    glDisable(GL_BLEND);
    glColor3f(1, 1, 1);
    const unsigned texture = body_textures.satellites[0];
    if (texture != 0) {
        glBindTexture(GL_TEXTURE_2D, texture);
        enable_bound_texture();
    } else {
        glDisable(GL_TEXTURE_2D);
    }
    glScaled(r, r, r);
    draw_sphere(false);
    glDisable(GL_NORMALIZE);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
}

namespace {

// Fraction of the Moon's disc in sunlight seen from the camera.
double moon_lit_fraction(const vec3d& moon, const vec3d& camera) {
    const vec3d to_sun = normalize_vec3d(scale_vec3d(moon, -1));
    const vec3d to_camera = normalize_vec3d(subtract_vec3d(camera, moon));
    return (1 + dot_vec3d(to_sun, to_camera)) / 2;
}

// The Moon's texture is its albedo, a dark grey: lit once it would stay dimmer than the bright
// stars, while the eye sees the full Moon as a dazzling near-white disc. A second, additive
// pass of the same lit globe (in the frame the first left, scaled to the Moon) at twice the
// texture's value triples it.
void brighten_moon_disc() {
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_POLYGON_BIT |
                 GL_TEXTURE_BIT);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_PRIMARY_COLOR);
    glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 2.0f);
    // Only where the first pass left the nearest surface: whichever way the frame turns the
    // faces, the far hemisphere adds nothing.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    const GLfloat no_ambient[4] = {0, 0, 0, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, no_ambient);
    glEnable(GL_LIGHTING);
    glEnable(GL_NORMALIZE);
    glColor3f(1, 1, 1);
    const unsigned texture = body_textures.satellites[0];
    if (texture != 0) {
        glBindTexture(GL_TEXTURE_2D, texture);
        enable_bound_texture();
    }
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    draw_sphere(false);
    glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 1.0f);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glPopAttrib();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    set_body_material();
}

}  // namespace

void draw_moon(const view_state& state) {
    light_from_sun(satellite_position(0));
    if (moon_skipped_in_sky(state.target)) return;
    const vec3d d = subtract_vec3d(satellite_position(0), state.effective_camera.position);
    const double distance = length_vec3d(d);
    if (!(distance > 0)) return;
    const vec3d p = scale_vec3d(d, 1.002 / distance);
    const double r = sky_moon_radius(distance, magnification_row());
    const double apparent = r / 1.002;
    if (apparent < 0.2 * state.pixel_angle) return;
    glPushMatrix();
    glTranslated(p.x, p.y, p.z);
    if (state.pixel_angle > apparent) {
        glDisable(GL_BLEND);
        glPointSize(1);
        glColor3f(1, 1, 1);
        glBegin(GL_POINTS);
        glVertex3f(0, 0, 0);
        glEnd();
        glEnable(GL_BLEND);
    } else {
        glPushMatrix();
        apply_satellite_orientation(0, 180);
        draw_moon_sphere(r);  // leaves the model-view scaled to the Moon's radius
        brighten_moon_disc();
        if (settings.eclipse_bits.load() != 0) {
            glPushMatrix();
            draw_earth_shadow_on_moon(state);
            glPopMatrix();
        }
        glPopMatrix();
        // The Sun's glow in a lesser form, as bright as the Moon is full.
        const double lit = moon_lit_fraction(satellite_position(0), state.effective_camera.position);
        draw_sun_glow(0.6 * config.glare_size * r, static_cast<float>(0.6 * lit));
    }
    if (body_display_flag_set(1, body_flag_name)) {
        draw_sky_label(static_cast<float>(r * 1.41), config.special_object_name_size, state);
        const rgb_color& c = config.colors[color_name_special_object];
        glColor3f(c.red, c.green, c.blue);
        draw_bilingual_text({"Moon", "{月|つき}"});
    }
    glPopMatrix();
}

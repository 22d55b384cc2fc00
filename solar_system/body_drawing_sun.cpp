// The Sun: a lit disc or a point in the space view, its glow, and the Sun of the sky pass.
#include <GL/gl.h>

#include <cmath>

#include "core/configuration.h"
#include "core/view_aids.h"
#include "core/view_camera.h"
#include "core/view_targets.h"
#include "foundation/astro.h"
#include "foundation/colour.h"
#include "foundation/gl_texture.h"
#include "foundation/math3d.h"
#include "foundation/outline_font.h"
#include "foundation/units.h"
#include "solar_system/body_appearance.h"
#include "solar_system/body_drawing.h"
#include "solar_system/body_shapes.h"

namespace {

// The black-body colour is converted from linear to sRGB once, in the constructor, so drawing
// reads three ready floats.
struct sun_colour_value {
    float rgb[3];
    sun_colour_value() {
        const vec3f c = blackbody_colour(5289.855f);
        rgb[0] = linear_to_srgb(c.x);
        rgb[1] = linear_to_srgb(c.y);
        rgb[2] = linear_to_srgb(c.z);
    }
};

// The textured disc gets a neutral material and takes its colour from the texture, while the
// untextured point is tinted with sun_colour().
constexpr float white[3] = {1, 1, 1};

// R is in parsecs and includes the magnification row's column 1, so a magnified Sun stays a disc
// from farther away. The fade alpha reaches the point alone; disc and glow are drawn without it.
void draw_sun_in_space(const vec3d& position, const view_state& state, double f) {
    const float alpha = sun_fade(state.view_distance);
    // From 500000 pc on the fade is 0, and this return drops the disc and the glow along with the
    // point.
    if (!(alpha > 0)) return;
    const double R = f * sun_radius_km * parsecs_per_km * magnification_row()[1];
    const double D = length_vec3d(position);
    glPushMatrix();
    glTranslated(position.x, position.y, position.z);
    if (sun_drawn_as_point(R, D)) {
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_LIGHTING);
        glEnable(GL_BLEND);
        glPointSize(sun_point_size(state.pixel_angle));
        const float* c = sun_colour();
        glColor4f(c[0], c[1], c[2], alpha);
        glBegin(GL_POINTS);
        glVertex3f(0, 0, 0);
        glEnd();
        // Point size outlives the matrix pop and no attribute push guards this branch, so it is
        // set back by hand.
        glPointSize(1);
    } else {
        draw_sun_disc(white, R);
    }
    const sun_glow_shape glow = sun_glow(R, D, config.glare_size);
    if (glow.drawn) draw_sun_glow(glow.radius, glow.alpha);
    glPopMatrix();
}

// The Sun is the origin of the coordinates, so the reversed camera position points to it: a camera
// at (2, 0, 0) puts the disc at (-0.92, 0, 0). A camera exactly at the origin has no such
// direction and draws nothing.
void draw_sun_in_sky(const view_state& state) {
    const vec3d& camera = state.effective_camera.position;
    const double distance = length_vec3d(camera);
    if (!(distance > 0)) return;
    const vec3d p = scale_vec3d(camera, -0.92 / distance);
    const double r = sky_sun_radius(distance, magnification_row());
    glPushMatrix();
    glTranslated(p.x, p.y, p.z);
    draw_sun_disc(white, r);
    draw_sun_glow(config.glare_size * r, 1);
    if (body_display_flag_set(0, body_flag_name)) {
        const float size = state.text_size * config.special_object_name_size;
        place_label(static_cast<float>(r * state.sky_sphere_scale), 45, size, 1, false);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_LIGHTING);
        glEnable(GL_BLEND);
        const rgb_color& c = config.colors[color_name_special_object];
        glColor3f(c.red, c.green, c.blue);
        draw_text(text_font, config.ui_language == 2 ? "Sun" : "{太陽|たいよう}", 0);
    }
    glPopMatrix();
}

}  // namespace

// The static lives until the program ends, so a caller may keep the pointer to its three floats.
const float* sun_colour() {
    // On first use: the colour tables are other files' statics.
    static const sun_colour_value colour;
    return colour.rgb;
}

// In surface view position and f are ignored, since the sky version works from the effective
// camera alone.
void draw_sun(const vec3d& position, const view_state& state, double f) {
    if (view_mode == surface_view)
        draw_sun_in_sky(state);
    else
        draw_sun_in_space(position, state, f);
}

void draw_sun_disc(const float colour[3], double r) {
    glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_CURRENT_BIT);
    const GLfloat material[4] = {colour[0], colour[1], colour[2], 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, material);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, material);
    glEnable(GL_LIGHTING);
    glEnable(GL_NORMALIZE);
    // Light 0, which lights the planets and the Moon, gives way to light 1 until the attributes
    // are popped.
    glDisable(GL_LIGHT0);
    glEnable(GL_LIGHT1);
    glColor3f(1, 1, 1);
    glBindTexture(GL_TEXTURE_2D, body_textures.sun);
    enable_bound_texture();
    glDisable(GL_BLEND);
    // Light 1 comes from the viewer, so the whole visible disc is lit; the sphere itself keeps
    // the scene's axes, so its surface does not turn with the camera.
    glPushMatrix();
    face_viewer();
    // The zero w makes the light directional. GL transforms it by the model-view in force at the
    // call, so it must be set before the matrix turned to the viewer is popped.
    const GLfloat toward_viewer[4] = {0, 0, 1, 0};
    glLightfv(GL_LIGHT1, GL_POSITION, toward_viewer);
    glPopMatrix();
    glPushMatrix();
    glScaled(r, r, r);
    draw_sphere(false);
    glPopMatrix();
    glPopAttrib();
}

// The glow is a flat fan in the current frame, 0.7 * alpha at the centre and 0 at the rim, added
// to what is already drawn. The Moon's glow uses it too.
void draw_sun_glow(double radius, float alpha) {
    glPushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    // With the depth test on and writes off, nearer bodies hide the glow but the glow hides
    // nothing drawn later.
    glDepthMask(GL_FALSE);
    glPushMatrix();
    glScaled(radius, radius, radius);
    face_viewer_keep_scale();
    const rgb_color& c = config.glare_color;
    glBegin(GL_TRIANGLE_FAN);
    glColor4f(c.red, c.green, c.blue, 0.7f * alpha);
    glVertex3f(0, 0, 0);
    glColor4f(c.red, c.green, c.blue, 0);
    // Steps of 20 degrees up to and including 360 give 19 rim vertices, the last repeating the
    // first to close the fan.
    for (int t = 0; t <= 360; t += 20) {
        const double a = t * 3.14159265358979323846 / 180;
        glVertex3d(std::cos(a), std::sin(a), 0);
    }
    glEnd();
    glPopMatrix();
    glDepthMask(GL_TRUE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glPopAttrib();
}

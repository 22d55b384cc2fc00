/*
 * Draws planets and satellites with fixed-function OpenGL and fills body_textures, the texture ids
 * that the drawers share. The object drawers set light and material, then place the body and pass
 * it to draw_planet or draw_satellite, which pick a way to draw it and add axis, shadows, pointer
 * or rings. Much passes through GL state rather than arguments: a texture must be bound before
 * enable_bound_texture or draw_lit_ellipsoid runs, and a light must be set before the body's own
 * rotation. Textures are loaded once up front, and an id of 0 leads to an untextured body.
 */
#include "solar_system/body_drawing.h"

#include <GL/gl.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/configuration.h"
#include "core/display_settings.h"
#include "core/loading_status.h"
#include "core/view_aids.h"
#include "core/view_camera.h"
#include "core/view_targets.h"
#include "foundation/astro.h"
#include "foundation/gl_texture.h"
#include "foundation/math3d.h"
#include "foundation/units.h"
#include "solar_system/atmosphere.h"
#include "solar_system/body_appearance.h"
#include "solar_system/body_shapes.h"
#include "solar_system/eclipse_shadows.h"
#include "solar_system/orientations.h"
#include "solar_system/planet_rings.h"
#include "solar_system/satellites.h"
#include "solar_system/surface_locations.h"
#include "solar_system/topography.h"

body_texture_set body_textures;

namespace {

// The order is the planet index used in all the drawers: 2 is the Earth, 3 Mars, 4 Jupiter, 5
// Saturn.
constexpr const char* planet_texture_names[planet_count] = {
    "mercury.jpg", "venus.jpg",  "earth.jpg",   "mars.jpg", "jupiter.jpg",
    "saturn.jpg",  "uranus.jpg", "neptune.jpg", "pluto.jpg"};

// Pairs a satellite index with its picture. The list is sparse: satellites without an entry keep
// texture id 0. The index goes unchecked into body_textures.satellites, so it must stay below
// satellite_count.
struct satellite_texture_name {
    int satellite;
    const char* name;
};
constexpr satellite_texture_name satellite_texture_names[] = {
    {0, "moon.jpg"},   {1, "phobos.jpg"},   {2, "deimos.jpg"},   {3, "io.jpg"},
    {4, "europa.jpg"}, {5, "ganymede.jpg"}, {6, "callisto.jpg"}, {19, "mimas.jpg"},
    {24, "titan.jpg"}, {44, "charon.jpg"}};

// An Earth detail image's block of 2 x 2 degree relief cells and its place in the global
// 8192 x 4096 raster.
struct detail_block {
    // Cells count in steps of 2 degrees, while x0, y0, w and h are raster pixels. Japan's
    // longitude cell 148 starts at pixel 148 / 180 x 8192 = 6735.6, just inside the image's left
    // edge at 6735.
    int longitude_cell, latitude_cell, longitude_cells, latitude_cells;
    double x0, y0, w, h;
};
constexpr detail_block detail_blocks[3] = {
    {148, 17, 22, 22, 6735, 773, 1024, 1024},  // Japan
    {9, 33, 10, 5, 409, 1501, 256, 128},       // Hawaii
    {53, 51, 5, 10, 2412, 2321, 256, 512},     // Chile
};
// Raster pixels along one 2 degree cell, the same both ways: 8192 / 180 = 4096 / 90 = 45.5111.
constexpr double detail_pixels_per_cell = 45.511112;

unsigned load(const char* name) {
    return load_texture(name, config.texture_reduction);
}

bool is_target_planet(const view_state& state, int planet) {
    return state.target.target_kind == target_planet && state.target.b == planet;
}

}  // namespace

// The planet and satellite names come from the tables that load_planet_textures also uses, so a
// change there reaches both. The names written out here have to be kept in step with the loader by
// hand.
void prefetch_planet_textures() {
    std::vector<std::string> names = {"sun.jpg"};
    for (const char* name : planet_texture_names) names.push_back(name);
    for (const char* name : {"saturn_rings.png", "uranus_rings.png", "earth_japan.png",
                             "earth_hawaii.png", "earth_chile.png", "earth_cloud.jpg",
                             "earth_lights.jpg", "earth_specular.jpg"})
        names.push_back(name);
    for (const satellite_texture_name& s : satellite_texture_names) names.push_back(s.name);
    main_textures.prefetch(names);
}

void load_planet_textures() {
    set_splash_text("Loading textures of Sun and planets...", "太陽と惑星のテクスチャを読込中...");
    body_textures.sun = load("sun.jpg");
    for (int i = 0; i < planet_count; ++i)
        body_textures.planets[static_cast<std::size_t>(i)] = load(planet_texture_names[i]);
    set_splash_text("Loading textures of planetary rings...", "惑星リングのテクスチャを読込中...");
    body_textures.saturn_rings = load("saturn_rings.png");
    body_textures.uranus_rings = load("uranus_rings.png");
    set_splash_text("Loading detailed textures of Earth...", "地球の詳細テクスチャを読込中...");
    body_textures.earth_details = {load("earth_japan.png"), load("earth_hawaii.png"),
                                   load("earth_chile.png")};
    // Needs the Earth's own texture and the three detail images loaded already, because it hands
    // their current ids to the relief.
    assign_earth_detail_textures();
    set_splash_text("Loading texture of Earth's cloud...", "地球の雲のテクスチャを読込中...");
    body_textures.earth_cloud = load("earth_cloud.jpg");
    set_splash_text("Loading texture of Earth's lights...", "地球の夜景のテクスチャを読込中...");
    body_textures.earth_lights = load("earth_lights.jpg");
    set_splash_text("Loading texture of Earth's specular map...",
                    "地球のスペキュラーマップを読込中...");
    body_textures.earth_specular = load("earth_specular.jpg");
    set_splash_text("Loading textures of satellites...", "衛星のテクスチャを読込中...");
    // Clears every id first, so satellites missing from the table are left at 0 even on a repeated
    // load.
    body_textures.satellites.fill(0);
    for (const satellite_texture_name& s : satellite_texture_names)
        body_textures.satellites[static_cast<std::size_t>(s.satellite)] = load(s.name);
}

void assign_earth_detail_textures() {
    // Does nothing without the relief, so the images reach the tiles only if this runs after the
    // relief has been loaded.
    if (!topography_loaded(planet_earth)) return;
    set_topography_default_texture(planet_earth, body_textures.planets[planet_earth]);
    for (int k = 0; k < 3; ++k) {
        const detail_block& b = detail_blocks[k];
        // Texture coordinates of the block's first cell corner. For Japan u0 = (6735.64 - 6735) /
        // 1024 = 0.0006 and v0 = 1 - (773.69 - 773) / 1024 = 0.9993. Image rows count downwards
        // while v counts upwards, hence the 1 - here and the negative v step per cell, -45.5111 /
        // 1024 = -0.0444.
        const double u0 = (b.longitude_cell / 180.0 * 8192 - b.x0) / b.w;
        const double v0 = 1 - (b.latitude_cell / 90.0 * 4096 - b.y0) / b.h;
        assign_topography_detail_texture(2, b.longitude_cell, b.latitude_cell, b.longitude_cells,
                                         b.latitude_cells, static_cast<float>(u0),
                                         static_cast<float>(v0),
                                         static_cast<float>(detail_pixels_per_cell / b.w),
                                         static_cast<float>(-detail_pixels_per_cell / b.h),
                                         body_textures.earth_details[static_cast<std::size_t>(k)]);
    }
}

double current_planet_radius_scene() {
    return body_radius(current_target_planet(), view_mode == surface_view) * parsecs_per_km;
}

// Looks at the binding in force instead of taking an id, so it has to follow glBindTexture.
// Anything that switches texturing off, such as draw_axis, calls for another run before the next
// textured surface.
void enable_bound_texture() {
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    if (bound != 0)
        glEnable(GL_TEXTURE_2D);
    else
        glDisable(GL_TEXTURE_2D);
}

void set_body_material() {
    const GLfloat a = config.ambient;
    const GLfloat diffuse[4] = {1, 1, 1, 1}, ambient[4] = {a, a, a, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
}

void gl_multiply_rotation(const mat3d& m) {
    // Row-major m applied to column vectors, as a column-major 4 x 4.
    double g[16] = {0};
    // Element (row 0, column 1) goes to g[4]; swapping the indices would apply the inverse
    // rotation.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) g[4 * c + r] = m.m[r][c];
    g[15] = 1;
    glMultMatrixd(g);
}

void light_from_sun(const vec3d& p) {
    const vec3d d = sun_light_direction(p);
    // The fourth component 0 makes this a direction, not a place. GL transforms it by the
    // model-view matrix at the time of the call: an earlier translation has no effect, but an
    // earlier rotation of the body would turn the sunlight with it.
    const GLfloat position[4] = {static_cast<GLfloat>(d.x), static_cast<GLfloat>(d.y),
                                 static_cast<GLfloat>(d.z), 0};
    glLightfv(GL_LIGHT0, GL_POSITION, position);
}

void light_from_planet(int planet) {
    light_from_sun(planet_position(planet));
}

// The line reaches 1.3 x to either side of the centre, so with x the polar radius 0.3 of it sticks
// out at each pole. Lighting and texturing are left off, and the caller must switch back on what
// it needs.
void draw_axis(double x) {
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glLineWidth(1.5f);
    glColor3f(0.8f, 0.6f, 0.2f);
    glBegin(GL_LINES);
    glVertex3d(0, 0, 1.3 * x);
    glVertex3d(0, 0, -1.3 * x);
    glEnd();
    glLineWidth(1);
}

// Scales the unit sphere to the semi-axes a, b and c, in units of the current frame. The scaling
// also changes the normals' lengths, so GL_NORMALIZE is needed for correct lighting. Depth test,
// lighting, blending and normalising stay on afterwards, which later layers have to allow for.
void draw_lit_ellipsoid(double a, double b, double c) {
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_NORMALIZE);
    glEnable(GL_LIGHTING);
    enable_bound_texture();
    glEnable(GL_BLEND);
    // Culling is put back afterwards: labels and lines drawn next must not lose back faces.
    const GLboolean culling = glIsEnabled(GL_CULL_FACE);
    glPushMatrix();
    glScaled(a, b, c);
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
    draw_sphere(false);
    glPopMatrix();
    if (!culling) glDisable(GL_CULL_FACE);
}

void draw_planet_rings(int planet, double polar_ratio) {
    const ring_mesh* mesh = ring_mesh_of(planet);
    if (!mesh || !planet_has_rings(planet)) return;
    glPushMatrix();
    glScaled(1, 1, polar_ratio);
    // Every ringed planet other than 5 gets the Uranus picture, so a third ringed planet would
    // need its own case here.
    glBindTexture(GL_TEXTURE_2D,
                  planet == 5 ? body_textures.saturn_rings : body_textures.uranus_rings);
    draw_rings(*mesh);
    glPopMatrix();
}

// Expects the caller to have applied position, orientation and scale, so that the equatorial
// radius is 1 here. The Earth and Mars get their layered drawing in the space view only; in other
// views they are plain ellipsoids like the rest.
void draw_planet(const view_state& state, int i, bool axis) {
    const bool target = is_target_planet(state, i);
    const bool chart = settings.interaction_mode.load() == 6;
    // The pointer belongs to the target planet alone and is hidden in interaction mode 6, which
    // also hides the place names.
    const bool pointer = settings.surface_pointer_shown.load() && target && !chart;
    glBindTexture(GL_TEXTURE_2D, body_textures.planets[static_cast<std::size_t>(i)]);
    glRotated(180, 0, 0, 1);
    // Polar radius for an equatorial radius of 1: a flattening of 0.1 gives 1 / 1.1 = 0.909.
    const double q = 1 / (1 + planet_flattening(i));
    glDisable(GL_BLEND);
    if (axis) draw_axis(q);
    // draw_axis may just have switched texturing off, so the state is set again from the planet's
    // texture.
    enable_bound_texture();
    const bool space = view_mode == space_view;
    if (space && i == 2) {
        draw_earth(state, pointer);
    } else if (space && i == 3) {
        glLineWidth(1);
        glColor3f(0, 1, 0);
        if (topography_loaded(planet_mars)) {
            draw_topography(planet_mars, state.frustum);
        } else {
            glEnable(GL_LIGHTING);
            glEnable(GL_NORMALIZE);
            draw_sphere(false);
        }
        const int language = config.ui_language;
        if (body_display_flag_set(0, body_flag_name) && !chart)
            draw_surface_locations(3, language == 2, state.text_size);
        if (pointer) {
            // With lighting or texturing on, the marker and its text would not show in the plain
            // current colour.
            glDisable(GL_TEXTURE_2D);
            glDisable(GL_LIGHTING);
            glEnable(GL_BLEND);
            double lon = 0, lat = 0;
            camera_lon_lat_over_planet(3, state.current_camera.position, lon, lat);
            draw_landing_point_info(3, lon, lat, state.text_size);
        }
        if (settings.atmosphere_mode.load() != 0)
            draw_atmosphere(false, body_radius(3, false) * 1000, 11000, 8, 4e23f,
                            config.atmosphere_intensity);
        glDisable(GL_NORMALIZE);
    } else {
        draw_lit_ellipsoid(1, 1, q);
        // Shadows of satellites 3 to 6, Io to Callisto in the texture table, go onto the finished
        // globe of Jupiter.
        if (i == 4 && settings.eclipse_bits.load() != 0)
            for (int s = 3; s <= 6; ++s) draw_satellite_shadows(s, state, 4);
        if (pointer) {
            glDisable(GL_TEXTURE_2D);
            glDisable(GL_LIGHTING);
            glEnable(GL_BLEND);
            glLineWidth(1);
            glColor3f(0, 1, 0);
            glPushMatrix();
            // Together with the half turn at the top this makes 360 degrees, so the pointer is
            // drawn in the axes the caller set up.
            glRotated(180, 0, 0, 1);
            double lon = 0, lat = 0;
            camera_lon_lat_over_planet(i, state.current_camera.position, lon, lat);
            draw_landing_point_relief_free(i, lon, lat, state.text_size);
            glPopMatrix();
        }
    }
    if (planet_has_rings(i)) draw_planet_rings(i, q);
    glDisable(GL_NORMALIZE);
}

void draw_planet_object(int i, const view_state& state, const vec3d& position, double f) {
    if (i < 0 || i >= planet_count) return;
    glEnable(GL_LIGHT0);
    set_body_material();
    if (planet_beyond_view(i, state.view_distance)) return;
    // The light is set before the matrix is pushed and turned, while the model-view is still the
    // scene's.
    if (settings.headlight_on.load())
        set_headlight(state);
    else
        light_from_planet(i);
    // Kilometres to parsecs times the layer's factor f. Scaling by s lets draw_planet and its
    // layers work in units of the equatorial radius.
    const double s = body_radius(i, false) * f * parsecs_per_km;
    glPushMatrix();
    glTranslated(position.x, position.y, position.z);
    glPushMatrix();
    apply_planet_orientation(i);
    enable_bound_texture();
    glEnable(GL_LIGHTING);
    glScaled(s, s, s);
    draw_planet(state, i, body_display_flag_set(0, body_flag_rotation_axis));
    glPopMatrix();
    glPopMatrix();
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
}

namespace {

void draw_satellite(const view_state& state, double f, const vec3d& position, int i) {
    const vec3d axes =
        scale_vec3d(satellite_semi_axes(i, view_mode == surface_view), parsecs_per_km * f);
    const double distance = length_vec3d(position);
    if (!(distance > 0)) return;
    // h is 0.3 times the apparent diameter in radians. The satellite becomes a point when a pixel
    // is wider than that, so when its diameter covers less than 1 / 0.3 = 3.3 pixels. A diameter
    // of 0.002 radian gives h = 0.0006: a point at a pixel angle of 0.001, an ellipsoid at 0.0005.
    const double h = 0.3 * 2 * axes.x / distance;
    const double p = state.pixel_angle;
    const float m = satellite_point_brightness(h, p);
    if (m <= 0) return;
    glColor3f(m, m, m);
    glPushMatrix();
    glTranslatef(static_cast<float>(position.x), static_cast<float>(position.y),
                 static_cast<float>(position.z));
    if (p > h) {
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_LIGHTING);
        glEnable(GL_BLEND);
        glPointSize(2);
        glBegin(GL_POINTS);
        glVertex3f(0, 0, 0);
        glEnd();
    } else {
        // The sunlight needs the satellite's place relative to the Sun, so satellite_position is
        // used and not position, which is relative to the camera.
        if (settings.headlight_on.load())
            set_headlight(state);
        else
            light_from_sun(satellite_position(i));
        // Has to come after the light, or the light's direction would be taken in the satellite's
        // turned axes.
        apply_satellite_orientation(i, 180);
        glBindTexture(GL_TEXTURE_2D, body_textures.satellites[static_cast<std::size_t>(i)]);
        if (body_display_flag_set(0, body_flag_rotation_axis)) draw_axis(axes.z);
        draw_lit_ellipsoid(axes.x, axes.y, axes.z);
        if (i == 0 && settings.eclipse_bits.load() != 0) {
            glPushMatrix();
            // draw_lit_ellipsoid has undone its own scaling, so it is repeated here to make the
            // Moon the unit sphere for its shadow.
            glScaled(axes.x, axes.y, axes.z);
            draw_earth_shadow_on_moon(state);
            glPopMatrix();
        }
    }
    glPopMatrix();
    glPointSize(1);
}

}  // namespace

void draw_satellite_object(const view_state& state, int i, const vec3d& position, double f) {
    // The index is used unchecked further down, for the texture array among others.
    if (i < 0 || i >= satellite_count) return;
    glEnable(GL_LIGHT0);
    set_body_material();
    draw_satellite(state, f, position, i);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
}

// A plain version of draw_planet for charts, without relief, shadows or pointer. It sets no light
// or material, so the caller must have done that, and it leaves the model-view turned by 180
// degrees.
void draw_planet_globe(int i) {
    if (i < 0 || i >= planet_count) return;
    glBindTexture(GL_TEXTURE_2D, body_textures.planets[static_cast<std::size_t>(i)]);
    glRotated(180, 0, 0, 1);
    glDisable(GL_BLEND);
    enable_bound_texture();
    const double q = 1 / (1 + planet_flattening(i));
    draw_lit_ellipsoid(1, 1, q);
    if (i == 2 && body_display_flag_set(0, body_flag_clouds) && body_textures.earth_cloud != 0) {
        glBindTexture(GL_TEXTURE_2D, body_textures.earth_cloud);
        // Gives cloud x cloud + ground x (1 - cloud): black leaves the ground as it is, white
        // covers it, and 0.5 over 0.4 gives 0.25 + 0.2 = 0.45. Blending itself is switched on
        // inside draw_lit_ellipsoid.
        glBlendFunc(GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR);
        // Raises the shell 8 km times the relief exaggeration: at 20 and a radius of 6378 km, c =
        // 1 + 160 / 6378 = 1.025.
        const double c = relief_exaggeration() * 8 / body_radius(2, false) + 1;
        draw_lit_ellipsoid(c, c, c);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    if (planet_has_rings(i)) draw_planet_rings(i, q);
    glDisable(GL_NORMALIZE);
}

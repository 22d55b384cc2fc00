/*
 * Draws one frame with fixed-function OpenGL, from the choice of stereo mode down to the final
 * fade. A frame is one view, or two views for an anaglyph, and each view clears the buffers, draws
 * the scene, then the display of the interaction mode, the subtitle, the menu and the fade. In
 * space the scene is drawn as a far and a near layer with a depth clear between them; on the
 * surface the celestial sphere takes their place. Most steps pass through a hook that may draw
 * instead. The grey anaglyph also carries pixels from its left pass to its right one in two shared
 * buffers.
 */
#include "app/frame_composition.h"

// Must come before the GL headers: glext.h declares functions such as glWindowPos2i only when this
// is defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>

#include "app/view_placement.h"
#include "core/configuration.h"
#include "app/overlay_2d.h"
#include "core/screen_geometry.h"
#include "core/view_aids.h"
#include "deep_sky/celestial_grids.h"
#include "deep_sky/celestial_sphere.h"
#include "deep_sky/constellations.h"
#include "deep_sky/galaxies.h"
#include "deep_sky/galaxy_model.h"
#include "deep_sky/globular_clusters.h"
#include "deep_sky/star_catalogue.h"
#include "deep_sky/star_sprites.h"
#include "foundation/gl_texture.h"
#include "foundation/math3d.h"
#include "foundation/outline_font.h"
#include "presentation/camera_path.h"
#include "presentation/media_playback.h"
#include "presentation/menu_drawing.h"
#include "presentation/path_playback.h"
#include "presentation/screen_overlays.h"
#include "presentation/size_charts.h"
#include "presentation/title_pages.h"
#include "solar_system/annotations.h"
#include "solar_system/minor_planets.h"
#include "solar_system/orbit_lines.h"
#include "solar_system/scene_objects.h"
#include "solar_system/spacecraft.h"
#include "solar_system/time_hub.h"


namespace {

// Buffer 0 takes the raw pixels of either eye and is overwritten by each read. Buffer 1 holds the
// picture being composed and must survive from the left pass to the right one.
image_buffer anaglyph_buffers[2];

// Calls the drawer unless the hook drew in its place.
template <class F>
void draw(const char* name, const view_state& state, F&& drawer) {
    // A hook that returns true has taken over the step; one that returns false lets the normal
    // drawer run.
    if (frame_hook && frame_hook(name, &state)) return;
    drawer();
}
template <class F>
void draw(const char* name, F&& drawer) {
    // This form is for steps that run before a view state exists, so the hook gets a null state
    // and must allow for it.
    if (frame_hook && frame_hook(name, nullptr)) return;
    drawer();
}

void load_projection(const view_frustum& f) {
    // Leaves the modelview matrix selected, which the push, scale and translate calls elsewhere
    // count on.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(f.left, f.right, f.bottom, f.top, f.near, f.far);
    glMatrixMode(GL_MODELVIEW);
}

struct viewport_rect {
    int x = 0, y = 0, width = 0, height = 0;
};

viewport_rect current_viewport() {
    // The zeros stay if GL writes nothing, and read_viewport then refuses the empty size.
    GLint v[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, v);
    return {v[0], v[1], v[2], v[3]};
}

// The galaxies both layers draw.
void draw_galaxy_group(const view_state& s) {
    const int bits = settings.galaxy_display_bits.load();
    if (bits & 0x10) draw("draw_quasars", s, [&] { draw_quasars(s); });
    // Bit 0x04 wins over 0x01: with bits 0x05 the nearby galaxies are drawn and draw_our_galaxy is
    // not called.
    if (bits & 0x04)
        draw("draw_nearby_galaxies", s, [&] { draw_nearby_galaxies(s); });
    else if (bits & 0x01)
        draw("draw_our_galaxy", s, [&] { draw_our_galaxy(s); });
    if (bits & 0x08) draw("draw_sdss_galaxies", s, [&] { draw_sdss_galaxies(s); });
}

// Sets the eye set-up of one anaglyph eye: side -1 left, +1 right.
void set_anaglyph_eye(const eye_setup& saved, int side) {
    const vec3d a = eye_axis();
    eye_setup eye = saved;
    // The eyes stand 5 apart, each moved half of that along the eye axis. With the axis (1, 0, 0)
    // the left eye gets translation (-2.5, 0, 0) and offset -2.5. Starting from the saved set-up
    // each time keeps the right eye from adding to the left eye's shift.
    eye.separation = 5.0f;
    eye.translation = {2.5 * side * a.x, 2.5 * side * a.y, 2.5 * side * a.z};
    eye.offset = 2.5f * static_cast<float>(side);
    restore_eye_setup(eye);
}

// Reads the viewport into the first buffer; false when there is nothing to read.
bool read_viewport(viewport_rect& v) {
    v = current_viewport();
    if (v.width <= 0 || v.height <= 0) return false;
    image_buffer& read = anaglyph_buffers[0];
    // Three channels are asked for and checked again after the read, because the loops over the
    // pixels step by three bytes.
    if (!alloc_image(read, v.width, v.height, 3)) return false;
    return read_pixels_to_image(read, v.x, v.y, v.width, v.height) && read.channels == 3;
}

}  // namespace

std::uint8_t luminance(const std::uint8_t* rgb) {
    // The weights add up to 1000, so white gives 255 and the result always fits a byte. Division
    // rounds down: pure red gives 76245 / 1000 = 76.
    return static_cast<std::uint8_t>((299 * rgb[0] + 587 * rgb[1] + 114 * rgb[2]) / 1000);
}

const image_buffer& anaglyph_buffer(int index) {
    // Any index other than 1 gives buffer 0, so a wrong index can't reach past the array.
    return anaglyph_buffers[index == 1 ? 1 : 0];
}

void release_anaglyph_buffers() {
    release_image(anaglyph_buffers[0]);
    release_image(anaglyph_buffers[1]);
}

void render_frame() {
    text_font.ruby_enabled = config.ui_language == 0;
    // Recording is tested before the preview, and both return early: the pending time, the camera
    // placement and the stereo modes below don't apply to them.
    if (path_recording()) {
        draw("capture_path_frame", [] { capture_path_frame(); });
        return;
    }
    if (path_preview_running()) {
        draw("render_path_preview", [] { render_path_preview(); });
        return;
    }
    // Comes before the camera is placed and anything is drawn, so that both eyes of an anaglyph
    // use the same time.
    apply_pending_time();
    const viewport_rect v = current_viewport();
    view_state state;
    place_camera(state, v.width, v.height);
    switch (settings.stereo_mode.load()) {
        case 1:
            render_grey_anaglyph(state);
            break;
        case 2:
            render_colour_anaglyph(state);
            break;
        default:
            render_view(state);
            break;
    }
}

void render_view(const view_state& state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The test follows the clear, so a machine that isn't the right eye shows an empty picture and
    // not its last frame.
    if (settings.right_eye_only.load() && eye_letter() != 'R') return;
    render_scene(state);
    switch (settings.interaction_mode.load()) {
        case 1:
            draw("draw_step_indicator", state, [] { draw_step_indicator(); });
            break;
        case 3:
            draw("draw_orbit_frame", state, [] { draw_orbit_mode_frame(); });
            break;
        case 4:
            draw("draw_title_pages", state, [] { draw_title_pages(); });
            break;
        case 5:
            draw("draw_image_display", state, [] { draw_image_display(); });
            break;
        case 6:
            draw("draw_chart_mode", state, [] { draw_chart_mode(); });
            break;
        default:
            break;
    }
    if (settings.subtitles_shown.load()) draw("draw_subtitle", state, [] { draw_subtitle(); });
    if (settings.interaction_mode.load() == 2 && config.menu.visible)
        draw("draw_menu_stack", state, [] { draw_menu_stack(0.5f, 0.5f, 0.0f); });
    // The fade comes last so that it darkens the menu and subtitle along with the scene. At 1 or
    // above there is nothing to darken and the quad is skipped.
    const float fade = settings.global_fade.load();
    if (fade < 1) draw_fade_quad(state.frustum, fade);
}

void load_scene_modelview(const view_state& state) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // OpenGL multiplies on the right, so a point is turned by the camera first, then by the base
    // orientation, and last by the screen matrix. Changing the order of these calls changes the
    // view.
    const mat4d screen = screen_matrix();
    glMultMatrixd(screen.m);
    // World to eye in both, as the view state's rotation is.
    const mat4d base = quatd_to_gl_matrix(base_orientation());
    glMultMatrixd(base.m);
    const mat4d camera = quatd_to_gl_matrix(state.current_camera.orientation);
    glMultMatrixd(camera.m);
}

void render_scene(view_state state) {
    glDepthFunc(GL_LEQUAL);
    load_scene_modelview(state);
    set_near_frustum(state);
    // Published after the near frustum is set, so code that asks for the current view state gets
    // that frustum. The state is a by-value copy, and the caller's stays as it was.
    set_current_view_state(state);
    load_projection(state.frustum);
    if (view_mode == surface_view) {
        const view_state copy = state;
        draw("draw_celestial_sphere", copy, [&] { draw_celestial_sphere(copy); });
    } else {
        render_space_view(state);
    }
    // The scene drawing may have left another projection loaded, so the near one is put back for
    // the information displays below.
    set_near_frustum(state);
    load_projection(state.frustum);
    const display_settings& f = settings;
    if (f.fps_shown.load()) draw("draw_fps", state, [] { draw_fps(); });
    if (f.date_shown.load()) draw("draw_date", state, [&] { draw_date(state); });
    if (f.title_shown.load()) draw("draw_title_overlay", state, [] { draw_title_overlay(); });
    if (f.version_info_shown.load()) draw("draw_version_info", state, [] { draw_version_info(); });
    if (f.debug_info_shown.load()) draw("draw_debug_info", state, [] { draw_debug_info(); });
    if (f.view_info_shown.load()) draw("draw_view_info", state, [&] { draw_view_info(state); });
    if (f.path_info_shown.load()) draw("draw_path_info", state, [] { draw_path_info(); });
    // Shown only in network mode, on a machine that is not the controller, and only until a
    // controller is connected.
    if (config.network_mode && !config.controller && !f.controller_connected.load())
        draw("draw_waiting_for_connection", state, [] { draw_waiting_for_connection(); });
    if (f.key_help_shown.load()) draw("draw_key_help", state, [] { draw_key_help(); });
}

void render_space_view(const view_state& state) {
    glPushMatrix();
    // The fourth component 1 makes this a positional light. OpenGL transforms it by the modelview
    // matrix current at this call, which places it at the scene's origin.
    const GLfloat light[4] = {0, 0, 0, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, light);
    glScaled(state.camera_scale, state.camera_scale, state.camera_scale);
    draw("project_stars_in_space", state, [&] { project_stars_in_space(state, 1.0f); });
    render_far_layer(state);
    // The layers use different near and far planes, so their depth values can't be compared.
    // Clearing depth between them puts the near layer over the far one, and so the far layer must
    // be drawn first.
    if (!(frame_hook && frame_hook("clear_depth", &state))) glClear(GL_DEPTH_BUFFER_BIT);
    render_near_layer(state);
    glPopMatrix();
}

void render_far_layer(view_state s) {
    // Works on its own copy of the state, so the drawers receive the far frustum while the near
    // layer starts from the caller's state.
    set_far_frustum(s);
    load_projection(s.frustum);
    const display_settings& f = settings;
    draw("draw_milky_way_background", s, [&] { draw_milky_way_background(s); });
    if (f.star_display_bits.load() & 0x01) draw("draw_stars_far", s, [&] { draw_stars(s, 1); });
    if (f.equatorial_grid_shown.load())
        draw("draw_equatorial_grid", s, [&] { draw_equatorial_grid(s); });
    if (f.galactic_grid_shown.load()) draw("draw_galactic_grid", s, [&] { draw_galactic_grid(s); });
    // Each bit switches one drawing on its own: 0x05 draws figures and then names, without lines
    // or boundaries.
    const int c = f.constellation_display_bits.load();
    if (c & 0x02) draw("draw_constellation_lines", s, [&] { draw_constellation_lines(s); });
    if (c & 0x08)
        draw("draw_constellation_boundaries", s, [&] { draw_constellation_boundaries(s); });
    if (c & 0x04) draw("draw_constellation_figures", s, [&] { draw_constellation_figures(s); });
    if (c & 0x01) draw("draw_constellation_names", s, [&] { draw_constellation_names(s); });
    draw("draw_spacecraft_trajectories", s, [&] { draw_spacecraft_trajectories(s); });
    draw_galaxy_group(s);
    draw("draw_orbit_lines", s, [&] { draw_orbit_lines(s); });
    draw("draw_solar_system_objects", s, [&] { draw_solar_system_objects(s); });
}

void render_near_layer(view_state s) {
    // Several drawers run in both layers, each time with that layer's frustum in the state; stars
    // are told the layer by their last argument, 1 for far and 0 for near.
    set_near_frustum(s);
    load_projection(s.frustum);
    const display_settings& f = settings;
    draw_galaxy_group(s);
    draw("draw_our_galaxy_label", s, [&] { draw_our_galaxy_label(s); });
    if (f.galaxy_display_bits.load() & 0x02)
        draw("draw_globular_clusters", s, [&] { draw_globular_clusters(s); });
    // M13's own model shows while it is the target, with the cluster layer on or off.
    if (current_target_id() == target_m13)
        draw("draw_cluster_model", s, [&] { draw_cluster_model(s); });
    if (f.star_display_bits.load() & 0x01) draw("draw_stars_near", s, [&] { draw_stars(s, 0); });
    if (f.constellation_display_bits.load() & 0x02)
        draw("draw_constellation_lines", s, [&] { draw_constellation_lines(s); });
    const int mode = f.interaction_mode.load();
    // Star labels are left out while an image (5) or a chart (6) is displayed.
    if (mode != 5 && mode != 6)
        draw("draw_star_labels_in_space", s, [&] { draw_star_labels_in_space(s); });
    draw("draw_minor_planet_points", s, [&] { draw_minor_planet_points(s); });
    draw("draw_spacecraft_trajectories", s, [&] { draw_spacecraft_trajectories(s); });
    draw("draw_spacecraft_models", s, [&] { draw_spacecraft_models(s); });
    draw("draw_solar_system_objects", s, [&] { draw_solar_system_objects(s); });
    draw("draw_orbit_lines", s, [&] { draw_orbit_lines(s); });
    if (f.ecliptic_shown.load()) draw("draw_ecliptic_plane", s, [&] { draw_ecliptic_plane(s); });
    if (f.scale_line_bits.load() & 0x02) draw("draw_scale_grid", s, [&] { draw_scale_grid(s); });
    if (f.path_info_shown.load()) draw("draw_path", s, [&] { draw_path(s); });
}

void render_colour_anaglyph(const view_state& state) {
    const eye_setup saved = save_eye_setup();
    set_anaglyph_eye(saved, -1);
    glColorMask(GL_TRUE, GL_FALSE, GL_FALSE, GL_FALSE);
    render_view(state);
    set_anaglyph_eye(saved, +1);
    // The colour mask also governs glClear, so the clear at the start of the second view leaves
    // the left eye's red in place. Depth is not masked and is cleared as usual, so the right eye
    // isn't hidden by the left eye's depths.
    glColorMask(GL_FALSE, GL_TRUE, GL_TRUE, GL_FALSE);
    render_view(state);
    // Without this, later clears and drawing would still miss the red channel.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    restore_eye_setup(saved);
}

void render_grey_anaglyph(const view_state& state) {
    const eye_setup saved = save_eye_setup();
    set_anaglyph_eye(saved, -1);
    render_view(state);
    // The left picture must be read before the second render_view, whose clear wipes it from the
    // frame buffer.
    capture_left_luminance();
    set_anaglyph_eye(saved, +1);
    render_view(state);
    compose_grey_anaglyph();
    restore_eye_setup(saved);
}

void capture_left_luminance() {
    viewport_rect v;
    image_buffer& out = anaglyph_buffers[1];
    if (!read_viewport(v) || !alloc_image(out, v.width, v.height, 3)) {
        // Both buffers are dropped on failure, so that an older left picture of the same size
        // can't be joined to this frame's right eye.
        release_anaglyph_buffers();
        return;
    }
    const std::uint8_t* in = anaglyph_buffers[0].pixels.data();
    std::uint8_t* o = out.pixels.data();
    // Red takes the left eye's grey; green and blue stay 0 until the right pass fills them.
    for (std::int64_t i = 0; i < out.size; i += 3) {
        o[i] = luminance(in + i);
        o[i + 1] = o[i + 2] = 0;
    }
}

void compose_grey_anaglyph() {
    viewport_rect v;
    image_buffer& out = anaglyph_buffers[1];
    // A left pass of another size (or none) leaves nothing to compose with.
    if (!read_viewport(v) || out.width != v.width || out.height != v.height || out.channels != 3)
        return;
    const std::uint8_t* in = anaglyph_buffers[0].pixels.data();
    std::uint8_t* o = out.pixels.data();
    // Only green and blue are written, keeping the left eye's red. A pixel of grey 76 on the left
    // and 200 on the right becomes (76, 200, 200).
    for (std::int64_t i = 0; i < out.size; i += 3) o[i + 1] = o[i + 2] = luminance(in + i);
    begin_overlay_2d();
    // The picture goes back where it was read: the viewport's own corner.
    glWindowPos2i(v.x, v.y);
    glPixelZoom(1, 1);
    // Rows are packed without padding. With the default alignment of 4, a row of 5 pixels, 15
    // bytes, would be read as 16 and the picture would slant.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glDrawPixels(v.width, v.height, GL_RGB, GL_UNSIGNED_BYTE, o);
    end_overlay_2d();
}

void draw_fade_quad(const view_frustum& f, float fade) {
    // Saves the enable switches and the current colour, so lighting, depth test and blending
    // return to the caller's settings at the end.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glPushMatrix();
    glLoadIdentity();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The fade is the share of the picture that remains: 0.25 lays black of alpha 0.75 over it,
    // and 0 gives full black.
    glColor4f(0, 0, 0, 1 - fade);
    // Just beyond the near plane, so the quad isn't clipped. The view there is 1.01 times as wide
    // as at the near plane, and the factor 1.5 on the corners covers it: edges of -1 and 1 need
    // 1.01 and get 1.5.
    glTranslated(0, 0, -1.01 * f.near);
    glBegin(GL_QUADS);
    glVertex2d(1.5 * f.left, 1.5 * f.bottom);
    glVertex2d(1.5 * f.right, 1.5 * f.bottom);
    glVertex2d(1.5 * f.right, 1.5 * f.top);
    glVertex2d(1.5 * f.left, 1.5 * f.top);
    glEnd();
    glPopMatrix();
    glPopAttrib();
}

void draw_window_size_label() {
    const viewport_rect v = current_viewport();
    // Large enough for two ints of 11 characters each, the separator and the closing zero.
    char text[48];
    std::snprintf(text, sizeof text, "%d x %d", v.width, v.height);
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    begin_overlay_2d();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Darkens the whole viewport by 30 percent, so the green text stands out against the picture.
    glColor4f(0, 0, 0, 0.3f);
    glRecti(v.x, v.y, v.x + v.width, v.y + v.height);
    glTranslated(v.x + v.width / 2.0, v.y + v.height / 2.0, 0);
    glDisable(GL_BLEND);
    glColor3f(0, 1, 0);
    // The negative y scale turns the glyphs over vertically. Scaling follows the move to the
    // middle of the viewport, so the centring shift below is made in font units and grows with the
    // text.
    glScaled(16, -16, 16);
    center_text_origin(text);
    draw_text_default(text);
    end_overlay_2d();
    glPopAttrib();
}

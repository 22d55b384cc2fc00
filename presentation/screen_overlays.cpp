/*
 * Draws text panels and a square outline over the 3-D view with immediate-mode GL. Most panels
 * share one bracket: it sets a modelview in units of the screen width, turns depth testing and
 * lighting off and blending on, and the panel then scales, shifts and draws strings formatted
 * elsewhere. The frame-rate, waiting and orbit drawings set up their own state instead. Settings
 * are read afresh at each call, so nothing is kept here between frames.
 */
#include "deep_sky/star_brightness.h"
#include "presentation/screen_overlays.h"

#include <GL/gl.h>

#include "core/configuration.h"
#include "core/display_settings.h"
#include "app/frame_rate.h"
#include "app/overlay_2d.h"
#include "core/screen_geometry.h"
#include "core/view_aids.h"
#include "core/view_camera.h"
#include "deep_sky/galaxies.h"
#include "deep_sky/star_catalogue.h"
#include "deep_sky/star_colours.h"
#include "foundation/math3d.h"
#include "foundation/outline_font.h"
#include "foundation/units.h"
#include "platform/system_info.h"
#include "presentation/overlay_texts.h"
#include "solar_system/time_hub.h"

namespace {

// The screen-fixed frame most overlays share: one unit spans ScreenW / 180 on the screen.
void begin_overlay_frame() {
    // Popped in end_overlay_frame, so a caller that may draw nothing has to return before this
    // call, as draw_date and draw_step_indicator do.
    glPushMatrix();
    load_overlay_modelview();
    const double unit = config.screen_w / 180.0;
    glScaled(unit, unit, unit);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void end_overlay_frame() {
    glPopMatrix();
    // Blending stays on and lighting off after an overlay; depth testing alone is turned back on.
    glEnable(GL_DEPTH_TEST);
}

void scale(double s) {
    glScaled(s, s, s);
}

// Each line but the last passes true as the advance flag; the last passes advance_last, so three
// lines with false give true, true, false.
void centred_lines(const std::vector<std::string>& lines, bool advance_last) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        draw_text_aligned(2, advance_last || i + 1 < lines.size(), lines[i]);
}

// The date and the step indicator move up when a caption or a picture takes the bottom.
bool bottom_taken() {
    return settings.subtitles_shown.load() || settings.current_image_index.load() != 0;
}

}  // namespace

void draw_fps() {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glColor4f(1, 1, 1, 1);
    begin_overlay_2d();
    glScaled(20, -20, 20);
    glTranslated(0.1, -1, 0);
    draw_text_default(fps_text(mean_frame_rate(frame_rate)));
    end_overlay_2d();
    glEnable(GL_DEPTH_TEST);
}

void draw_date(const view_state& v) {
    const bool space = view_mode == space_view;
    const float alpha =
        date_overlay_alpha(space, v.view_distance * light_years_per_parsec, config.date_alpha);
    if (alpha < 0) return;
    const bool real_time = settings.realtime_mode.load();
    begin_overlay_frame();
    const rgb_color c = color_setting(real_time ? color_date_real_time : color_date);
    glColor4f(c.red, c.green, c.blue, alpha);
    scale(10);
    glTranslated(0, config.date_pos_y, 0);
    // Done before the text scale, so the text size does not move the date. With date_pos_y 0 it
    // lies 90 overlay units above the centre or 80 below.
    glTranslated(0, bottom_taken() ? 9 : -8, 0);
    scale(v.text_size / 1.2 * config.date_size * 0.66);
    const calendar_time t = local_calendar_time(v.julian_date, config.time_zone_dt);
    if (config.ui_language == 2) {
        draw_text_aligned(2, false, english_date_text(t, real_time));
    } else {
        const japanese_date_fields f = japanese_date_text(t, real_time);
        // The fields are placed by fixed shifts, not by measured widths; by themselves the shifts
        // add up to x = -2.5, -0.5, 1.5 and 5.2.
        glTranslated(-5.2, 0, 0);
        glTranslated(2.7, 0, 0);
        draw_text_aligned(3, false, f.year);
        glTranslated(2, 0, 0);
        draw_text_aligned(3, false, f.month);
        glTranslated(2, 0, 0);
        draw_text_aligned(3, false, f.day);
        glTranslated(3.7, 0, 0);
        draw_text_aligned(3, false, f.time);
        if (!f.seconds.empty()) draw_text_default(f.seconds);
    }
    end_overlay_frame();
}

void draw_title_overlay() {
    begin_overlay_frame();
    glTranslated(0, 0, -20);
    glColor4f(0.7f, 0.8f, 1, 0.6f);
    scale(50);
    glTranslated(0, 1, 0);
    draw_text_aligned(2, false, "Celvan");
    end_overlay_frame();
}

void draw_version_info() {
    begin_overlay_frame();
    glColor4f(0.4f, 0.6f, 0.8f, 0.6f);
    scale(20);
    draw_text_aligned(2, true, version_line());
    // Multiplies the scale of 20 already set, so these lines are drawn at 12.
    scale(0.6);
    centred_lines(catalogue_size_lines(static_cast<long long>(star_count()), nearby_galaxy_count(),
                                       sdss_galaxy_count()),
                  false);
    end_overlay_frame();
}

void draw_debug_info() {
    begin_overlay_frame();
    glColor4f(0.4f, 0.6f, 0.8f, 0.6f);
    scale(6);
    glTranslated(0, -4, 0);
    // The frame's viewport: the window's client area (without a display machine's margins).
    const view_state v = current_view_state();
    centred_lines(
        debug_info_lines(get_l_ref(), current_julian_date(), view_distance(), v.width, v.height),
        false);
    end_overlay_frame();
}

void draw_view_info(const view_state& v) {
    view_info_input in;
    in.space = view_mode == space_view;
    in.camera_pc = v.effective_camera.position;
    in.anchor_pc = v.view_anchor;
    in.orientation = v.current_camera.orientation;
    in.field_of_view_deg = surface_field_of_view.load();
    in.surface_azimuth_deg = surface_azimuth.load();
    in.surface_altitude_deg = surface_altitude.load();
    in.language = config.ui_language;
    begin_overlay_frame();
    glColor4f(0.4f, 0.6f, 0.8f, 0.6f);
    scale(6);
    glTranslated(0, -8, 0);
    centred_lines(view_info_lines(in), true);
    end_overlay_frame();
}

void draw_key_help() {
    begin_overlay_frame();
    glTranslated(0, 0, -20);
    glColor4f(0, 0.4f, 1, 0.6f);
    scale(7);
    glTranslated(-12, 7, 0);
    for (const key_help_row& row : key_help_rows) {
        // Each cell gets its own matrix, so the width of a key does not shift its text; the one
        // lasting move is a line down per row.
        glPushMatrix();
        draw_text_default(row.key);
        glPopMatrix();
        glPushMatrix();
        glTranslated(10, 0, 0);
        draw_text_default(row.text);
        glPopMatrix();
        glTranslated(0, -1, 0);
    }
    end_overlay_frame();
}

void draw_waiting_for_connection() {
    // Lighting, depth testing and colour go back to the caller's values at the end, unlike the
    // shared frame, which forces its own.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glPushMatrix();
    glLoadIdentity();
    glTranslated(0, 0, -config.screen_z);
    scale(config.screen_w / 180.0 * 12);
    const char eye = eye_letter();
    // The left and right captions are two units apart and differ in colour, so they can be told
    // apart when both fall on one screen; another letter keeps the centre and the current colour.
    if (eye == 'L') {
        glTranslated(0, 1, 0);
        glColor3f(1, 0, 0);
    } else if (eye == 'R') {
        glTranslated(0, -1, 0);
        glColor3f(0, 1, 0);
    }
    draw_text_aligned(2, true, waiting_caption(computer_name()));
    glPopMatrix();
    glPopAttrib();
}

void draw_step_indicator() {
    const int kind = settings.step_panel_kind.load();
    if (kind == 0) return;
    begin_overlay_frame();
    glTranslated(0, 0, -20);
    glColor4f(0.9f, 0.8f, 0.6f, 0.6f);
    scale(10);
    // With date_pos_y 0 this is one unit under the raised date or 1.5 above the lowered one, so
    // the two lines keep apart.
    glTranslated(0, bottom_taken() ? 8 : -6.5, 0);
    draw_text_aligned(
        2, false,
        step_indicator_text(kind, settings.time_step.load(), eye_separation(), config.ui_language));
    end_overlay_frame();
}

void load_orbit_modelview() {
    // Vertices pass through these calls from last to first: pushed back by the distance, pitched,
    // yawed, put through the screen matrix, then shifted for the eye. The current matrix is
    // replaced, so the caller must have pushed it.
    glLoadIdentity();
    glTranslated(-eye_offset(), 0, 0);
    const mat4d screen = screen_matrix();
    glMultMatrixd(screen.m);
    glRotated(-settings.orbit_camera_yaw.load(), 0, 1, 0);
    glRotated(settings.orbit_camera_pitch.load(), 1, 0, 0);
    glTranslated(0, 0, -settings.orbit_camera_distance.load());
}

void draw_orbit_frame() {
    // GL_LINE_BIT covers the line width and GL_CURRENT_BIT the colour set below.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glPushMatrix();
    scale(5);
    glColor3f(1, 1, 1);
    glLineWidth(1);
    glBegin(GL_LINE_LOOP);
    glVertex3d(-1, -1, 0);
    glVertex3d(1, -1, 0);
    glVertex3d(1, 1, 0);
    glVertex3d(-1, 1, 0);
    glEnd();
    glPopMatrix();
    glPopAttrib();
}

void draw_orbit_mode_frame() {
    glPushMatrix();
    load_orbit_modelview();
    draw_orbit_frame();
    glPopMatrix();
}

// Drawing the title pages and the caption overlay (main thread, GL context current).
#include <GL/gl.h>

#include <cstddef>

#include "core/configuration.h"
#include "core/display_settings.h"
#include "core/view_aids.h"
#include "core/view_camera.h"
#include "foundation/markup_layout.h"
#include "foundation/outline_font.h"
#include "presentation/sequence_timer.h"
#include "presentation/title_pages.h"
#include "presentation/title_pages_state.h"

namespace {

// Both drawing entry points call this first, so whichever runs first builds the texts. Each flag
// is set along with its texts, and later frames pass straight through.
void make_texts() {
    if (!title_state.notices_made) {
        title_state.notices_made = true;
        for (int language = 0; language < 3; ++language)
            title_state.notices[static_cast<std::size_t>(language)] =
                make_text_object(notice_markup(language));
    }
    if (!title_state.captions_made) {
        title_state.captions_made = true;
        for (int i = 0; i < program_caption_count; ++i) {
            const auto k = static_cast<std::size_t>(i);
            title_state.captions_e[k] = make_text_object(caption_markup(i, true));
            title_state.captions_j[k] = make_text_object(caption_markup(i, false));
        }
    }
}

// From the depth of the last line to the top of the first.
float full_height(const layout_extent& e) {
    // The depth is negative below the baseline, so a height of 1 and a depth of -9 give 10.
    return e.height - e.depth;
}

bool english() {
    return config.ui_language == 2;
}

// Returns the shared slot itself, so the load made while the notices are shown serves draw_title
// afterwards.
picture_texture& title_picture() {
    return english() ? title_state.picture_e : title_state.picture_j;
}

// Must be paired with end_page, which pops the matrix pushed here. With the depth test off, the
// page is painted over whatever is already drawn.
void begin_page() {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    load_overlay_modelview();
}

// The pop also discards the scales and shifts that draw_title, draw_program_caption and
// draw_subtitle make without a push of their own. Blending and lighting are left as begin_page set
// them.
void end_page() {
    glPopMatrix();
    glEnable(GL_DEPTH_TEST);
}

void draw_credit_roll(float f) {
    text_object& roll = english() ? title_state.roll_e : title_state.roll_j;
    if (!(english() ? title_state.roll_e_loaded : title_state.roll_j_loaded)) return;
    const layout_extent e = measure_markup(roll, text_font);
    credit_roll_placement p;
    if (!place_credit_roll(f, e.width, full_height(e), config.credit_width, config.credit_dy,
                           config.credit_angle, p))
        return;
    glPushMatrix();
    // OpenGL applies the last call to the text first: it is shifted in its own units, then tilted,
    // then scaled. Because the shift precedes the tilt, the roll moves along the tilted plane;
    // changing the order would also upset the dy / s in place_credit_roll.
    glScalef(p.scale, p.scale, p.scale);
    glRotatef(p.tilt, 1, 0, 0);
    glTranslatef(p.x, p.y, 0);
    glColor4f(1, 1, 1, 1);
    draw_markup(roll, text_font);
    glPopMatrix();
}

void draw_notices() {
    int language = config.ui_language;
    // Keeps the array index in range; an unknown language gets the English notices.
    if (language < 0 || language > 2) language = 2;
    text_object& notice = title_state.notices[static_cast<std::size_t>(language)];
    const layout_extent e = measure_markup(notice, text_font);
    if (e.width > 0) {
        glPushMatrix();
        // Fits the text to 80% of the screen width: a width of 16 on a screen_w of 2 gives s =
        // 0.1, so 1.6 across. The test above keeps an empty text from dividing by zero.
        const float s = 0.8f * config.screen_w / e.width;
        glScalef(s, s, s);
        glTranslatef(-e.width / 2, -full_height(e) / 2, 0);
        glColor4f(1, 1, 1, 1);
        draw_markup(notice, text_font);
        glPopMatrix();
    }
    // Ready for the title page.
    if (picture_present(title_picture())) load_picture(title_picture());
}

void draw_title(float f) {
    // One unit becomes half the screen width, and the fly-in depth is measured in these units.
    const float half = config.screen_w / 2;
    glScalef(half, half, half);
    glTranslatef(0, 0, fly_in_depth(f, config.title_z_pos_ini));
    picture_texture& picture = title_picture();
    // A picture that cannot be read falls back to the title text.
    if (picture_present(picture) && load_picture(picture)) {
        const view_state v = current_view_state();
        // The progress is also the alpha, so the title fades in as it approaches.
        glColor4f(1, 1, 1, f);
        glEnable(GL_TEXTURE_2D);
        glDisable(GL_LIGHTING);
        // The ratio applies to the width only; the height is that of the full view.
        draw_picture(picture, v.width * config.title_width_ratio, v.height);
        glDisable(GL_TEXTURE_2D);
        return;
    }
    // Multiplies the scale already set: one text unit is 0.08 of half the screen width.
    glScalef(0.08f, 0.08f, 0.08f);
    glColor4f(0.5f, 0.7f, 1, f);
    draw_bilingual_line_centred({default_title_text(true), default_title_text(false)});
}

void draw_program_caption(float f) {
    const program_caption_text* c = program_caption(settings.presentation_program.load());
    if (!c) return;
    // With a ratio of 0.5 and a screen_w of 2, s is 1 and a title unit is 0.06.
    const float s = config.title_width_ratio * config.screen_w;
    glScalef(s, s, s);
    glScalef(0.06f, 0.06f, 0.06f);
    glTranslatef(0, 0.5f, 0);
    glColor4f(1, 1, 1, f);
    draw_bilingual_line_centred({c->title_e, c->title_j});
    // The subtitle builds on the title's transform: its shift of -0.5 is in units reduced to 0.8,
    // so it amounts to 0.4 of a title unit.
    glScalef(0.8f, 0.8f, 0.8f);
    glTranslatef(0, -0.5f, 0);
    draw_bilingual_line_centred({c->subtitle_e, c->subtitle_j});
}

}  // namespace

void draw_title_pages() {
    make_texts();
    const float f = sequence_progress();
    begin_page();
    switch (settings.title_page.load()) {
        case page_credit_roll:
            draw_credit_roll(f);
            break;
        case page_notices:
            draw_notices();
            break;
        case page_title:
            draw_title(f);
            break;
        case page_program_caption:
            draw_program_caption(f);
            break;
        default:
            break;
    }
    end_page();
}

void draw_subtitle() {
    make_texts();
    const int index = settings.presentation_program.load();
    // Returns before begin_page, so no matrix is left pushed, and guards the array index.
    if (index < 0 || index >= program_caption_count) return;
    text_object& caption = (english() ? title_state.captions_e
                                      : title_state.captions_j)[static_cast<std::size_t>(index)];
    begin_page();
    // The steps below share a unit of 1/180 of screen_w. The line starts 110 units left of the
    // middle and is 27.5 x 8 = 220 units wide, so it is centred on x = 0. A change to the scale of
    // 8 needs the 27.5 or the 110 changed to match.
    const float s = config.screen_w / 180;
    glScalef(s, s, s);
    glTranslatef(0, 0, -20);
    glTranslatef(-110, 0, 0);
    glTranslatef(0, -90, 0);
    glColor4f(0.7f, 0.7f, 0.7f, 1);
    glScalef(8, 8, 8);
    draw_markup_centred(caption, 27.5f, text_font);
    end_page();
}

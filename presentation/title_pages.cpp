/*
 * Steps the title pages, keeps their parameters in config, loads the credit scripts, and supplies
 * the arithmetic and markup that the drawing uses. Title mode has to be on before a page is
 * applied, because apply_title_page does nothing unless the interaction mode is 4. From there a
 * button press applies the next page or leaves the mode; applying a page sets its display flags,
 * starts its timed sequence where it has one, and then selects it. Rolls and pictures are held in
 * title_state, which the drawing reads.
 */
#include "presentation/title_pages.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "app/control_commands.h"
#include "app/replicated_settings.h"
#include "core/configuration.h"
#include "core/display_settings.h"
#include "core/view_targets.h"
#include "foundation/data_files.h"
#include "foundation/text_encoding.h"
#include "presentation/sequence_timer.h"
#include "presentation/title_pages_state.h"

title_pages_state title_state;

namespace {

constexpr float ticks_per_second = 66.67f;
// 30 ticks of 15 ms make 0.45 seconds.
constexpr int caption_ticks = 30;
// Names, Bayer, Flamsteed and HIP labels off; the stars and their lines stay.
constexpr int roll_star_bits = 0xC5;

// Both flags are required, so a button held down without a change does not step a page on each
// tick, and a release does not count either.
bool newly_pressed(const input_tables& controls, int index) {
    const input_button& b = controls.buttons[static_cast<std::size_t>(index)];
    return b.pressed && b.changed;
}

// The configured name is handed over only while its switch is on; the name itself stays in config.
void choose_title_picture_names() {
    set_picture_file(title_state.picture_e, config.title_image_e_on ? config.title_image_e : "");
    set_picture_file(title_state.picture_j, config.title_image_j_on ? config.title_image_j : "");
}

}  // namespace

// Parameters.

float title_start_depth() {
    return config.title_z_pos_ini;
}
void set_title_start_depth(float depth) {
    // A non-finite value is dropped and the old one stays; a NaN here would run through
    // fly_in_depth into the title's matrix.
    if (std::isfinite(depth)) config.title_z_pos_ini = depth;
}
float title_duration() {
    return config.title_duration;
}
void set_title_duration(float seconds) {
    // Zero and negative durations are stored as given; sequence_ticks later turns them into 0
    // ticks.
    if (std::isfinite(seconds)) config.title_duration = seconds;
}
float title_width_ratio() {
    return config.title_width_ratio;
}
void set_title_width_ratio(float ratio) {
    if (std::isfinite(ratio)) config.title_width_ratio = ratio;
}
int get_title_page() {
    return settings.title_page.load();
}
// Selects the number only: no display flags change and no sequence starts, unlike
// apply_title_page.
void set_title_page(int page) {
    select_title_page(page);
}
// An empty name also switches the image off. The picture slot is updated here as well because
// choose_title_picture_names runs only once, with the scripts.
void set_title_image_e(const std::string& name) {
    config.title_image_e = name;
    config.title_image_e_on = !name.empty();
    set_picture_file(title_state.picture_e, name);
}
void set_title_image_j(const std::string& name) {
    config.title_image_j = name;
    config.title_image_j_on = !name.empty();
    set_picture_file(title_state.picture_j, name);
}
void set_credit_roll_angle(float degrees) {
    if (std::isfinite(degrees)) config.credit_angle = degrees;
}
float credit_roll_duration() {
    return config.credit_duration;
}
void set_credit_roll_duration(float seconds) {
    if (std::isfinite(seconds)) config.credit_duration = seconds;
}
void set_credit_roll_dy(float dy) {
    if (std::isfinite(dy)) config.credit_dy = dy;
}
void set_credit_roll_width(float width) {
    if (std::isfinite(width)) config.credit_width = width;
}
// Takes effect only before the first load_credit_scripts, which reads the names once and never
// again.
void set_credit_script_e(const std::string& name) {
    config.credit_script_e = name;
}
void set_credit_script_j(const std::string& name) {
    config.credit_script_j = name;
}

// The pages.

bool title_pages_available() {
    return true;
}

// The mode comes first: with any mode but 4, apply_title_page would return without doing anything.
void enter_title_pages() {
    set_title_mode(true);
    apply_title_page(page_credit_roll);
}

// True means a press was used. CIR is tested first, so when both buttons go down in one tick the
// page advances and CRS is ignored. Stepping on from the last page makes apply_title_page leave
// the mode.
bool title_pages_tick(const input_tables& controls) {
    if (newly_pressed(controls, button_cir)) {
        apply_title_page(get_title_page() + 1);
        return true;
    }
    if (newly_pressed(controls, button_crs)) {
        set_title_mode(false);
        return true;
    }
    return false;
}

void apply_title_page(int page) {
    if (settings.interaction_mode.load() != 4 || page < 0) return;
    // Done before the range test, so the subtitles also go off when the step runs past the last
    // page.
    if (settings.subtitles_shown.load()) set_subtitle_display(false);
    if (page >= title_page_count) {
        set_title_mode(false);
        return;
    }
    switch (page) {
        case page_credit_roll:
            set_date_display(false);
            set_body_display_bit(body_flag_name, 0, false);
            // 0xC5 keeps bits 0, 2, 6 and 7 and clears bits 1, 3, 4 and 5: 0x3F becomes 0x05. Bits
            // that were off stay off.
            set_star_flags(settings.star_display_bits.load() & roll_star_bits);
            // Clears bit 0 alone; the other constellation bits keep their state.
            set_constellation_flags(settings.constellation_display_bits.load() & ~1);
            start_sequence(sequence_credit_roll, sequence_ticks(credit_roll_duration()));
            break;
        // No sequence is started, since draw_notices takes no progress value.
        case page_notices:
            reset_view_settings();
            break;
        case page_title:
            start_sequence(sequence_title_fly_in, sequence_ticks(title_duration()));
            break;
        default:
            start_sequence(sequence_program_caption, caption_ticks);
            break;
    }
    // Reached only by a page in range, after its flags and sequence are set up; a refused page or
    // one past the end is not selected.
    select_title_page(page);
    request_redraw();
}

// Credit scripts.

bool load_credit_script(const std::string& name, text_object& object) {
    clear_text_object(object);
    const std::string path = data_file_path(data_directory(data_dir_title), name);
    std::string bytes;
    if (path.empty() || !read_file_bytes(path, bytes)) return false;  // a missing roll is left out
    const std::string text = text_to_utf8(bytes);
    std::size_t cursor = 0;
    if (!parse_markup(object, text, cursor)) {
        // The cursor counts bytes of the UTF-8 text, which can differ from the offset in the file
        // when the encoding was converted.
        std::fprintf(stderr, "credit roll %s: malformed markup near byte %zu\n", name.c_str(),
                     cursor);
        return false;
    }
    return true;
}

void load_credit_scripts() {
    if (title_state.scripts_loaded_once) return;
    // Set before the loading, so a script that fails is not tried again on a later call.
    title_state.scripts_loaded_once = true;
    title_state.roll_j_loaded = load_credit_script(config.credit_script_j, title_state.roll_j);
    title_state.roll_e_loaded = load_credit_script(config.credit_script_e, title_state.roll_e);
    choose_title_picture_names();
}

// Arithmetic.

int sequence_ticks(float seconds) {
    // 60 seconds give 4000.2, cut to 4000 ticks. The ceiling is applied before the cast because
    // converting a double beyond the range of int is undefined; 2000000000 still fits in 32 bits.
    if (!std::isfinite(seconds) || seconds <= 0) return 0;
    const double ticks = static_cast<double>(seconds) * ticks_per_second;
    return ticks >= 2e9 ? 2000000000 : static_cast<int>(ticks);
}

bool place_credit_roll(float f, float w, float h, float roll_width, float dy, float angle,
                       credit_roll_placement& placement) {
    // An empty script measures 0 wide: nothing to scale, nothing to roll.
    if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h)) return false;
    // Example: w 20, h 100, roll_width 2 and dy -1 give s = 0.1 and x = -10, and y runs from -110
    // at f = 0 to -10 at f = 1. The roll thus travels its own height once.
    const float s = roll_width / w;
    // A roll width of 0 would make s zero and dy / s below a division by zero; a NaN passes the
    // first test and is caught by the second.
    if (!(s != 0) || !std::isfinite(s)) return false;
    placement.scale = s;
    placement.tilt = -angle;
    placement.x = -w / 2;
    // The offset is applied inside the scale, so dy is divided by s to keep its size in unscaled
    // units: -1 / 0.1 = -10.
    placement.y = f * h - h + dy / s;
    return true;
}

// With a start depth of -8 the offset is -8 at f = 0, -2 at f = 0.75 and 0 at the end.
float fly_in_depth(float f, float start_depth) {
    return (1 - f) * start_depth;
}

// Texts.

const char* notice_markup(int ui_language) {
    switch (ui_language) {
        case 2:
            return R"(\Center Please...\Size[0.45] \Vspace[1.0] \\\Color[1,0.8,0.2] \Cdot If you feel sick, take off your glasses.\\\Vspace[0.5]\Color[1,1,1] \Cdot Do not touch the screen.\\\Vspace[0.5] \Cdot Turn off cell phones and other noise makers.\\\Vspace[0.5] \Cdot Do not eat or drink during the presentation.)";
        case 1:
            return R"(\Center 諸注意\Size[0.45] \Vspace[1.0] \\\Color[1,0.8,0.2] \Cdot 気分が悪くなったら偏光メガネをはずして下さい\\\Vspace[0.5]\Color[1,1,1] \Cdot スクリーンに触らないで下さい\\\Vspace[0.5] \Cdot 携帯電話の電源はお切り下さい\\\Vspace[0.5] \Cdot 上映中の飲食はご遠慮下さい)";
        // Language 0 and any unknown value come here; readings are written {base|reading}.
        default:
            return R"(\Center 諸注意\\\Size[0.45] \Vspace[1.0] \\\Color[1,0.8,0.2] \Cdot {気分|きぶん}が{悪|わる}くなったら{偏光|へんこう}メガネをはずして{下|くだ}さい\\\Vspace[0.5]\Color[1,1,1] \Cdot スクリーンに{触|さわ}らないで下さい\\\Vspace[0.5] \Cdot {携帯電話|けいたいでんわ}の{電源|でんげん}はお{切|き}り{下|くだ}さい\\\Vspace[0.5] \Cdot {上映中|じょうえいちゅう}の{飲食|いんしょく}はご{遠慮|えんりょ}{下|くだ}さい)";
    }
}

const char* default_title_text(bool english) {
    return english ? "Ostrevane" : "オストレヴァン";
}

namespace {

// The position is the program number. A new row needs program_caption_count raised, and the
// caption arrays in title_pages_state, sized 7, must grow with it.
constexpr program_caption_text program_captions[program_caption_count] = {
    {"Hierarchical Structure of the Universe", "{宇宙|うちゅう}の{階層構造|かいそうこうぞう}",
     "(Digest version)", "（ダイジェスト{版|ばん}）"},
    {"Hierarchical Structure of the Universe", "{宇宙|うちゅう}の{階層構造|かいそうこうぞう}",
     "(Junior version)", "（ジュニア{版|ばん}）"},
    {"Milky Way", " {天|あま}の{川|がわ}の{秘密|ひみつ}", "", ""},
    {"Solar System", "{太陽系紀行|たいようけいきこう}", "", ""},
    {"Beyond the Solar System", "{太陽系|たいようけい}を{越|こ}えて", "", "―誰かそこにいるの？―"},
    {"World of Galaxies", "{銀河|ぎんが}の{世界|せかい}", "", "―巨大銀河の誕生―"},
    {"Colliding Galaxies", "{衝突|しょうとつ}する{銀河|ぎんが}", "", ""},
};

}  // namespace

// The pointer leads into a constant table, so it stays valid and is not to be freed.
const program_caption_text* program_caption(int program) {
    if (program < 0 || program >= program_caption_count) return nullptr;
    return &program_captions[program];
}

std::string caption_markup(int program, bool english) {
    const program_caption_text* c = program_caption(program);
    if (!c) return {};
    std::string text = english ? c->title_e : c->title_j;
    const std::string subtitle = english ? c->subtitle_e : c->subtitle_j;
    // The six backslashes in the source are three in the markup, a double one followed by the Size
    // command, as in the raw strings of notice_markup. A program without a subtitle gets the title
    // alone.
    if (!subtitle.empty()) text += "\\\\\\Size[0.8] " + subtitle;
    return text;
}

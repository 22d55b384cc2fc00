#pragma once
// Title pages (interaction mode 4): the credit roll, the audience notices, the title flying in
// and the caption of the presentation program, stepped with CIR and left with CRS. The page is
// a replicated byte, each page paced by the timed sequence. Also the caption overlay.
#include <string>

#include "app/input_bindings.h"
#include "foundation/markup_text.h"
#include "presentation/picture_texture.h"

enum title_page_value : int {
    page_credit_roll = 0,
    page_notices = 1,
    page_title = 2,
    page_program_caption = 3,
};

// Title and credit-roll parameters (config holds them, read from the ini file).
float title_start_depth();
void set_title_start_depth(float depth);
float title_duration();
void set_title_duration(float seconds);
float title_width_ratio();
void set_title_width_ratio(float ratio);
int get_title_page();
void set_title_page(int page);
void set_title_image_e(const std::string& name);
void set_title_image_j(const std::string& name);
void set_credit_roll_angle(float degrees);
float credit_roll_duration();
void set_credit_roll_duration(float seconds);
void set_credit_roll_dy(float dy);
void set_credit_roll_width(float width);
void set_credit_script_e(const std::string& name);
void set_credit_script_j(const std::string& name);

// The control side (standalone PC or controller): START, then CIR and CRS.
void enter_title_pages();
bool title_pages_tick(const input_tables& controls);
void apply_title_page(int page);
bool title_pages_available();

// Credit scripts from the title directory: both once per process; one into the object, false
// when the file cannot be opened or its markup is malformed.
void load_credit_scripts();
bool load_credit_script(const std::string& name, text_object& object);

// Drawn by the frame: the pages while the mode is 4, the caption overlay while subtitles are on.
void draw_title_pages();
void draw_subtitle();

// The pieces of the pages that are pure arithmetic.
// 15 ms ticks in a duration: int(seconds x 66.67); 0 for a negative or non-finite duration.
int sequence_ticks(float seconds);
// Where the roll stands at progress f for a text of width w and height h: scale s, then a
// tilt of -angle about x, then (x, y); false when there is no text to roll (w or h not > 0).
struct credit_roll_placement {
    float scale = 0, tilt = 0, x = 0, y = 0;
};
bool place_credit_roll(float f, float w, float h, float roll_width, float dy, float angle,
                       credit_roll_placement& placement);
// The title's depth offset at progress f: (1 - f) x the start depth.
float fly_in_depth(float f, float start_depth);

// The texts of the pages (ui_language 0 Japanese with ruby, 1 Japanese, 2 English).
const char* notice_markup(int ui_language);
const char* default_title_text(bool english);
struct program_caption_text {
    const char* title_e;
    const char* title_j;
    const char* subtitle_e;
    const char* subtitle_j;
};
constexpr int program_caption_count = 7;
// The caption of presentation program i; null outside 0..6.
const program_caption_text* program_caption(int program);
// The caption overlay's markup of program i in one language.
std::string caption_markup(int program, bool english);

#pragma once
// What the title pages keep between the control side and the drawing: the parsed credit rolls,
// the notices, the captions and the two title pictures. Drawing (main thread) is the only user
// of the text objects and pictures once start-up has loaded them.
#include <array>

#include "foundation/markup_text.h"
#include "presentation/picture_texture.h"

struct title_pages_state {
    text_object roll_j, roll_e;
    bool roll_j_loaded = false, roll_e_loaded = false;
    bool scripts_loaded_once = false;
    picture_texture picture_e, picture_j;
    // Parsed on first use: indexed by ui_language.
    bool notices_made = false;
    std::array<text_object, 3> notices;
    // The caption overlay's list: one caption per presentation program, English and Japanese.
    bool captions_made = false;
    std::array<text_object, 7> captions_e, captions_j;
};
extern title_pages_state title_state;

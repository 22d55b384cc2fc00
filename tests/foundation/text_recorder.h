#pragma once
// Fixed glyph metrics and a drawer that records where each glyph and symbol lands, so text
// layout is checked without fonts or GL.
#include "foundation/outline_font.h"

#include <string>
#include <vector>

struct recorded_mark {
    enum kind_type { glyph_mark, disc_mark, ring_mark } kind = glyph_mark;
    char32_t code = 0;
    bool double_byte = false;
    float x = 0.0f, y = 0.0f;  // glyph origin, or symbol centre
    float scale = 1.0f;        // horizontal scale at the mark
    float radius = 0.0f;       // symbols, already scaled
    text_colour colour{};
};

struct text_recorder {
    struct frame {
        float x = 0.0f, y = 0.0f, sx = 1.0f, sy = 1.0f;
    };
    frame now;
    std::vector<frame> stack;
    std::vector<recorded_mark> marks;
    text_colour colour{1.0f, 1.0f, 1.0f, 1.0f};
    int unbalanced_pops = 0;

    text_drawer drawer();
    std::vector<recorded_mark> glyphs() const;
};

// Advance 1 for every character except: 'i' and digits 0.5, 'm' 2, '.' and '\'' 0.25,
// half-width katakana 0.5. Black box: 0.8 x advance wide, 0.7 high. '#' has no glyph.
extern const glyph_source fixed_glyph_source;
extern int fixed_metrics_calls;

// A font on the fixed metrics that draws into the recorder.
void use_fixed_font(outline_font& font, text_recorder& recorder);

float fixed_advance(char32_t code);

#pragma once
// Outline glyphs from the system's fonts: fontconfig finds a face by its family name, FreeType
// reads the outline unscaled (one em = 1.0) and the GLU tessellator fills it into a display list
// that ends by moving the origin right by the advance. Metrics need no GL context.
#include <memory>
#include <string>

// Which fallback face stands behind a configured one.
enum class glyph_script { latin, japanese };

// In em units: the black box is the extent of the ink, the advance the step to the next glyph.
struct glyph_metrics {
    float black_box_width = 0.0f;
    float black_box_height = 0.0f;
    float advance = 0.0f;
};

struct glyph_faces_state;

// The faces that serve one glyph cache, in order of preference: the named face (when the
// system has a face of that family), the script's fallback (DejaVu Sans Bold for Latin,
// IPAexGothic for Japanese), then the other script's fallback. A character comes from the first
// face that has it. Faces are opened on first use.
struct glyph_faces {
    std::unique_ptr<glyph_faces_state> state;

    glyph_faces(const std::string& face_name, glyph_script script);
    ~glyph_faces();
    glyph_faces(const glyph_faces&) = delete;
    glyph_faces& operator=(const glyph_faces&) = delete;
};

// Metrics of a character; false when no face has it.
bool glyph_outline_metrics(glyph_faces& faces, char32_t code, glyph_metrics& out);

// Compiles the character into display list `list` (filled polygons, or line loops when
// polygons is false), ending with a translation by the advance. Needs a current GL context;
// false when no face has the character or the tessellator fails.
bool build_glyph_display_list(glyph_faces& faces, char32_t code, bool polygons, unsigned list);

// Family name of the face that serves the character; empty when none has it.
std::string glyph_face_family(glyph_faces& faces, char32_t code);

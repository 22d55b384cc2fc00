#pragma once
// Outline glyphs from the system's fonts: fontconfig finds a face by its family name, FreeType
// reads the outline unscaled (one em = 1.0) and the GLU tessellator fills it into a display list
// that ends by moving the origin right by the advance. Metrics need no GL context.
#include <memory>
#include <string>
#include <vector>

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

// A glyph as geometry in em units: separate triangles (x, y pairs), or for outlines separate
// line segments (the glyph's metrics give the advance).
struct glyph_mesh {
    std::vector<float> triangles;
    std::vector<float> lines;
};

// The same shapes as the display list, made without GL; false as there.
bool build_glyph_mesh(glyph_faces& faces, char32_t code, bool polygons, glyph_mesh& out);

// A glyph's ink as 8-bit coverage (antialiased), rows from the bottom up, with `padding` empty
// pixels on every side; (left, bottom) is the bitmap's lower-left corner in em units.
struct glyph_coverage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;
    float left = 0.0f;
    float bottom = 0.0f;
    float pixels_per_em = 0.0f;
    int padding = 0;
};

// The outline filled at pixels_per_em; false when no face has the character. A glyph without
// ink (a space) gives an empty bitmap and true.
bool render_glyph_coverage(glyph_faces& faces, char32_t code, int pixels_per_em, int padding,
                           glyph_coverage& out);

// Family name of the face that serves the character; empty when none has it.
std::string glyph_face_family(glyph_faces& faces, char32_t code);

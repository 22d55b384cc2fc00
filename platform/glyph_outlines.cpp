/*
 * Turns characters into em-scaled outlines, triangles, coverage bitmaps and OpenGL display lists.
 * A character is looked up in an ordered list of font faces, resolved on first use, and its glyph
 * is loaded in font units. From there the outline is either flattened into polylines, for meshes
 * and display lists, or scaled and rasterised by FreeType. Each face has a single glyph slot that
 * the next load overwrites, so metrics and outline must be used before another character is loaded
 * from that face.
 */
#include "platform/glyph_outlines.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BITMAP_H

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <vector>

#include "platform/gl_errors.h"

namespace {

// One candidate font. The file is opened only when a lookup reaches it; opened set with a null
// face means the attempt failed and is not repeated.
struct face_entry {
    std::string family;
    std::string file;
    int index = 0;
    bool opened = false;
    FT_Face face = nullptr;
};

}  // namespace

struct glyph_faces_state {
    std::string face_name;
    glyph_script script = glyph_script::latin;
    bool resolved = false;
    FT_Library library = nullptr;
    std::vector<face_entry> entries;

    ~glyph_faces_state() {
        // Faces go before the library, because FT_Done_FreeType also destroys any faces it still
        // owns and would leave these pointers dangling.
        for (auto& entry : entries)
            if (entry.face) FT_Done_Face(entry.face);
        if (library) FT_Done_FreeType(library);
    }
};

namespace {

bool has_family(FcPattern* pattern, const std::string& family) {
    FcChar8* value = nullptr;
    // A font can carry several family names, for example in different languages, so each value is
    // compared until the index runs out.
    for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &value) == FcResultMatch; ++i)
        if (FcStrCmpIgnoreCase(value, reinterpret_cast<const FcChar8*>(family.c_str())) == 0)
            return true;
    return false;
}

// The face of exactly this family, if the system has one. The name goes in as a family value,
// never through FcNameParse, so a configured name cannot smuggle in other properties.
bool find_family(const std::string& family, bool bold, face_entry& out) {
    if (family.empty()) return false;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    if (bold) FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_BOLD);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Fontconfig expects both substitution steps before a match is requested.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;
    bool found = false;
    FcChar8* file = nullptr;
    int index = 0;
    // FcFontMatch returns the nearest font even if the family is not installed, so a substitute is
    // recognised by its family names and rejected.
    if (has_family(match, family) &&
        FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        out.family = family;
        // The file string belongs to the match pattern and must be copied before the pattern is
        // destroyed.
        out.file = reinterpret_cast<const char*>(file);
        out.index = index;
        found = true;
    }
    FcPatternDestroy(match);
    return found;
}

void add_entry(glyph_faces_state& state, const std::string& family, bool bold) {
    face_entry entry;
    if (!find_family(family, bold, entry)) return;
    // The configured face may also be one of the built-in fallbacks. With IPAexGothic configured,
    // the second request finds the same file and index and adds nothing.
    for (const auto& known : state.entries)
        if (known.file == entry.file && known.index == entry.index) return;
    state.entries.push_back(std::move(entry));
}

void resolve(glyph_faces_state& state) {
    if (state.resolved) return;
    // Set before the work, so a failed FreeType start is not retried; the null library then makes
    // every lookup fail.
    state.resolved = true;
    if (FT_Init_FreeType(&state.library) != 0) {
        state.library = nullptr;
        return;
    }
    // Order is preference, since the first face that has the character wins. The configured face
    // leads, and the script only decides which fallback comes next.
    add_entry(state, state.face_name, false);
    if (state.script == glyph_script::latin) {
        add_entry(state, "DejaVu Sans", true);
        add_entry(state, "IPAexGothic", false);
    } else {
        add_entry(state, "IPAexGothic", false);
        add_entry(state, "DejaVu Sans", true);
    }
}

// The face that has the character and its glyph index, or nullptr.
FT_Face face_for(glyph_faces_state& state, char32_t code, FT_UInt& glyph_index,
                 const face_entry** which = nullptr) {
    // The entry list does not grow after this call, so the entry pointer handed out through which
    // stays valid as long as the state does.
    resolve(state);
    if (!state.library) return nullptr;
    for (auto& entry : state.entries) {
        if (!entry.opened) {
            entry.opened = true;
            // The checks run left to right, so the face is examined only after a successful open.
            // A zero units_per_EM is refused because load_unscaled divides by it.
            if (FT_New_Face(state.library, entry.file.c_str(), entry.index, &entry.face) != 0 ||
                !FT_IS_SCALABLE(entry.face) || entry.face->units_per_EM == 0) {
                if (entry.face) FT_Done_Face(entry.face);
                entry.face = nullptr;
            }
        }
        if (!entry.face) continue;
        glyph_index = FT_Get_Char_Index(entry.face, code);
        // Index 0 is the font's missing-glyph shape, so the search goes on to the next face rather
        // than drawing a box.
        if (glyph_index != 0) {
            if (which) *which = &entry;
            return entry.face;
        }
    }
    return nullptr;
}

// Loads the glyph in font units and gives the factor that makes one em 1.0.
bool load_unscaled(glyph_faces& faces, char32_t code, FT_Face& face, double& scale) {
    FT_UInt glyph_index = 0;
    face = face_for(*faces.state, code, glyph_index);
    if (!face) return false;
    // Unscaled loading needs no character size to be set. In a face with 2048 units per em, an
    // advance of 1024 units becomes 0.5 em.
    if (FT_Load_Glyph(face, glyph_index, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING))
        return false;
    scale = 1.0 / face->units_per_EM;
    return true;
}

glyph_metrics metrics_of(FT_Face face, double scale) {
    const FT_Glyph_Metrics& m = face->glyph->metrics;
    return {static_cast<float>(m.width * scale), static_cast<float>(m.height * scale),
            static_cast<float>(m.horiAdvance * scale)};
}

using point = std::array<double, 3>;

// Flattens the outline's curves into polylines, one per contour.
struct flattener {
    double scale = 1.0;
    double tolerance = 0.001;  // em; well under a pixel at any size text is drawn
    std::vector<std::vector<point>> contours;
    double last_x = 0.0, last_y = 0.0;  // font units

    void add(double x, double y) {
        // The exact position is kept even when the point is dropped as a repeat below, because the
        // next curve starts from it.
        last_x = x;
        last_y = y;
        point p{x * scale, y * scale, 0.0};
        if (contours.empty()) contours.emplace_back();
        auto& contour = contours.back();
        if (!contour.empty() && contour.back()[0] == p[0] && contour.back()[1] == p[1]) return;
        contour.push_back(p);
    }
    // The error of a flattened curve falls with the square of the step count, hence the root: a
    // deviation of 0.008 em at tolerance 0.001 gives sqrt(8) = 2.83, so 3 steps. The cap of 64
    // bounds the work for huge curves.
    static int steps_for(double deviation, double tolerance) {
        if (deviation <= tolerance) return 1;
        return std::clamp(static_cast<int>(std::ceil(std::sqrt(deviation / tolerance))), 1, 64);
    }
};

// The four callbacks below are called by FT_Outline_Decompose with the flattener as user data;
// returning 0 tells it to carry on.
int move_to(const FT_Vector* to, void* user) {
    auto& f = *static_cast<flattener*>(user);
    f.contours.emplace_back();
    f.add(to->x, to->y);
    return 0;
}

int line_to(const FT_Vector* to, void* user) {
    static_cast<flattener*>(user)->add(to->x, to->y);
    return 0;
}

int conic_to(const FT_Vector* control, const FT_Vector* to, void* user) {
    auto& f = *static_cast<flattener*>(user);
    const double x0 = f.last_x, y0 = f.last_y;
    const double x1 = control->x, y1 = control->y, x2 = to->x, y2 = to->y;
    // Chord error of a quadratic Bezier with n steps is at most |p0 - 2 p1 + p2| / (4 n^2).
    const double d = std::hypot(x0 - 2 * x1 + x2, y0 - 2 * y1 + y2) * f.scale / 4.0;
    // With 1000 units per em, a curve from (0,0) by (500,1000) to (1000,0) has a second difference
    // of 2000 units, so d is 0.5 em and n is 23.
    const int n = flattener::steps_for(d, f.tolerance);
    // Starts at 1 because the start point is already in the contour. At i = n, u is 0 and the end
    // point comes out exactly, which the closing-point test in flat_outline relies on.
    for (int i = 1; i <= n; ++i) {
        const double t = static_cast<double>(i) / n, u = 1.0 - t;
        f.add(u * u * x0 + 2 * u * t * x1 + t * t * x2, u * u * y0 + 2 * u * t * y1 + t * t * y2);
    }
    return 0;
}

int cubic_to(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    auto& f = *static_cast<flattener*>(user);
    const double x0 = f.last_x, y0 = f.last_y;
    const double x1 = c1->x, y1 = c1->y, x2 = c2->x, y2 = c2->y, x3 = to->x, y3 = to->y;
    // Chord error of a cubic Bezier with n steps is at most 0.75 max|second differences| / n^2.
    const double m = std::max(std::hypot(x0 - 2 * x1 + x2, y0 - 2 * y1 + y2),
                              std::hypot(x1 - 2 * x2 + x3, y1 - 2 * y2 + y3));
    const int n = flattener::steps_for(0.75 * m * f.scale, f.tolerance);
    for (int i = 1; i <= n; ++i) {
        const double t = static_cast<double>(i) / n, u = 1.0 - t;
        const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, e = t * t * t;
        f.add(a * x0 + b * x1 + c * x2 + e * x3, a * y0 + b * y1 + c * y2 + e * y3);
    }
    return 0;
}

// The tessellator's fans and strips, unrolled into separate triangles (x, y pairs).
struct triangle_collector {
    // Vertices made by the tessellator. A deque keeps their addresses fixed as it grows at the
    // end, and primitive holds pointers to them.
    std::deque<point> extra;
    std::vector<const double*> primitive;
    GLenum type = GL_TRIANGLES;
    std::vector<float>* out = nullptr;
    bool failed = false;

    void put(const double* p) {
        out->push_back(static_cast<float>(p[0]));
        out->push_back(static_cast<float>(p[1]));
    }
    void flush() {
        const std::size_t n = primitive.size();
        if (type == GL_TRIANGLES) {
            // Incomplete triples at the end are ignored here, as are primitives too short to form
            // a triangle in the other cases.
            for (std::size_t i = 0; i + 2 < n; i += 3)
                for (std::size_t k = 0; k < 3; ++k) put(primitive[i + k]);
        } else if (type == GL_TRIANGLE_FAN) {
            // Five fan vertices give (0,1,2), (0,2,3) and (0,3,4).
            for (std::size_t i = 1; i + 1 < n; ++i) {
                put(primitive[0]);
                put(primitive[i]);
                put(primitive[i + 1]);
            }
        } else if (type == GL_TRIANGLE_STRIP) {
            for (std::size_t i = 0; i + 2 < n; ++i) {
                // Every second strip triangle runs the other way round, so its first two vertices
                // are swapped to keep one winding: vertices 0 to 3 give (0,1,2) and (2,1,3).
                const bool odd = i % 2 == 1;
                put(primitive[odd ? i + 1 : i]);
                put(primitive[odd ? i : i + 1]);
                put(primitive[i + 2]);
            }
        }
        primitive.clear();
    }
};

void GLAPIENTRY collect_begin(GLenum type, void* user) {
    static_cast<triangle_collector*>(user)->type = type;
}
void GLAPIENTRY collect_vertex(void* data, void* user) {
    static_cast<triangle_collector*>(user)->primitive.push_back(static_cast<const double*>(data));
}
void GLAPIENTRY collect_end(void* user) {
    static_cast<triangle_collector*>(user)->flush();
}
// Called where contours cross or points merge. GLU keeps the returned pointer and passes it back
// to collect_vertex later; the blend weights are ignored because a vertex carries only its
// position.
void GLAPIENTRY collect_combine(GLdouble coords[3], void* [4], GLfloat[4], void** out, void* user) {
    auto& t = *static_cast<triangle_collector*>(user);
    t.extra.push_back({coords[0], coords[1], coords[2]});
    *out = t.extra.back().data();
}
void GLAPIENTRY collect_error(GLenum, void* user) {
    static_cast<triangle_collector*>(user)->failed = true;
}

// Appends to triangles without clearing it, and on failure may leave part of the result there. The
// contours must not be changed during the call, since GLU holds pointers to their points.
bool tessellate_into(std::vector<std::vector<point>>& contours, std::vector<float>& triangles) {
    GLUtesselator* tess = gluNewTess();
    if (!tess) return false;
    triangle_collector t;
    t.out = &triangles;
    // The nonzero rule keeps overlapping strokes filled, while a hole drawn in the opposite
    // direction stays open.
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    // All points lie in the z = 0 plane, so giving the normal saves GLU from deriving it and fixes
    // the orientation of the output.
    gluTessNormal(tess, 0.0, 0.0, 1.0);
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(collect_begin));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(collect_vertex));
    gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<_GLUfuncptr>(collect_end));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(collect_combine));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<_GLUfuncptr>(collect_error));
    gluTessBeginPolygon(tess, &t);
    for (auto& contour : contours) {
        gluTessBeginContour(tess);
        // The first pointer supplies the coordinates, the second is what collect_vertex receives;
        // here both are the same point.
        for (auto& p : contour) gluTessVertex(tess, p.data(), p.data());
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
    return !t.failed;
}

}  // namespace

glyph_faces::glyph_faces(const std::string& face_name, glyph_script script)
    : state(std::make_unique<glyph_faces_state>()) {
    // No font is looked up yet; that waits for the first character, so errors show up there and
    // not in construction.
    state->face_name = face_name;
    state->script = script;
}

glyph_faces::~glyph_faces() = default;

bool glyph_outline_metrics(glyph_faces& faces, char32_t code, glyph_metrics& out) {
    FT_Face face = nullptr;
    double scale = 1.0;
    if (!load_unscaled(faces, code, face, scale)) return false;
    out = metrics_of(face, scale);
    return true;
}

std::string glyph_face_family(glyph_faces& faces, char32_t code) {
    FT_UInt glyph_index = 0;
    const face_entry* entry = nullptr;
    if (!face_for(*faces.state, code, glyph_index, &entry)) return {};
    // This is the family name that was asked for when the entry was added, not necessarily the
    // spelling in the font.
    return entry->family;
}

namespace {

// The glyph's outline as closed polylines in em units.
bool flat_outline(glyph_faces& faces, char32_t code, glyph_metrics& metrics,
                  std::vector<std::vector<point>>& contours) {
    FT_Face face = nullptr;
    double scale = 1.0;
    if (!load_unscaled(faces, code, face, scale)) return false;
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
    metrics = metrics_of(face, scale);

    flattener f;
    f.scale = scale;
    FT_Outline_Funcs funcs{};
    funcs.move_to = move_to;
    funcs.line_to = line_to;
    funcs.conic_to = conic_to;
    funcs.cubic_to = cubic_to;
    if (FT_Outline_Decompose(&face->glyph->outline, &funcs, &f) != 0) return false;
    // GL_LINE_LOOP, GLU contours and the modulo in build_glyph_mesh each close the loop
    // themselves, so a repeated first point would add a zero-length edge.
    for (auto& contour : f.contours)  // the closing point repeats the first
        if (contour.size() > 1 && contour.front()[0] == contour.back()[0] &&
            contour.front()[1] == contour.back()[1])
            contour.pop_back();
    // A single point draws nothing. A blank glyph such as a space ends with no contours and still
    // succeeds, so its advance remains usable.
    std::erase_if(f.contours, [](const auto& c) { return c.size() < 2; });
    contours = std::move(f.contours);
    return true;
}

}  // namespace

bool build_glyph_mesh(glyph_faces& faces, char32_t code, bool polygons, glyph_mesh& out) {
    glyph_metrics metrics;
    std::vector<std::vector<point>> contours;
    if (!flat_outline(faces, code, metrics, contours)) return false;
    // Reset only after the outline has loaded, so a character found in no face leaves out as it
    // was.
    out = {};
    if (polygons) return contours.empty() || tessellate_into(contours, out.triangles);
    for (const auto& contour : contours)
        for (std::size_t i = 0; i < contour.size(); ++i) {
            const point& a = contour[i];
            // The modulo joins the last point to the first. A contour of 4 points gives 4 separate
            // segments, or 16 floats.
            const point& b = contour[(i + 1) % contour.size()];
            for (const point* p : {&a, &b}) {
                out.lines.push_back(static_cast<float>((*p)[0]));
                out.lines.push_back(static_cast<float>((*p)[1]));
            }
        }
    return true;
}

bool render_glyph_coverage(glyph_faces& faces, char32_t code, int pixels_per_em, int padding,
                           glyph_coverage& out) {
    FT_Face face = nullptr;
    double scale = 1.0;
    if (pixels_per_em <= 0 || padding < 0) return false;
    if (!load_unscaled(faces, code, face, scale)) return false;
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
    out = {};
    out.pixels_per_em = static_cast<float>(pixels_per_em);
    out.padding = padding;
    FT_Outline& outline = face->glyph->outline;
    // A glyph without points succeeds with pixels_per_em and padding set, but nothing is
    // rasterised.
    if (outline.n_points == 0) return true;
    // Font units to 26.6 pixels.
    const double k = pixels_per_em * 64.0 * scale;
    // FT_Matrix takes 16.16 fixed point. At 48 pixels per em and 1000 units per em, k is 3.072 and
    // the matrix entry 201327, so 700 units become about 2150, or 33.6 pixels.
    const FT_Matrix m{static_cast<FT_Fixed>(std::lround(k * 65536.0)), 0, 0,
                      static_cast<FT_Fixed>(std::lround(k * 65536.0))};
    // This changes the outline in the face's glyph slot itself; the next load replaces it.
    FT_Outline_Transform(&outline, &m);
    FT_BBox box;
    FT_Outline_Get_CBox(&outline, &box);
    // The shift rounds down, for negatives too, and adding 63 first rounds up, so partly covered
    // pixels stay inside. With padding 4, an xMin of -70 gives -2 - 4 = -6 and an xMax of 2150
    // gives 34 + 4 = 38, a width of 44.
    const long x0 = (box.xMin >> 6) - padding, y0 = (box.yMin >> 6) - padding;
    const long x1 = ((box.xMax + 63) >> 6) + padding, y1 = ((box.yMax + 63) >> 6) + padding;
    // Checked before the buffer is allocated, which keeps a huge size or a broken outline from
    // claiming excessive memory.
    if (x1 - x0 > 4096 || y1 - y0 > 4096) return false;
    // Moves the box corner to the bitmap's origin by whole pixels, so the antialiasing is
    // unaffected.
    FT_Outline_Translate(&outline, -x0 * 64, -y0 * 64);
    const int w = static_cast<int>(x1 - x0), h = static_cast<int>(y1 - y0);
    std::vector<unsigned char> top_down(static_cast<std::size_t>(w) * h, 0);
    FT_Bitmap bitmap;
    FT_Bitmap_Init(&bitmap);
    bitmap.rows = static_cast<unsigned>(h);
    bitmap.width = static_cast<unsigned>(w);
    // A positive pitch means that the first row in memory is the top one.
    bitmap.pitch = w;
    bitmap.buffer = top_down.data();
    bitmap.num_grays = 256;
    bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    if (FT_Outline_Get_Bitmap(faces.state->library, &outline, &bitmap) != 0) return false;
    out.width = w;
    out.height = h;
    out.pixels.resize(top_down.size());
    // Flips the rows so that the bottom one comes first, matching the upward y axis of left and
    // bottom: with h = 10, row 0 goes to row 9.
    for (int row = 0; row < h; ++row)
        std::copy_n(top_down.begin() + static_cast<long>(row) * w, w,
                    out.pixels.begin() + static_cast<long>(h - 1 - row) * w);
    // The bitmap's lower left corner relative to the glyph origin, in em and with the padding
    // included: -6 pixels at 48 per em is -0.125.
    out.left = static_cast<float>(x0) / pixels_per_em;
    out.bottom = static_cast<float>(y0) / pixels_per_em;
    return true;
}

// Needs a current GL context and a list name from the caller. If the outline cannot be loaded, the
// list is not touched; a later failure still closes the list before returning false.
bool build_glyph_display_list(glyph_faces& faces, char32_t code, bool polygons, unsigned list) {
    glyph_metrics metrics;
    std::vector<std::vector<point>> contours;
    if (!flat_outline(faces, code, metrics, contours)) return false;

    // An error left by earlier drawing would otherwise be blamed on this glyph for good.
    clear_gl_errors();
    bool ok = true;
    glNewList(list, GL_COMPILE);
    if (polygons) {
        glNormal3f(0.0f, 0.0f, 1.0f);
        std::vector<float> triangles;
        if (!contours.empty()) ok = tessellate_into(contours, triangles);
        glBegin(GL_TRIANGLES);
        for (std::size_t i = 0; i + 1 < triangles.size(); i += 2)
            glVertex2f(triangles[i], triangles[i + 1]);
        glEnd();
    } else {
        for (const auto& contour : contours) {
            glBegin(GL_LINE_LOOP);
            for (const auto& p : contour) glVertex3dv(p.data());
            glEnd();
        }
    }
    // Recorded in the list, so calling the lists of a text one after another places each glyph
    // behind the previous one. A space draws nothing but still moves on.
    glTranslatef(metrics.advance, 0.0f, 0.0f);
    glEndList();
    return ok && glGetError() == GL_NO_ERROR;
}

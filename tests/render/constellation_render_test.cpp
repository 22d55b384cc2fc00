// Orion's constellation layers and the NGC objects on the sky sphere, drawn as the
// celestial-sphere pass draws them: the pass's modelview (the view's rotation scaled by the
// sphere's radius) and the far frustum.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/configuration.h"
#include "core/view_camera.h"
#include "deep_sky/constellation_view.h"
#include "deep_sky/constellations.h"
#include "deep_sky/ngc_catalogue.h"
#include "deep_sky/star_catalogue.h"
#include "deep_sky/star_catalogue_format.h"
#include "foundation/celestial_frames.h"
#include "foundation/math3d.h"
#include "foundation/outline_font.h"
#include "render_harness.h"
#include "star_render_support.h"

namespace {

// Draws chosen sky layers into the harness's framebuffer and checks pixels at places computed from
// the same view. The fixture swaps a small Orion catalogue, one constellation record and one ring
// figure into the program's global tables, then puts the saved tables back. A test calls look_at
// to set the rotation, and draw loads it with the frustum and the sphere radius before running the
// layers. pixel_of projects through the same values, so rotation and radius must not change
// between a drawing and the pixels looked up in it.
constexpr double degree = 3.14159265358979323846 / 180.0;

// Takes degrees and builds a unit vector in equatorial axes, then turns it into the scene's
// ecliptic axes. Before the turn, RA 0 Dec 0 gives (1, 0, 0), RA 90 Dec 0 gives (0, 1, 0) and Dec
// 90 gives (0, 0, 1).
vec3d scene_direction(double ra_deg, double dec_deg) {
    const double a = ra_deg * degree, d = dec_deg * degree;
    return mat3d_mul_vec3d(celestial_frames().eq_to_ecl,
                           {std::cos(d) * std::cos(a), std::cos(d) * std::sin(a), std::sin(d)});
}

// World-to-eye rotation looking along `forward`, celestial north up.
mat3d looking_along(const vec3d& forward) {
    const vec3d up = mat3d_mul_vec3d(celestial_frames().eq_to_ecl, {0, 0, 1});
    // The eye looks down its own negative z axis, so z is the reverse of `forward`.
    const vec3d z = normalize_vec3d(scale_vec3d(forward, -1));
    // `forward` must not point at a celestial pole: up and z are then parallel, their cross
    // product is zero and x has no direction.
    const vec3d x = normalize_vec3d(cross_vec3d(up, z));
    const vec3d y = cross_vec3d(z, x);
    // The rows are the eye's axes in scene coordinates, so multiplying by a vector takes its dot
    // product with each; `forward` itself comes out as (0, 0, -1).
    return {{{x.x, x.y, x.z}, {y.x, y.y, y.z}, {z.x, z.y, z.z}}};
}

// One row of the made-up catalogue: right ascension and declination in degrees, parallax in
// milliarcseconds, the units of the record it is copied into.
struct orion_star {
    std::int32_t hip;
    float ra, dec, parallax;
};
// Hipparcos places of Orion's figure stars.
const orion_star orion_stars[] = {
    {27989, 88.793f, 7.407f, 6.55f},  {25336, 81.283f, 6.350f, 13.42f},
    {26727, 85.190f, -1.943f, 3.99f}, {26311, 84.053f, -1.202f, 1.65f},
    {25930, 83.002f, -0.299f, 3.56f}, {24436, 78.634f, -8.202f, 3.78f},
    {27366, 86.939f, -9.670f, 5.04f},
};

// Fills the star table through the program's own reader, by way of a temporary file that
// disappears when closed. Returns false when that file cannot be made or the reader refuses it.
bool load_orion_stars() {
    std::FILE* file = std::tmpfile();
    if (!file) return false;
    for (const orion_star& s : orion_stars) {
        hip_file_record r;
        r.hip = s.hip;
        r.ra_deg = s.ra;
        r.dec_deg = s.dec;
        r.parallax_mas = s.parallax;
        r.parallax_error_mas = 0.1f * s.parallax;
        // The tests draw no stars, only figures and labels placed by them, so one magnitude serves
        // for the whole table.
        r.v_magnitude = 1;
        write_hip_record(file, r);
    }
    // The stream stands at its end after the writing, and C requires a repositioning call between
    // writing to a stream and reading from it.
    std::rewind(file);
    const bool ok = read_star_catalogue(file);
    std::fclose(file);
    return ok;
}

// Orion with its stick figure, a boundary box around it, its name at the belt and an
// illustration: a ring of 6 degrees around the belt.
constellation_record orion_record() {
    constellation_record r;
    r.abbreviation = "Ori";
    r.name_en = "Orion";
    r.name_ja = "オリオン";
    r.name_ja_label = r.name_ja + "{座|ざ}";
    // The label's direction stays in equatorial axes, without the turn scene_direction makes. The
    // tests therefore expect the name at scene_direction(84, 12).
    const double a = 84.0 * degree, d = 12.0 * degree;
    r.label_direction = {static_cast<float>(std::cos(d) * std::cos(a)),
                         static_cast<float>(std::cos(d) * std::sin(a)),
                         static_cast<float>(std::sin(d))};
    // Each inner list is one strip through Hipparcos numbers, so the first gives four segments
    // from five stars. The other two start again at stars of the first and branch off.
    r.stick_lines = {{27989, 26727, 26311, 25930, 25336}, {26727, 27366}, {25930, 24436}};
    // Corners as RA, Dec in degrees, in order round the box; the first is not repeated at the end.
    r.boundary = {{72, -14}, {96, -14}, {96, 18}, {72, 18}};
    return r;
}

constellation_figure ring_figure(double ra, double dec, double radius_deg) {
    constellation_figure f;
    std::vector<vec3f> line;
    // Steps of 10 degrees from 0 to 360 inclusive give 37 points, the last on the first, so the
    // line closes.
    for (int k = 0; k <= 36; ++k) {
        const double t = k * 10 * degree;
        // Circles of declination shrink toward the poles, so the RA offset is divided by cos(dec)
        // to keep the ring round on the sky. At Dec 60 a 6-degree radius needs 12 degrees of RA; a
        // centre at a pole would divide by zero.
        const vec3d p = scene_direction(ra + radius_deg * std::cos(t) / std::cos(dec * degree),
                                        dec + radius_deg * std::sin(t));
        line.push_back({static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
    }
    f.polylines.push_back(line);
    return f;
}

class constellation_render : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!harness.open()) GTEST_SKIP() << harness.error;
        harness.prepare();
        saved_stars = star_table;
        saved_index = hip_index;
        saved_list = constellation_list;
        saved_figures = constellation_figure_list;
        saved_ngc = ngc_map;
        saved_mode = view_mode;
        // The tests start from the default configuration, so the colours and far_z they compute
        // with do not depend on what ran before.
        config = configuration();
        view_mode = surface_view;
        ASSERT_TRUE(load_orion_stars());
        constellation_list = {orion_record()};
        constellation_figure_list = {ring_figure(84.0, -1.2, 6.0)};
        // Half of far_z keeps the scaled unit sphere in front of the far plane. This is the
        // surface-view value; the batching test sets another for space.
        radius = config.far_z * 0.5;
        view = english_sky_view(harness.width, harness.height);
        gl_drawer = gl_text_drawer();
        saved_drawer = text_font.drawer;
        text_font.drawer = gl_drawer;
    }
    void TearDown() override {
        star_table = saved_stars;
        hip_index = saved_index;
        constellation_list = saved_list;
        constellation_figure_list = saved_figures;
        ngc_map = saved_ngc;
        // Has to follow a replacement of ngc_map, here as in the test that fills the map itself.
        ngc_catalogue_changed();
        view_mode = saved_mode;
        // The glyph lists made during the test are dropped while the GL drawer is still in place,
        // before the earlier drawer returns.
        forget_glyph_lists(text_font);
        text_font.drawer = saved_drawer;
        config = configuration();
    }

    void look_at(double ra, double dec) { rotation = looking_along(scene_direction(ra, dec)); }

    // Clears colour and depth first, so each picture holds only the layers of its own call. The
    // matrices are loaded anew each time, so a look_at, or a change of radius, takes effect at the
    // next draw. `layers` runs before the return, so lambdas may capture locals by reference.
    template <class Draw>
    image_buffer draw(Draw&& layers) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        load_sky_view(view.frustum, rotation, radius);
        layers();
        glFinish();
        return read_framebuffer(harness.width, harness.height);
    }

    // The window pixel of a point of the unit sphere's frame; false when off screen.
    bool pixel_of(const vec3d& p, int& x, int& y) const {
        // The length of p counts: callers scale a direction to the sphere its layer is drawn on,
        // and `radius` then brings it to eye units.
        const vec3d e = scale_vec3d(mat3d_mul_vec3d(rotation, p), radius);
        return window_point(view.frustum, e, harness.width, harness.height, x, y);
    }
    // The chord between two sky points on a sphere of radius r, at its middle.
    static vec3d chord_middle(const vec3d& a, const vec3d& b, double r) {
        // A line drawn between two points of a sphere cuts inside it. The mean of the two unit
        // vectors has length cos of half their separation: 90 degrees apart, the middle lies at
        // 0.707 r.
        return scale_vec3d(add_vec3d(normalize_vec3d(a), normalize_vec3d(b)), 0.5 * r);
    }
    // Drops the star's distance and keeps its direction, since the figures are laid on a sphere
    // round the viewer.
    vec3d star(std::int32_t hip) const { return normalize_vec3d(star_position_by_hip(hip)); }

    render_harness harness;
    view_state view;
    mat3d rotation;
    double radius = 1;
    text_drawer gl_drawer, saved_drawer;
    std::vector<star_record> saved_stars;
    std::map<std::int32_t, std::size_t> saved_index;
    std::vector<constellation_record> saved_list;
    std::vector<constellation_figure> saved_figures;
    std::map<std::int16_t, ngc_object> saved_ngc;
    int saved_mode = 0;
};

// Searches a square of 2r + 1 pixels a side, 9 pixels for r = 1, so a thin line that misses the
// computed pixel by one is still found. Brightness is the largest channel, and the first of equals
// wins. Pixels outside the image are skipped; a square wholly outside gives a default pixel.
rgb_pixel brightest_near(const image_buffer& image, int x, int y, int r) {
    rgb_pixel best;
    for (int j = y - r; j <= y + r; ++j)
        for (int i = x - r; i <= x + r; ++i) {
            if (i < 0 || j < 0 || i >= image.width || j >= image.height) continue;
            const rgb_pixel p = pixel_at(image, i, j);
            if (std::max({p.r, p.g, p.b}) > std::max({best.r, best.g, best.b})) best = p;
        }
    return best;
}

}  // namespace

TEST_F(constellation_render, orions_lines_boundary_name_and_illustration_on_the_sky) {
    look_at(84.0, 1.0);
    // Each layer gets a picture of its own, so the checks below can tell which one lit a pixel;
    // `all` serves only for the reference comparison.
    const image_buffer lines = draw([&] { draw_constellation_lines(view); });
    const image_buffer boundary = draw([&] { draw_constellation_boundaries(view); });
    const image_buffer figure = draw([&] { draw_constellation_figures(view); });
    const image_buffer name = draw([&] { draw_constellation_names(view); });
    const image_buffer all = draw([&] {
        draw_constellation_boundaries(view);
        draw_constellation_figures(view);
        draw_constellation_lines(view);
        draw_constellation_names(view);
    });

    // A stick line's middle (Betelgeuse to Alnitak), a boundary edge's middle, a point of the
    // illustration's ring: each lit in its own layer's colour and in no other layer.
    int lx = 0, ly = 0, bx = 0, by = 0, fx = 0, fy = 0, nx = 0, ny = 0;
    ASSERT_TRUE(pixel_of(chord_middle(star(27989), star(26727), stick_figure_sphere), lx, ly));
    ASSERT_TRUE(pixel_of(
        chord_middle(scene_direction(72, -14), scene_direction(96, -14), boundary_sphere), bx, by));
    // Point 9 of the ring is at 9 x 10 = 90 degrees, its top: RA 84, Dec -1.2 + 6 = 4.8.
    const vec3f& ring = constellation_figure_list[0].polylines[0][9];
    ASSERT_TRUE(pixel_of(scale_vec3d({ring.x, ring.y, ring.z}, illustration_sphere), fx, fy));
    ASSERT_TRUE(pixel_of(scale_vec3d(scene_direction(84.0, 12.0), name_sphere), nx, ny));
    const rgb_color line_colour = config.colors[color_constellation_line];
    const rgb_color boundary_colour = config.colors[color_constellation_boundary];
    struct {
        const char* what;
        const image_buffer& picture;
        int x, y;
        int r, g, b;
    } rows[] = {
        {"stick line", lines, lx, ly, int(line_colour.red * 255), int(line_colour.green * 255),
         int(line_colour.blue * 255)},
        {"boundary", boundary, bx, by, int(boundary_colour.red * 255),
         int(boundary_colour.green * 255), int(boundary_colour.blue * 255)},
        {"illustration", figure, fx, fy, 25, 102, 153},
    };
    const image_buffer* pictures[] = {&lines, &boundary, &figure};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const rgb_pixel p = brightest_near(row.picture, row.x, row.y, 1);
        EXPECT_NEAR(p.r, row.r, 6);
        EXPECT_NEAR(p.g, row.g, 6);
        EXPECT_NEAR(p.b, row.b, 6);
        for (const image_buffer* other : pictures)
            if (other != &row.picture) {
                const rgb_pixel q = brightest_near(*other, row.x, row.y, 1);
                EXPECT_LT(std::max({q.r, q.g, q.b}), 20) << "another layer lights it";
            }
    }
    // The name is centred on its label position, in the name colour.
    const int around = lit_pixels(name, nx - 30, ny - 8, nx + 30, ny + 8, 60);
    EXPECT_GT(around, 40);
    // The centre column belongs to neither half, and each half must hold more than a quarter of
    // the lit pixels: with 100 lit, at least 26. This allows for letters of unequal weight but not
    // for a name starting or ending at the label position.
    EXPECT_GT(lit_pixels(name, nx - 30, ny - 8, nx - 1, ny + 8, 60), around / 4) << "not centred";
    EXPECT_GT(lit_pixels(name, nx + 1, ny - 8, nx + 30, ny + 8, 60), around / 4) << "not centred";
    EXPECT_EQ(lit_pixels(name, 0, 0, harness.width - 1, ny - 20, 60), 0);
    EXPECT_EQ(compare_with_reference("constellation_orion", all, 2), "");
}

// The columns of lit pixels in a band of rows: first and last.
std::pair<int, int> lit_columns(const image_buffer& image, int y0, int y1) {
    // Stays at -1, -1 when no column is lit. Otherwise `first` is set once and `last` moves on, so
    // gaps between letters do not end the span.
    int first = -1, last = -1;
    for (int x = 0; x < image.width; ++x)
        if (lit_pixels(image, x, y0, x, y1, 60) > 0) {
            if (first < 0) first = x;
            last = x;
        }
    return {first, last};
}

TEST_F(constellation_render, japanese_names_add_za_but_are_centred_on_the_bare_name) {
    // The view is aimed at the label's own direction, so a centred name falls in the middle of the
    // picture.
    look_at(84.0, 12.0);
    view.language = 1;    // Japanese without readings
    view.text_size *= 3;  // kanji need more pixels than Latin letters
    constellation_record& orion = constellation_list[0];
    const std::string label = orion.name_ja_label;
    // The suffix is taken off for one picture and put back for the next, so the two differ in
    // nothing but the 座.
    orion.name_ja_label = orion.name_ja;
    const image_buffer bare = draw([&] { draw_constellation_names(view); });
    orion.name_ja_label = label;
    const image_buffer named = draw([&] { draw_constellation_names(view); });
    const int cy = harness.height / 2;
    const auto [bare_left, bare_right] = lit_columns(bare, cy - 12, cy + 12);
    const auto [left, right] = lit_columns(named, cy - 12, cy + 12);
    ASSERT_GE(bare_left, 0) << "no name drawn";
    // The bare name sits centred; 座 follows it without moving it.
    EXPECT_NEAR((bare_left + bare_right) / 2.0, harness.width / 2.0, 3.0);
    // Exact equality: centring on the whole label instead of the bare name would move the left
    // edge outward.
    EXPECT_EQ(left, bare_left);
    EXPECT_GT(right, bare_right + 4);
}

TEST_F(constellation_render, a_missing_star_joins_its_neighbours_and_no_figures_draw_nothing) {
    look_at(84.0, 1.0);
    constellation_list[0].stick_lines = {{27989, 424242, 27366}};  // no star 424242
    constellation_figure_list.clear();
    const image_buffer lines = draw([&] {
        draw_constellation_lines(view);
        draw_constellation_figures(view);
    });
    int x = 0, y = 0;
    // The unknown number lies between two known stars, so the strip must shrink to one segment
    // from 27989 to 27366; its middle is lit only if the gap is bridged.
    ASSERT_TRUE(pixel_of(chord_middle(star(27989), star(27366), stick_figure_sphere), x, y));
    EXPECT_GT(std::max({brightest_near(lines, x, y, 1).r, brightest_near(lines, x, y, 1).b}), 100);
    // Only the one line: nothing where the ring was.
    EXPECT_LT(lit_pixels(lines, 0, 0, harness.width - 1, harness.height - 1, 60), 400);
}

TEST_F(constellation_render, m31_m42_and_m45_are_marked_and_named) {
    ngc_map.clear();
    const struct {
        std::int16_t number;
        float ra, dec;
        const char* name;
    } objects[] = {
        {224, 10.685f, 41.269f, "Andromeda Galaxy"},     // M31
        {1976, 83.822f, -5.391f, "Great Orion Nebula"},  // M42
        {1435, 56.54f, 23.78f, "Merope Nebula"},         // in M45, the Pleiades
        {1981, 300.0f, 0.0f, ""},                        // no name: not drawn
    };
    for (const auto& o : objects) {
        ngc_object n;
        n.number = o.number;
        n.ra = o.ra;
        n.dec = o.dec;
        n.name = o.name;
        if (!n.name.empty()) n.label = ngc_label_text(o.number, n.name);
        ngc_map[o.number] = n;
    }
    // Called once the map is filled and before the first drawing, so the labels are drawn from the
    // new entries.
    ngc_catalogue_changed();
    for (const auto& o : objects) {
        SCOPED_TRACE(o.number);
        // Aiming at the object puts its mark at the middle of the picture, where the checks look
        // for it.
        look_at(o.ra, o.dec);
        const image_buffer sky = draw([&] { draw_ngc_labels(view); });
        const rgb_pixel centre = brightest_near(sky, harness.width / 2, harness.height / 2, 2);
        // The box starts 3 pixels right of the centre, just outside the 2-pixel search for the
        // mark, and reaches to where the text should run.
        const int label = lit_pixels(sky, harness.width / 2 + 3, harness.height / 2 - 2,
                                     harness.width / 2 + 150, harness.height / 2 + 14, 60);
        if (*o.name == 0) {
            EXPECT_LT(centre.g, 20);
            EXPECT_EQ(label, 0);
            continue;
        }
        // (0.2, 0.9, 0.5) at alpha 0.8 over the black sky.
        EXPECT_NEAR(centre.r, 41, 6);
        EXPECT_NEAR(centre.g, 184, 6);
        EXPECT_NEAR(centre.b, 102, 6);
        EXPECT_GT(label, 60) << "no label beside the object";
        if (o.number == 224) {
            EXPECT_EQ(compare_with_reference("ngc_m31", sky, 2), "");
        }
    }
}

// The lines as they were drawn before they were batched: each constellation's strips one by
// one in immediate mode, in its own alpha.
void draw_lines_one_by_one(const view_state& v, double radius, double b) {
    // The saved groups cover the enables, the current colour, the line width and the blend
    // function, all changed below, so this drawing leaves the next one's state alone.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT | GL_COLOR_BUFFER_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glLineWidth(constellation_line_width(v.pixel_angle));
    const rgb_color& c = config.colors[color_constellation_line];
    for (const constellation_record& r : constellation_list) {
        // Alpha depends on the constellation as well as on the fade b, so it is worked out per
        // record; one that comes to zero is skipped altogether.
        const float alpha = stick_figure_alpha(r.abbreviation, b);
        if (!(alpha > 0)) continue;
        glColor4f(c.red, c.green, c.blue, alpha);
        for (const std::vector<vec3d>& strip : stick_figure_strips(
                 r.stick_lines, v.effective_camera.position, radius, view_mode == space_view)) {
            glBegin(GL_LINE_STRIP);
            for (const vec3d& p : strip) glVertex3d(p.x, p.y, p.z);
            glEnd();
        }
    }
    glPopAttrib();
    glLineWidth(1);
}

TEST_F(constellation_render, batched_lines_draw_the_same_pixels_as_one_by_one) {
    look_at(84.0, 1.0);
    // Overlapping figures in several alphas: Orion is kept at any distance, the others fade.
    constellation_record faded = orion_record(), kept = orion_record(), empty = orion_record();
    faded.abbreviation = "Lep";
    // The second strip has a single star and so no segment; the batch must not join it to the
    // strip before or after it.
    faded.stick_lines = {{26727, 27366, 24436}, {27989}};
    kept.abbreviation = "UMa";
    kept.stick_lines = {{25336, 27366}};
    empty.abbreviation = "Col";
    empty.stick_lines = {};
    // Blending makes overlapping lines depend on their order, so the batch must keep the list's
    // order across changes of alpha. The record without lines stands in the middle, and `faded`
    // comes twice to overlap itself.
    constellation_list = {orion_record(), faded, empty, kept, faded};
    // A thousandth of the distance at which the fade ends, so the rows' 700 lies at seven tenths
    // of it and 1200 beyond it.
    const double au = constellation_fade_end() / 1000.0;
    const struct {
        const char* what;
        int mode;
        double distance_au;
    } rows[] = {
        {"on the surface", surface_view, 1},
        {"in space, half faded", space_view, 700},
        {"in space, past the fade", space_view, 1200},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        view_mode = row.mode;
        view.view_distance = row.distance_au * au;
        const bool in_space = row.mode == space_view;
        // In space the lines lie on the sky sphere of sky_sphere_radius() parsecs.
        radius = in_space ? view_scale() : config.far_z * 0.5;
        const double sphere = in_space ? sky_sphere_radius() : stick_figure_sphere;
        // The fade applies only in space; on the surface the factor is 1 whatever the view
        // distance.
        const double b = in_space ? constellation_fade(view.view_distance) : 1.0;
        const image_buffer batched = draw([&] { draw_constellation_lines(view); });
        const image_buffer one_by_one = draw([&] { draw_lines_one_by_one(view, sphere, b); });
        // Two empty pictures would also be equal, so the batch must first be shown to have drawn
        // something, even past the fade.
        EXPECT_GT(lit_pixels(batched, 0, 0, harness.width - 1, harness.height - 1, 20), 200);
        // No tolerance: both pictures come from the same rotation, radius and frustum, so one
        // differing pixel is a failure.
        EXPECT_TRUE(batched.pixels == one_by_one.pixels) << "the pictures differ";
    }
}

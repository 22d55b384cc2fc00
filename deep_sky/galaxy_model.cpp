/*
 * Draws our galaxy for one depth layer as a single point, or as a shaded mesh with model stars on
 * top, and draws its label. draw_our_galaxy makes the ray buffers when there are none, asks
 * plan_galaxy_layer what to show, and hands the plan to the drawing functions. For the glow,
 * sample points are projected to the screen plane, triangulated, shaded by worker threads and
 * blended in two passes. The buffers are shared by the drawing and freeing functions without a
 * lock, so these belong on one thread.
 */
#include "deep_sky/galaxy_model.h"

#include <GL/gl.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>

#include "core/configuration.h"
#include "core/view_aids.h"
#include "core/view_camera.h"
#include "core/view_targets.h"
#include "deep_sky/celestial_grids.h"
#include "deep_sky/galaxy_dust.h"
#include "deep_sky/galaxy_rays.h"
#include "deep_sky/galaxy_structure.h"
#include "foundation/astro.h"
#include "foundation/celestial_frames.h"
#include "foundation/colour.h"
#include "foundation/math3d.h"
#include "foundation/outline_font.h"
#include "foundation/units.h"
#include "platform/system_info.h"

namespace {

constexpr int min_ray_num = 500, max_ray_num = 100000;

// The five ray buffers, made at the first draw for the GalaxyRayNum of that moment.
struct galaxy_buffers {
    // 0 means the buffers are not made; draw_our_galaxy tests this to decide whether to set them
    // up.
    int ray_num = 0;
    std::vector<vec3f> sample_points;
    std::vector<delaunay_point> projected_points;
    std::vector<delaunay_triple> triangles;
    std::vector<vec3f> emission_colours;
    std::vector<vec3f> transmission_colours;
};
galaxy_buffers buffers;

struct point_list_style {
    float colour_index;
    float weight;
};
constexpr point_list_style point_list_styles[galaxy_point_list_count] = {
    {0.3f, 0.4f}, {-0.5f, 0.4f}, {0.7f, 0.3f}, {1.7f, 0.3f}};
vec3f point_list_colours[galaxy_point_list_count];

// Atomic, so the setting may be stored while a draw reads it. 0 leaves the choice to the processor
// count.
std::atomic<int> thread_count_setting{0};

// The processor count is asked for once and kept. The upper limit on threads is applied later, in
// run_galaxy_workers.
int galaxy_threads() {
    const int chosen = thread_count_setting.load();
    if (chosen > 0) return chosen;
    static const int processors = online_processor_count();
    return processors;
}

// Sizes everything for one clamped ray count, so a changed GalaxyRayNum takes effect after
// free_galaxy_buffers and the next draw. The two colour arrays get their full size here because
// the workers write into them by index; a mesh with more than ray_num vertices would run past
// their end.
void set_up_galaxy() {
    free_galaxy_buffers();
    const int n = std::clamp(config.galaxy_ray_num, min_ray_num, max_ray_num);
    buffers.ray_num = n;
    buffers.projected_points.reserve(static_cast<std::size_t>(n));
    buffers.triangles.reserve(3 * static_cast<std::size_t>(n));
    buffers.emission_colours.resize(static_cast<std::size_t>(n));
    buffers.transmission_colours.resize(static_cast<std::size_t>(n));
    shared_galaxy_tables();
    buffers.sample_points = scatter_galaxy_points(n, 14, 1, 1);
    for (int k = 0; k < galaxy_point_list_count; ++k) {
        const vec3f c = blackbody_colour(colour_index_temperature(point_list_styles[k].colour_index));
        // Converted once here, so that the star loop has just the weight and the dust factors to
        // multiply in.
        point_list_colours[k] = {linear_to_srgb(c.x), linear_to_srgb(c.y), linear_to_srgb(c.z)};
    }
}

vec3f to_vec3f(const vec3d& v) {
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

// The vertex is given relative to the camera, like the other positions under this modelview. The
// blend, texture and lighting changes are undone by the caller's glPopAttrib.
void draw_single_point(const galaxy_layer_plan& plan, const vec3d& c) {
    const vec3d g = subtract_vec3d(galactic_centre_in_scene(), c);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glPointSize(plan.point_size);
    glColor4f(1, 1, 1, plan.point_alpha);
    glBegin(GL_POINTS);
    glVertex3d(g.x, g.y, g.z);
    glEnd();
    glPointSize(1);
}

// Casts, shades and draws the glow of one layer.
void draw_galaxy_glow(const view_state& v, const galaxy_layer_plan& plan, const vec3d& c) {
    const float s = config.screen_z;
    double m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    std::vector<delaunay_point>& points = buffers.projected_points;
    points.clear();
    const int taken = project_galaxy_samples(buffers.sample_points, plan.ray_count, c, m,
                                             v.frustum, s, points);
    if (taken == 0) return;
    // The grid goes in only while its points still fit beside the projected ones in the colour
    // arrays, which hold ray_num entries. It carries the mesh out to the edges of the window.
    if (!plan.reduced && taken < buffers.ray_num - galaxy_grid_side * galaxy_grid_side)
        append_galaxy_grid(v.frustum, s, points);
    // Sorting has to come before triangulation and shading: triangles, points and both colour
    // arrays share one index, which is the position after this sort.
    std::sort(points.begin(), points.end(),
              [](const delaunay_point& a, const delaunay_point& b) { return a.x < b.x; });
    const int triangles = delaunay_triangulate(points, buffers.triangles);

    galaxy_ray_job job;
    job.model = &our_galaxy_model;
    job.tables = &shared_galaxy_tables();
    // The pointer is taken after the last point was appended, since growth of the vector may move
    // its storage.
    job.points = points.data();
    job.emission = buffers.emission_colours.data();
    job.transmission = buffers.transmission_colours.data();
    job.eye = scene_to_galaxy_model(galaxy_eye_in_scene(c, m));
    for (int i = 0; i < 16; ++i) job.m[i] = static_cast<float>(m[i]);
    job.screen_z = s;
    job.step_length = config.galaxy_ray_step_length;
    // The grid's vertices are rays too: every vertex of the mesh is shaded.
    run_galaxy_workers(galaxy_threads(), static_cast<int>(points.size()), job);

    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glPushMatrix();
    glLoadIdentity();
    // The projected points were scaled to the plane at distance s, so with the identity matrix
    // they fall on the right pixels at z = -s.
    glTranslatef(0, 0, -s);
    const float fade = plan.fade;
    const std::vector<delaunay_triple>& tri = buffers.triangles;
    // This pass multiplies the picture behind by the dust's transmission. It must precede the
    // additive pass, or the dust would dim the galaxy's own light a second time.
    glBlendFunc(GL_ZERO, GL_SRC_COLOR);
    glBegin(GL_TRIANGLES);
    for (int t = 0; t < triangles; ++t)
        for (const std::int32_t i : {tri[t].a, tri[t].b, tri[t].c}) {
            const vec3f& k = buffers.transmission_colours[i];
            // Fading moves the factor toward 1, which leaves the background alone: fade 0.5 with a
            // transmission of 0.2 gives 0.6.
            glColor3f(fade * k.x + (1 - fade), fade * k.y + (1 - fade), fade * k.z + (1 - fade));
            glVertex3f(points[i].x, points[i].y, 0);
        }
    glEnd();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glBegin(GL_TRIANGLES);
    for (int t = 0; t < triangles; ++t)
        for (const std::int32_t i : {tri[t].a, tri[t].b, tri[t].c}) {
            const vec3f& e = buffers.emission_colours[i];
            glColor4f(e.x, e.y, e.z, fade);
            glVertex3f(points[i].x, points[i].y, 0);
        }
    glEnd();
    glPopMatrix();
}

// Draws the first part of each star list as additive points dimmed by the dust in front of them.
// Depth test, lighting and texture state come from draw_our_galaxy, which must set them first.
void draw_model_stars(const view_state& v, const galaxy_layer_plan& plan, const vec3d& c) {
    if (!(plan.fade * plan.star_alpha_factor > 0.01f) || plan.star_count <= 10) return;
    const galaxy_model& model = our_galaxy_model;
    const std::size_t size_0 = model.point_lists[0].size();
    const std::array<float, 3>* extinction = shared_galaxy_tables().extinction.data();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glPointSize(plan.star_point_size);
    glPushMatrix();
    // After this shift the stars can be given in scene coordinates. The matrix is read back
    // afterwards because point_in_view tests those same coordinates.
    glTranslated(-c.x, -c.y, -c.z);
    mat4d mv;
    glGetDoublev(GL_MODELVIEW_MATRIX, mv.m);
    const vec3f from = to_vec3f(c);
    glBegin(GL_POINTS);
    for (int k = 0; k < galaxy_point_list_count; ++k) {
        const std::vector<vec3f>& list = model.point_lists[k];
        const float a = point_list_styles[k].weight * plan.fade * plan.star_alpha_factor;
        const vec3f& colour = point_list_colours[k];
        const int count = model_star_count(list.size(), size_0, plan.star_count);
        for (int i = 0; i < count; ++i) {
            const vec3f& p = list[i];
            if (!point_in_view(mv, p, v.frustum)) continue;
            // The march gives up once the sum passes 3, and the next line drops whatever exceeds
            // 2.9, so a sum that was cut short is not used for a colour.
            const float tau = dust_optical_depth(p, from, 3);
            if (!(tau <= 2.9f)) continue;
            const std::array<float, 3>& t = extinction[extinction_row(tau)];
            // glColor3f sets alpha to 1, so under this blend function the weight, the fade and the
            // dust act through the colour alone.
            glColor3f(a * colour.x * t[0], a * colour.y * t[1], a * colour.z * t[2]);
            glVertex3f(p.x, p.y, p.z);
        }
    }
    glEnd();
    glPopMatrix();
    glPointSize(1);
}

}  // namespace

void read_galaxy_model() {
    load_galaxy_model(data_directory(data_dir_data));
}

// Assigning a fresh struct releases the vectors and puts ray_num back to 0, which makes the next
// draw set everything up again.
void free_galaxy_buffers() {
    buffers = galaxy_buffers();
}

void set_galaxy_thread_count(int threads) {
    thread_count_setting = std::max(threads, 0);
}

void apply_galactic_rotation() {
    apply_sky_grid_rotation(sky_grid::galactic);
}

// OpenGL stores matrices by column, so elements 2, 6, 10 and 14 form the z row. The eye looks
// along -z, and the minus sign makes depths ahead of it positive.
double our_galaxy_depth(const view_state& state) {
    double m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    const vec3d d = subtract_vec3d(galactic_centre_in_scene(), state.effective_camera.position);
    return -(m[2] * d.x + m[6] * d.y + m[10] * d.z + m[14]);
}

// A single point is drawn in whichever layer asks for it, and so are the stars, while the glow
// belongs to one layer. The plan's single_point is tested before drawn, because a plan for a
// single point returns before drawn is set.
void draw_our_galaxy(const view_state& v) {
    if (buffers.ray_num == 0) set_up_galaxy();
    const vec3d c = v.effective_camera.position;
    const double g = length_vec3d(subtract_vec3d(c, galactic_centre_in_scene()));
    const galaxy_layer_plan plan =
        plan_galaxy_layer(g, length_vec3d(c), v.view_distance, v.pixel_angle, buffers.ray_num,
                          config.galaxy_star_num);
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_CURRENT_BIT |
                 GL_POINT_BIT);
    if (plan.single_point) {
        draw_single_point(plan, c);
    } else if (plan.drawn) {
        // The mesh lies on the plane at ScreenZ: a layer whose depth range misses that plane
        // would clip all of it, so only the layer that holds it casts the rays.
        const float s = config.screen_z;
        if (v.frustum.near < s && s < v.frustum.far) draw_galaxy_glow(v, plan, c);
        // Set again although the glow does the same, because the glow may be skipped or return
        // early and the stars rely on this state.
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
        draw_model_stars(v, plan, c);
    }
    glPopAttrib();
    // These calls come after the pop on purpose: they leave blending function, depth test and
    // depth writes at fixed values, whatever the caller had.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
}

void draw_our_galaxy_label(const view_state& v) {
    const double d = v.view_distance;
    if (!(d >= 4000)) return;
    // Fades in from 4000 to 50000 (27000 gives 0.5) and out again from 1e8 to 1e9 (5.5e8 gives
    // 0.5). Beyond 1e9 the factor is negative and the test below ends the call.
    float fade = d > 50000 ? 1.0f : static_cast<float>((d - 4000) / 46000);
    if (d > 1.0e8) fade *= static_cast<float>(1 - (d - 1.0e8) / 9.0e8);
    if (!(fade >= 0.01f)) return;
    if (!body_display_flag_set(0, body_flag_name)) return;
    // 40000 light years, about 12264 parsecs. The anchor below then lies about 6611 and 1341
    // parsecs along the turned galactic axes.
    const double l = 40000.0 / light_years_per_parsec;
    // Beside the disc's edge near the centre, 25 degrees round from the Sun-centre line; the
    // view anchor's offset moves it with distant targets.
    const mat3d turn = mat3d_rotation_z(-25.0 * std::numbers::pi / 180.0);
    const vec3d along = mat3d_mul_vec3d(turn, vec3d{0.5390625 * l, 0.109375 * l, 0});
    const vec3d origin = subtract_vec3d(mat3d_mul_vec3d(celestial_frames().gal_to_scene, along),
                                        v.view_anchor);
    const vec3d c = v.effective_camera.position;
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glPushMatrix();
    glTranslated(origin.x - c.x, origin.y - c.y, origin.z - c.z);
    apply_galactic_rotation();
    // The same turn as in `turn` above, so the next shift runs along the turned y axis; the two
    // angles must change together.
    glRotated(-25, 0, 0, 1);
    glTranslated(0, l, 0);
    place_label(0, 0, v.text_size * config.special_object_name_size, 1, false);
    glTranslated(0.2, 0, 0);
    glTranslated(0.1, 0.1, 0);
    const rgb_color colour = config.colors[color_name_special_object];
    glColor4f(colour.red, colour.green, colour.blue, fade);
    draw_bilingual_text({"Our Galaxy", "{銀河系|ぎんがけい}"});
    glPopMatrix();
    glPopAttrib();
    // Depth testing is left on even if the caller had it off.
    glEnable(GL_DEPTH_TEST);
}

/*
 * Prepares a repeatable scene for drawing single bodies and comparing the pictures. Small painted
 * textures are written once per process and loaded for each test, the date is fixed, and a frame
 * hook cuts the frame down to the object list. A test then fills that list, aims the camera with
 * look_at and renders; project gives the pixel of a point for the view set last, so it belongs
 * after look_at. Much of this lives in global settings, which SetUp sets and TearDown puts back
 * for the next test.
 */
#include "body_render_fixture.h"

#include <GL/gl.h>

#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <string>

#include "core/configuration.h"
#include "app/frame_composition.h"
#include "core/view_camera.h"
#include "core/view_targets.h"
#include "foundation/gl_texture.h"
#include "foundation/image_files.h"
#include "foundation/math3d.h"
#include "render_scene.h"
#include "solar_system/body_drawing.h"
#include "solar_system/planets.h"
#include "solar_system/target_position.h"
#include "solar_system/time_hub.h"

namespace {

struct rgba {
    std::uint8_t r, g, b, a;
};

// width x height texture whose pixel (x, y from the bottom) comes from paint.
template <class F>
image_buffer make_texture(int width, int height, int channels, F paint) {
    // Rows follow each other without padding, the bottom one first: in a 32 wide RGB picture pixel
    // (16, 5) starts at byte (5 * 32 + 16) * 3 = 528. With three channels the alpha from paint is
    // dropped.
    image_buffer image;
    alloc_image(image, width, height, channels);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const rgba c = paint(x, y);
            std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * width + x) * channels];
            const std::uint8_t v[4] = {c.r, c.g, c.b, c.a};
            for (int k = 0; k < channels; ++k) p[k] = v[k];
        }
    return image;
}

rgba flat(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return {r, g, b, 255};
}

// One directory per process: test processes run side by side and must not read each other's
// half-written files. Removed when the process ends.
struct scratch_directory {
    std::string path;
    ~scratch_directory() {
        // With an error_code the removal reports failure without throwing a file system error; an
        // exception leaving a destructor would end the process.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

const std::string& texture_directory() {
    // A local static: the first call paints and saves the files, later calls only return the path,
    // and the directory goes when statics are destroyed at exit.
    static const scratch_directory directory{[] {
        const std::string d =
            ::testing::TempDir() + "celvan_body_textures_" + std::to_string(getpid());
        std::filesystem::create_directories(d);
        const auto jpeg = [&](const char* name, const image_buffer& image) {
            EXPECT_TRUE(save_jpeg(image, d + "/" + name)) << name;
        };
        jpeg("sun.jpg", make_texture(16, 8, 3, [](int, int) { return flat(255, 232, 160); }));
        // Blue oceans, one green continent a quarter of the way round, white polar caps.
        jpeg("earth.jpg", make_texture(32, 16, 3, [](int x, int y) {
                 if (y == 0 || y == 15) return flat(240, 240, 240);
                 // Columns 16 to 23 and rows 5 to 11, a quarter of the picture's width.
                 if (x >= 16 && x < 24 && y >= 5 && y < 12) return flat(40, 170, 50);
                 return flat(30, 70, 210);
             }));
        jpeg("earth_lights.jpg",
             make_texture(16, 8, 3, [](int, int) { return flat(255, 200, 60); }));
        // Cloud bands along the parallels.
        jpeg("earth_cloud.jpg", make_texture(16, 16, 3, [](int, int y) {
                 // White on rows 0, 1, 6, 7, 12 and 13, black between.
                 return (y / 2) % 3 == 0 ? flat(255, 255, 255) : flat(0, 0, 0);
             }));
        jpeg("jupiter.jpg", make_texture(16, 16, 3, [](int, int y) {
                 return (y / 2) % 2 == 0 ? flat(230, 200, 160) : flat(170, 100, 60);
             }));
        jpeg("saturn.jpg", make_texture(16, 16, 3, [](int, int y) {
                 // The two middle rows are darker, which puts a belt on the equator.
                 return y == 7 || y == 8 ? flat(170, 140, 90) : flat(220, 200, 150);
             }));
        jpeg("io.jpg", make_texture(16, 8, 3, [](int, int) { return flat(235, 215, 70); }));
        // Rings from inside out: a faint inner ring, a bright broad ring, an empty gap, a
        // middling outer ring.
        const image_buffer rings = make_texture(32, 2, 4, [](int x, int) -> rgba {
            if (x < 6) return {120, 110, 100, 90};
            if (x < 18) return {235, 220, 190, 255};
            if (x < 21) return {0, 0, 0, 0};
            return {190, 175, 150, 200};
        });
        // PNG, because the gap and the faint ring are made by alpha, which JPEG cannot hold.
        EXPECT_TRUE(save_png(rings, d + "/saturn_rings.png"));
        return d;
    }()};
    return directory.path;
}

// Only the object list draws; the sky, stars, galaxies, orbits and overlays stay out.
bool bodies_only(const char* name, const view_state*) {
    // True leaves a step out, so the two steps that are to run give false. The string makes this a
    // comparison of text and not of pointers.
    const std::string n = name;
    return n != "draw_solar_system_objects" && n != "clear_depth";
}

void set_program_lights() {
    // As the scene set-up leaves them: white sunlight in light 0, the Sun's own light 1.
    const GLfloat black[4] = {0, 0, 0, 1}, white[4] = {1, 1, 1, 1}, half[4] = {0.5f, 0.5f, 0.5f, 1};
    glLightfv(GL_LIGHT0, GL_AMBIENT, black);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glEnable(GL_LIGHT0);
    glLightfv(GL_LIGHT1, GL_AMBIENT, half);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, half);
    glDisable(GL_LIGHT1);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

}  // namespace

void body_render::SetUp() {
    // GTEST_SKIP returns from this function only: a derived SetUp must ask IsSkipped() before it
    // goes on, and TearDown still runs.
    if (!harness.open()) GTEST_SKIP() << harness.error;
    harness.prepare();
    set_test_view();
    set_program_lights();
    reset_body_display_flags();
    // The landing cross would cover the point under the camera that the tests look at.
    settings.surface_pointer_shown = false;
    current_magnification_row = 0;
    // The directory comes first, then the failures are forgotten, so that the load tries each file
    // afresh in the new place.
    main_textures.set_directory(texture_directory());
    main_textures.forget_failures();
    load_planet_textures();
    saved_list = object_list;
    object_list.clear();
    frame_hook = bodies_only;
    init_planet_elements();
    std::lock_guard<std::mutex> hold(scene_lock);
    update_time(body_test_date, true, true);
}

void body_render::TearDown() {
    frame_hook = nullptr;
    object_list = saved_list;
    // After a skip there may be no context, and OpenGL textures can only be deleted with one.
    if (harness.context.state) main_textures.delete_all();
    body_textures = {};
    reset_body_display_flags();
    settings.headlight_on = false;
    settings.surface_pointer_shown = true;
    settings.eclipse_bits = 1;
    current_magnification_row = 0;
    set_current_target_id(0);
    set_target_point({});
    view_mode = space_view;
}

void body_render::list_bodies(const std::vector<object_ref>& entries) {
    object_list = entries;
}

void body_render::look_at(int target_id, const vec3d& from, double distance) {
    set_current_target_id(target_id);
    update_target_position();
    const vec3d forward = normalize_vec3d({-from.x, -from.y, -from.z});
    const vec3d north{0, 0, 1};
    // North less its part along the view gives an up square to it. From (1, 0, 1), forward is
    // (-0.71, 0, -0.71) and up becomes (-0.5, 0, 0.5) before normalizing. Seen from straight above
    // or below a pole nothing is left to normalize, so another perpendicular is taken.
    vec3d up = subtract_vec3d(north, scale_vec3d(forward, dot_vec3d(north, forward)));
    if (length_vec3d(up) < 1e-9) up = perpendicular_vec3d(forward);
    set_camera_orientation(quatd_from_basis(normalize_vec3d(up), forward));
    set_view_distance(distance);
    update_view_anchor();
}

bool body_render::project(const vec3d& p, int& x, int& y) const {
    const view_state s = current_view_state();
    const vec3d r = mat3d_mul_vec3d(s.rotation, p);
    const vec3d e{r.x + s.translation.x, r.y + s.translation.y, r.z + s.translation.z};
    // The eye looks along -z, so a point beside or behind it has no pixel; x and y then stay as
    // they were. The negated test also turns away a NaN.
    if (!(e.z < 0)) return false;
    const double sx = s.frustum.near * e.x / -e.z, sy = s.frustum.near * e.y / -e.z;
    // The near-plane position is scaled to pixels from the lower left: 0.25 between -1 and 1 on a
    // width of 320 gives 200. A point outside the frustum still returns true, with a pixel that
    // can lie off the picture.
    x = static_cast<int>((sx - s.frustum.left) / (s.frustum.right - s.frustum.left) * s.width);
    y = static_cast<int>((sy - s.frustum.bottom) / (s.frustum.top - s.frustum.bottom) * s.height);
    return true;
}

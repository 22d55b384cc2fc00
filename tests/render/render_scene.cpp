/*
 * Puts the program's global view into a fixed state and replaces its drawing steps through
 * frame_hook. The frame code passes each step's name to the hook, whose true means the step is
 * dealt with and whose false leaves it to the program. One hook draws a few plain shapes in place
 * of two steps, the other draws nothing and writes down the names. set_test_view installs no hook,
 * so a test can add its own, and stop_hook ends either of them.
 */
#include "render_scene.h"

#include <GL/gl.h>

#include "core/configuration.h"
#include "app/frame_composition.h"
#include "core/screen_geometry.h"
#include "core/view_camera.h"
#include "core/view_targets.h"
#include "solar_system/target_position.h"

namespace {

// Borrowed from the caller of use_trace, whose vector must live until stop_hook.
std::vector<std::string>* recorded = nullptr;

void square(double x0, double y0, double x1, double y1, float r, float g, float b) {
    glColor3f(r, g, b);
    glBegin(GL_QUADS);
    glVertex3d(x0, y0, 0);
    glVertex3d(x1, y0, 0);
    glVertex3d(x1, y1, 0);
    glVertex3d(x0, y1, 0);
    glEnd();
}

bool draw_test_scene(const char* name, const view_state* state) {
    const std::string n = name;
    if (n == "draw_milky_way_background" && state) {
        // Far behind everything, in eye space.
        glPushMatrix();
        // Drops the camera's matrix, so the sky stays put however the view turns. Reaching 1e7 to
        // each side at distance 1e6, it covers about 84 degrees either way.
        glLoadIdentity();
        glTranslated(0, 0, -1e6);
        square(-1e7, -1e7, 1e7, 1e7, 0, 0, 0.25f);
        glPopMatrix();
        return true;
    }
    // Only the near layer gets the squares; in the far layer the name falls through to false.
    if (n == "draw_solar_system_objects" && state && state->near_layer) {
        // Squares around the origin (parsecs), drawn relative to the camera.
        const vec3d& p = state->effective_camera.position;
        glPushMatrix();
        glTranslated(-p.x, -p.y, -p.z);
        square(-0.03, -0.03, 0.03, 0.03, 1, 1, 1);
        square(-0.15, -0.03, -0.08, 0.03, 1, 0, 0);
        square(0.08, -0.03, 0.15, 0.03, 0, 1, 0);
        square(-0.03, 0.05, 0.03, 0.1, 1, 1, 0);
        glPopMatrix();
        return true;
    }
    return false;
}

bool record(const char* name, const view_state* state) {
    // These steps can come once per layer, so the layer is added, as in "draw_orbit_lines/near";
    // without a state the bare name is kept.
    std::string entry = name;
    if (state && (entry == "draw_solar_system_objects" || entry == "draw_orbit_lines" ||
                  entry == "draw_spacecraft_trajectories" || entry == "draw_our_galaxy" ||
                  entry == "draw_constellation_lines"))
        entry += state->near_layer ? "/near" : "/far";
    recorded->push_back(entry);
    return true;
}

}  // namespace

void set_test_view() {
    // Starts from a fresh configuration, so nothing an earlier test changed in it remains.
    config = configuration();
    reset_screen_geometry();
    settings.stereo_mode = 0;
    settings.interaction_mode = 0;
    settings.global_fade = 1.0f;
    settings.right_eye_only = false;
    settings.star_display_bits = 0x01;
    settings.constellation_display_bits = 0;
    settings.galaxy_display_bits = 0x01;
    settings.ecliptic_shown = false;
    settings.scale_line_bits = 0;
    settings.date_shown = false;  // the scene alone
    view_mode = space_view;
    set_current_target_id(0);
    set_target_point({0, 0, 0});
    set_camera_orientation(quatd{});
    // One parsec from the origin, where the test scene's white square is 0.06 parsecs wide.
    set_view_distance(1.0);
}

void use_test_scene() {
    frame_hook = draw_test_scene;
}

void use_trace(std::vector<std::string>& trace) {
    // Set before the hook, since record uses the pointer unchecked; stop_hook clears them in the
    // opposite order. The trace is added to, not emptied.
    recorded = &trace;
    frame_hook = record;
}

void stop_hook() {
    frame_hook = nullptr;
    recorded = nullptr;
}

#include "deep_sky/milky_way.h"

#include <GL/gl.h>

#include <atomic>

#include "core/configuration.h"
#include "core/display_settings.h"
#include "core/view_camera.h"
#include "deep_sky/celestial_grids.h"
#include "foundation/gl_texture.h"
#include "foundation/math3d.h"

namespace {

// Set by select_milky_way_texture, cleared by the mode setter on another thread.
std::atomic<bool> texture_loaded{false};
// Only the GL thread touches these.
GLuint background_texture = 0;
std::string background_file;

// The sphere mesh's two switches by name, so they cannot be given in the wrong order.
struct sphere_mesh_faces {
    bool mirrored = false;
    bool inward = false;
};

void draw_sphere_mesh_with(int step_deg, sphere_mesh_faces faces) {
    draw_sphere_mesh(step_deg, faces.mirrored, faces.inward);
}

}  // namespace

std::string milky_way_texture_file(int mode) {
    switch (mode) {
        case 1:
            return "milkyway.jpg";
        case 2:
            return "milkyway2.jpg";
        case 3:
            return "milkyway_IR.jpg";
        default:
            return {};
    }
}

milky_way_placement place_milky_way(int mode, bool surface_view, double camera_distance_pc,
                                    double sky_radius_pc) {
    milky_way_placement p;
    if (mode == 0) return p;
    if (surface_view) {
        p.drawn = true;
        p.alpha = 1.0f;
        p.radius = 1.0;
        return p;
    }
    // Far from the Sun the panorama no longer shows the sky seen from there.
    const double alpha =
        camera_distance_pc <= 2000.0 ? 1.0 : 1.0 - (camera_distance_pc - 2000.0) / 1000.0;
    if (!(alpha > 0.0)) return p;
    p.drawn = true;
    p.alpha = static_cast<float>(alpha);
    p.radius = sky_radius_pc;
    return p;
}

void clear_milky_way_texture() {
    texture_loaded.store(false);
}

void select_milky_way_texture() {
    // Set first: a mode change after this point clears it again and is loaded next frame.
    texture_loaded.store(true);
    const int mode = settings.milky_way_mode.load();
    glBindTexture(GL_TEXTURE_2D, 0);
    // Only while the manager still holds it under our file: after the textures were deleted
    // wholesale the same name may belong to another texture.
    if (background_texture != 0 && find_texture(background_file) == background_texture)
        delete_texture(background_texture);
    background_texture = 0;
    background_file.clear();
    const std::string file = milky_way_texture_file(mode);
    if (file.empty()) return;
    background_texture = load_texture(file, config.texture_reduction);
    if (background_texture != 0) background_file = file;
}

unsigned milky_way_texture() {
    return background_texture;
}

void release_milky_way_texture() {
    if (background_texture != 0 && find_texture(background_file) == background_texture)
        delete_texture(background_texture);
    background_texture = 0;
    background_file.clear();
    texture_loaded.store(false);
}

void draw_milky_way_background(const view_state& v) {
    const bool surface = view_mode == surface_view;
    const milky_way_placement p =
        place_milky_way(settings.milky_way_mode.load(), surface,
                        length_vec3d(v.effective_camera.position), sky_sphere_radius());
    if (!p.drawn) return;
    if (!texture_loaded.load()) select_milky_way_texture();
    // Without a picture the white sphere would wash out the sky: leave the layer out.
    if (background_texture == 0) return;

    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDisable(GL_DEPTH_TEST);
    glBindTexture(GL_TEXTURE_2D, background_texture);
    glColor4f(1.0f, 1.0f, 1.0f, p.alpha);
    glPushMatrix();
    apply_sky_grid_rotation(sky_grid::galactic);
    glScaled(p.radius, p.radius, p.radius);
    // The picture's left edge is l = 180: turn the mesh's seam there.
    glRotated(180, 0, 0, 1);
    // Seen from inside, the mesh's faces turn clockwise.
    glFrontFace(GL_CW);
    draw_sphere_mesh_with(10, {.mirrored = false, .inward = true});
    glFrontFace(GL_CCW);
    glPopMatrix();
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

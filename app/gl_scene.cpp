/*
 * Sets up the OpenGL state, the lights, the display lists and the first textures, and gives lists
 * and textures back before the context goes. Both init_gl_scene and release_gl_scene need the main
 * context current. The three shared lists go through compile_list, which raises list_open while it
 * records, so that code called by a builder can ask compiling_display_list before it starts a list
 * of its own. The splash text changes as the set-up moves on.
 */
#include "app/gl_scene.h"

#include <GL/gl.h>

#include "core/configuration.h"
#include "app/splash.h"
#include "deep_sky/celestial_grids.h"
#include "deep_sky/galaxies.h"
#include "deep_sky/star_sprites.h"
#include "foundation/gl_texture.h"
#include "foundation/outline_font.h"
#include "solar_system/body_drawing.h"


namespace {

bool list_open = false;

// Compiles one list; `build` must not begin a list itself.
template <typename F>
unsigned compile_list(F&& build) {
    const GLuint list = glGenLists(1);
    // glGenLists gives 0 when it has no list to offer. The builder is then not run, and the 0
    // tells release_gl_scene that there is nothing to delete.
    if (list == 0) return 0;
    list_open = true;
    glNewList(list, GL_COMPILE);
    build();
    glEndList();
    list_open = false;
    return list;
}

void set_light(GLenum light, const GLfloat ambient[4], const GLfloat diffuse[4]) {
    glLightfv(light, GL_AMBIENT, ambient);
    glLightfv(light, GL_DIFFUSE, diffuse);
}

// Spans -1 to 1 in x and y at z = 0, with texture (0, 0) at the lower left corner and (1, 1) at
// the upper right.
void unit_quad() {
    glBegin(GL_QUADS);
    glTexCoord2f(1, 1);
    glVertex3f(1, 1, 0);
    glTexCoord2f(0, 1);
    glVertex3f(-1, 1, 0);
    glTexCoord2f(0, 0);
    glVertex3f(-1, -1, 0);
    glTexCoord2f(1, 0);
    glVertex3f(1, -1, 0);
    glEnd();
}

}  // namespace

bool compiling_display_list() {
    return list_open;
}

void init_gl_scene() {
    glEnable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 0);
    glClearDepth(1);
    // Rows of pixels carry no padding: 5 RGB pixels take 15 bytes, where OpenGL's default
    // alignment of 4 would make the row 16.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glHint(GL_POINT_SMOOTH_HINT, GL_DONT_CARE);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_LINE_SMOOTH);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glReadBuffer(GL_BACK);
    glDrawBuffer(GL_BACK);

    text_font.ruby_enabled = true;
    text_font.ruby_scale = 0.5f;

    const GLfloat ambient0[4] = {0, 0, 0, 1}, diffuse0[4] = {1, 1, 1, 1};
    const GLfloat specular0[4] = {0.5f, 0.5f, 0.5f, 1};
    set_light(GL_LIGHT0, ambient0, diffuse0);
    glLightfv(GL_LIGHT0, GL_SPECULAR, specular0);
    glEnable(GL_LIGHT0);
    glShadeModel(GL_SMOOTH);

    // Lights 1 and 2 are placed under the identity modelview: along +Z and at the eye.
    glMatrixMode(GL_MODELVIEW);
    // glLightfv transforms a position by the modelview current at the call, so the identity is
    // needed before both positions below; the push and pop give the caller's matrix back.
    glPushMatrix();
    glLoadIdentity();
    const GLfloat ambient1[4] = {0.5f, 0.5f, 0.5f, 1}, diffuse1[4] = {0.5f, 0.5f, 0.5f, 1};
    // The last component 0 makes this a direction; the 1 in position2 makes that light a point.
    const GLfloat position1[4] = {0, 0, 1, 0};
    set_light(GL_LIGHT1, ambient1, diffuse1);
    glLightfv(GL_LIGHT1, GL_POSITION, position1);
    glDisable(GL_LIGHT1);
    const GLfloat ambient2[4] = {0.55f, 0.55f, 0.55f, 1}, diffuse2[4] = {0.99f, 0.99f, 0.99f, 1};
    const GLfloat position2[4] = {0, 0, 0, 1};
    set_light(GL_LIGHT2, ambient2, diffuse2);
    glLightfv(GL_LIGHT2, GL_POSITION, position2);
    glDisable(GL_LIGHT2);
    glPopMatrix();

    set_splash_text("Making display lists...", "ディスプレイリストを作成中...");
    grid_sphere_list = compile_list(build_grid_sphere_list);
    // The label glyphs are made on first use; drawing the labels once before the list is
    // compiled makes them outside it, so the list only calls glyph lists that exist.
    draw_grid_labels(1, 0.01f);
    grid_label_list = compile_list([] { draw_grid_labels(1, 0.01f); });
    unit_quad_list = compile_list(unit_quad);

    build_star_sprite_lists();
    build_galaxy_sprite_lists();

    main_textures.set_directory(data_directory(data_dir_textures).directory);
    glDisable(GL_TEXTURE_2D);

    set_splash_text("Creating textures of stars...", "星のテクスチャを作成中...");
    create_star_texture();
    set_splash_text("Loading texture of Milky Way...", "天の川のテクスチャを読込中...");
    clear_milky_way_texture();
    select_milky_way_texture();
    set_splash_text("Loading textures of galaxies...", "銀河のテクスチャを読込中...");
    galaxy_class_texture = load_texture("galaxy_class.png", config.texture_reduction);
    load_planet_textures();
    set_splash_text("Completed", "完了");
}

void release_gl_scene() {
    for (unsigned* list : {&grid_sphere_list, &grid_label_list, &unit_quad_list}) {
        // Names are cleared after deletion, so a second call finds zeros and deletes no list
        // twice.
        if (*list) glDeleteLists(*list, 1);
        *list = 0;
    }
    main_textures.delete_all();
    galaxy_class_texture = 0;
}

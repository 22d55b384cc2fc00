#include "core/frame_composition.h"

#include <GL/gl.h>

// Until the scene drawers exist a frame is the cleared screen.
void render_frame() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}
void draw_window_size_label() {}

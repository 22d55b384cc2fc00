#pragma once
// GL errors stay set until read: one left by earlier drawing would be taken for the next call's.
#include <GL/gl.h>

inline void clear_gl_errors() {
    while (glGetError() != GL_NO_ERROR) {
    }
}

#pragma once
// The fixed OpenGL state every frame assumes, the three lights, the shared display lists and
// the first textures. Runs once with the main context current.

#include "core/gl_lists.h"

// While a display list is being compiled no other may be begun (glNewList does not nest);
// glyph and sprite makers ask this before they compile a list of their own.
bool compiling_display_list();

void init_gl_scene();
// Before the context goes: deletes the lists and every managed texture (context current).
void release_gl_scene();

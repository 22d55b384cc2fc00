/*
 * Storage for the shared GL names, starting at 0, which OpenGL does not hand out as a valid name.
 */
#include "core/gl_lists.h"

unsigned grid_sphere_list = 0;
unsigned grid_label_list = 0;
unsigned unit_quad_list = 0;
unsigned galaxy_class_texture = 0;

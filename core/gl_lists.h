#pragma once
// The display lists and the texture that the GL set-up makes once and the drawers call.
// 0 until the set-up has run in this context.
extern unsigned grid_sphere_list;
extern unsigned grid_label_list;
extern unsigned unit_quad_list;
extern unsigned galaxy_class_texture;  // 0 when "galaxy_class.png" is missing or unreadable

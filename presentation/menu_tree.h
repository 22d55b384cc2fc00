#pragma once
// In-scene menu tree, check settings and state sync. Start-up calls these now; their bodies come
// with that work.

void build_menu_tree();

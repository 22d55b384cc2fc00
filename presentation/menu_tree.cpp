#include "presentation/menu_tree.h"

// Not built yet: each call does nothing.
void build_menu_tree() {}

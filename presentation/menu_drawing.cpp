#include "presentation/menu_drawing.h"
void draw_menu_stack(float, float, float) {}

#include "presentation/size_charts.h"
void draw_chart_mode() {}

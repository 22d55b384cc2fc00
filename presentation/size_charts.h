#pragma once
// The size-comparison charts of interaction mode 6, drawn screen-fixed and turned with the menu
// ring: chart_index 0 the planets, 1 the large trans-Neptunian objects, 2 the star colours.
// Need a current GL context.
void draw_chart_mode();
void draw_planet_chart();
void draw_tno_chart();
void draw_star_colour_chart();

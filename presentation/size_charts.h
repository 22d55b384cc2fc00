#pragma once
// Size-comparison charts.
// Drawn in the frame; empty until that work comes.
void draw_chart_mode();

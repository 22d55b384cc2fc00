#pragma once
// Screen-fixed drawing in client pixels with the origin at the top left. Needs a current GL
// context; every begin is paired with an end.
void begin_overlay_2d();
void end_overlay_2d();

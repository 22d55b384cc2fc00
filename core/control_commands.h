#pragma once
// Commands: targets, landing, take-off and redraw requests. Start-up calls these now; their bodies
// come with that work.

void request_redraw();
void take_off();
void land();

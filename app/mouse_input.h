#pragma once
// Mouse handling of both main windows: the trackball and surface drags with inertia, the zoom
// drag, the wheel, the double click that flies to a point of a planet, and the buttons' hover.
// Main thread; the tick reads the values these write.

void on_left_button(bool down, int x, int y);
void on_right_button(bool down, int x, int y);
void on_mouse_move(int x, int y);
void wheel_zoom(int wheel_delta);
void fly_to_picked_point(int x, int y);
void drag_zoom(double drag);
// True with the picked point's latitude and longitude (degrees).
bool pick_surface_point(int x, int y, double& latitude, double& longitude);

#pragma once
// Game controller and keyboard bindings. Start-up calls these now; their bodies come with that
// work.

void set_default_gamepad_map();
void on_activate(int active);
bool game_controller_present();
void acquire_game_controller_exclusive();

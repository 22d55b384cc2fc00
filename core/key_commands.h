#pragma once
// Key commands. Start-up calls these now; their bodies come with that work.

bool keyboard_command(int key);

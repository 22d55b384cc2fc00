#pragma once
// Keeps the screen saver from starting while a network-mode window shows the picture. The X
// server undoes the suspension by itself when the process ends.
void set_screen_saver_suspended(bool suspended);

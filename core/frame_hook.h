#pragma once
// Every drawer the frame calls first passes through this hook when one is set, by its name;
// a hook that returns true has drawn in its place. Tests trace the order and draw stand-ins.
struct view_state;

using frame_drawer_hook = bool (*)(const char* drawer, const view_state* state);
extern frame_drawer_hook frame_hook;

#pragma once
// A scene of test primitives drawn through the frame's hook, and the view it is seen from.
#include <string>
#include <vector>

// Space view of a free point at the origin from 1 pc, no screen file, mono, flags cleared.
void set_test_view();
// The hook draws a dark-blue sky in the far layer and flat squares around the origin in the
// near layer; every other drawer runs as it is.
void use_test_scene();
// The hook records every drawer's name (and the layer of the layered ones) and draws nothing.
void use_trace(std::vector<std::string>& trace);
void stop_hook();

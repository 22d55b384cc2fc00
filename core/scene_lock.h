#pragma once
// The one lock of the scene. The frame holds it while it composes and draws; the tick holds it
// while it runs, and the listener while it applies a received message. The clock's update and
// everything it writes (positions, frames, the target point) belong to it.
#include <mutex>

extern std::mutex scene_lock;

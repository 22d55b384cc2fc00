/*
 * Holds the one hook pointer, null at start, so no drawer is replaced until one is assigned.
 */
#include "core/frame_hook.h"

frame_drawer_hook frame_hook = nullptr;

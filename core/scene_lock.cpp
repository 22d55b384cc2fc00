/*
 * Defines the one mutex object that users of the header share.
 */
#include "core/scene_lock.h"

std::mutex scene_lock;

#include "core/view_targets.h"

void update_target_position() {}

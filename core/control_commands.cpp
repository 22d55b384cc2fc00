#include "core/control_commands.h"

// Not built yet: each call does nothing.
void request_redraw() {}
void take_off() {}
void land() {}

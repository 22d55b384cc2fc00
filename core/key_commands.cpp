#include "core/key_commands.h"

// Not built yet: each call does nothing.
bool keyboard_command(int key) {
    (void)key;
    return true;
}

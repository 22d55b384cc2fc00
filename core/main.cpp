/*
 * Program entry: runs win_main and returns its result as the exit status.
 */
#include "core/startup.h"

int main() {
    return win_main();
}

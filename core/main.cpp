// Headless self-check until the window layer exists: proves the program links and runs.
#include <cstdio>

int main() {
    std::printf("Celvan  Ver.1.1.0 self-check\n");
    return 0;
}

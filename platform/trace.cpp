#include "platform/trace.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

#include <unistd.h>

bool trace_enabled() {
    static const bool enabled = [] {
        const char* value = std::getenv("CELVAN_TRACE");
        return value && *value;
    }();
    return enabled;
}

void trace_line(const std::string& line) {
    if (!trace_enabled()) return;
    std::fprintf(stderr, "celvan: %s\n", line.c_str());
    std::fflush(stderr);
}

std::string time_since_start() {
    // Field 22 of /proc/self/stat is the start time in clock ticks since boot; the command name
    // (field 2) may hold spaces, so the fields are counted after its closing parenthesis.
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) return "after ? s";
    std::istringstream fields(text.substr(close + 1));
    std::string field;
    for (int i = 3; i <= 22 && (fields >> field); ++i) {}
    char* end = nullptr;
    const double ticks = std::strtod(field.c_str(), &end);
    const long hz = sysconf(_SC_CLK_TCK);
    timespec now{};
    if (end == field.c_str() || hz <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return "after ? s";
    const double seconds = now.tv_sec + now.tv_nsec * 1e-9 - ticks / static_cast<double>(hz);
    char out[48];
    std::snprintf(out, sizeof out, "after %.2f s", seconds);
    return out;
}

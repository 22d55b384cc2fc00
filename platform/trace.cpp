#include "platform/trace.h"

#include <cstdio>
#include <cstdlib>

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

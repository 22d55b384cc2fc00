/*
 * Keeps one process-wide backend pointer, atomic so that threads may swap and read it.
 */
#include "platform/splash_backend.h"

#include <atomic>

namespace {
std::atomic<const splash_backend*> current{nullptr};
}

void set_splash_backend(const splash_backend* backend) {
    current.store(backend);
}

const splash_backend* installed_splash_backend() {
    return current.load();
}

#include "core/splash.h"

void start_splash_thread() {}
void set_splash_text(const std::string&, const std::string&) {}
void close_splash() {}

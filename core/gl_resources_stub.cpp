/*
 * Accepts the ruby and texture calls without effect; load_texture gives 0 for every file.
 */
#include "core/gl_resources_stub.h"

void set_ruby_enabled(bool) {}
void set_ruby_size(float) {}
void set_texture_directory(const std::string&) {}
unsigned load_texture(const std::string&, int) { return 0; }

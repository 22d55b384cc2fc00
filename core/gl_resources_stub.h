#pragma once
// The outline font's ruby switches and the texture manager, called by the GL set-up. Stand-ins
// until the font renderer and the texture manager land (then this file goes).
#include <string>

void set_ruby_enabled(bool enabled);
void set_ruby_size(float size);
void set_texture_directory(const std::string& directory);
// OpenGL texture name, 0 when the file is missing or unreadable.
unsigned load_texture(const std::string& file_name, int reduction);

#pragma once
// Shared by the image readers and writers only.
#include <cstdint>
#include <cstdio>

void set_image_file_error(const char* message);

// Bytes left from the current position of a seekable stream, or -1 when it cannot tell.
std::int64_t stream_bytes_left(std::FILE* stream);

#pragma once
// Start-up and frame milestones on stderr, for tests and field diagnosis. Silent unless the
// environment variable CELVAN_TRACE is set to a non-empty value.
#include <string>

bool trace_enabled();
void trace_line(const std::string& line);

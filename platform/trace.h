#pragma once
// Start-up and frame milestones on stderr, for tests and field diagnosis. Silent unless the
// environment variable CELVAN_TRACE is set to a non-empty value.
#include <string>

bool trace_enabled();
void trace_line(const std::string& line);
// Seconds since the process started (the kernel's start time, to its 10 ms tick), for the
// start-up milestones; "after 0.84 s".
std::string time_since_start();

#pragma once
// Facts about this machine that start-up reads once: its name and its processor count.
#include <string>

// The longest computer name kept; the per-machine file names are built from it.
constexpr std::size_t max_computer_name_length = 15;

// The host name cut to 15 characters and made safe for a file name (see safe_computer_name).
std::string computer_name();

// Keeps letters, digits, '-' and '_' (and '.' except where two would meet); every other byte,
// '/' above all, becomes '_'; the result has at most 15 characters. An empty result means the
// name was unusable and the per-machine files are then not looked for under it.
std::string safe_computer_name(const std::string& raw);

// At least 1.
int online_processor_count();

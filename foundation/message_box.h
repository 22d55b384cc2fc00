#pragma once
// A formatted message box and the Save As dialog, over the backends of platform/dialogs.h.
#include <string>
#include <vector>

#include "platform/dialogs.h"

// Formats the message printf-style (any length) and shows it; returns the box's result
// (mb_result_*). A format that cannot be expanded is shown as it stands.
int message_box_printf(void* owner, const char* caption, unsigned style, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// Shows the Save As dialog with file_name as the initial name. On success file_name receives the
// chosen path, with the chosen filter's extension appended when the user typed none, and the
// result is the 1-based index of that filter; -1 when the dialog is cancelled or fails, and then
// file_name is left as it was.
int choose_save_file(std::string& file_name, const std::vector<file_filter>& filters,
                     const std::string& title);

// The extension (".jpg") that a filter pattern such as "*.jpg;*.jpeg" gives a typed name;
// empty for patterns like "*.*" or "*" that name none.
std::string filter_default_extension(const std::string& pattern);

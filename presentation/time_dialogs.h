#pragma once
// The About box and the Set Time dialog of the window menus. The dialogs themselves are the
// window layer's (platform/window_menu_backend.h); what they show and what they set is here.
#include <string>

#include "platform/window_menu_backend.h"

// Modal, on the main thread.
void show_about_dialog();
// Opens the modeless Set Time dialog, or brings the open one to the front.
void open_set_time_dialog();

// The About box's lines. sse, pbuffer: what the machine offers.
about_box_texts about_texts(int ui_language, const std::string& caption, bool joystick,
                            int processors, bool sse, bool pbuffer);
set_time_texts set_time_dialog_texts(int ui_language);

// The years the dialog takes; the clock's other fields must be a real date and time.
inline constexpr int set_time_first_year = 1;
inline constexpr int set_time_last_year = 2999;
// Empty when the fields are a date the clock takes, else the message that refuses them.
std::string set_time_refusal(const clock_fields& fields, int ui_language);
// The Julian date (UT) of local time fields; the half second puts the date in the middle of
// the second shown.
double set_time_julian_date(const clock_fields& fields, double time_zone_hours);
// Local time now, the second truncated.
clock_fields present_clock_fields(double time_zone_hours);
// The dialog's Apply: refuses (false, message) or sets the clock and redraws.
bool apply_set_time(const clock_fields& fields, std::string& message);

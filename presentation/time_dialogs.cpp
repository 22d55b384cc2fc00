/*
 * Supplies the words of the About box and the Set Time dialog, and turns the fields typed into the
 * latter into a clock setting. Opening the dialog converts the program's Julian date to local
 * calendar fields and hands the window layer two callbacks, one to apply fields and one to fetch
 * the present time. Applying runs the refusal test first, then the conversion to a Julian date,
 * then sets the clock under the scene lock. The zone offset is in hours: it is added as a fraction
 * of a day when reading the clock and subtracted when setting it.
 */
#include "presentation/time_dialogs.h"

#include <cmath>
#include <cstdio>
#include <mutex>

#include "app/control_commands.h"
#include "app/input_bindings.h"
#include "app/pixel_buffer.h"
#include "app/replicated_settings.h"
#include "app/startup.h"
#include "core/configuration.h"
#include "core/scene_lock.h"
#include "foundation/astro.h"
#include "foundation/cpu_features.h"
#include "platform/trace.h"
#include "solar_system/time_hub.h"

namespace {

constexpr int english = 2;

// The month is checked before it indexes the table, so 0 or 13 returns early. In a leap year the
// limit for month 2 becomes 29 instead of the table's 28.
bool real_date(int year, int month, int day) {
    if (month < 1 || month > 12 || day < 1) return false;
    constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int last = month == 2 && is_leap_year(year) ? 29 : days[month - 1];
    return day <= last;
}

clock_fields fields_of(const calendar_time& t) {
    clock_fields f;
    f.year = t.year;
    f.month = t.month;
    f.day = t.day;
    f.hour = t.hour;
    f.minute = t.minute;
    // Floor, not rounding: 59.7 gives 59, where rounding would give 60, a value set_time_refusal
    // turns down.
    f.second = static_cast<int>(std::floor(t.second));
    return f;
}

}  // namespace

about_box_texts about_texts(int ui_language, const std::string& caption, bool joystick,
                            int processors, bool sse, bool pbuffer) {
    about_box_texts t;
    t.title = "About";
    t.caption = caption;
    t.maker = ui_language == english ? "An interactive 3-D viewer of space"
                                     : "宇宙を旅する三次元ビューア";
    t.credit1 = "Star positions: Hipparcos; planets: VSOP87";
    t.credit2 = "Deep sky: OpenNGC, SDSS";
    t.joystick = joystick ? "A joystick is available." : " ";
    t.processors = "CPU: " + std::to_string(processors);
    t.extensions = "Extentions:   ";
    if (sse) t.extensions += "SSE  ";
    if (pbuffer) t.extensions += "pBuffer  ";
    return t;
}

void show_about_dialog() {
    // One set bit among the low eight is enough for the SSE mark; higher bits are ignored.
    const bool sse = (cpu_feature_bits() & 0xFF) != 0;
    const about_box_texts texts = about_texts(config.ui_language, program_caption,
                                              game_controller_present(), processor_count(), sse,
                                              pbuffer_supported());
    trace_line("about: " + texts.caption + " | " + texts.extensions);
    platform_show_about_box(texts);
    trace_line("about closed");
}

set_time_texts set_time_dialog_texts(int ui_language) {
    set_time_texts t;
    if (ui_language == english) {
        t = {"Set Time", "Date", "Time", "Year", "h", "m", "s",
             "OK", "Apply", "Cancel", "Set to Present Time", "Set to 20:00"};
    } else {
        t = {"時刻の設定", "日付", "時刻", "年", "時", "分", "秒",
             "OK", "適用", "キャンセル", "現在の時刻に設定", "２０時に設定"};
    }
    return t;
}

std::string set_time_refusal(const clock_fields& f, int ui_language) {
    // A second of 60 is refused, so a leap second cannot be entered.
    const bool ok = f.year >= set_time_first_year && f.year <= set_time_last_year &&
                    real_date(f.year, f.month, f.day) && f.hour >= 0 && f.hour <= 23 &&
                    f.minute >= 0 && f.minute <= 59 && f.second >= 0 && f.second <= 59;
    if (ok) return "";
    return ui_language == english
               ? "The date must be a real date from the year 1 to 2999 and a time from 0:00:00 "
                 "to 23:59:59."
               : "日付は 1 年から 2999 年までの実在する日付、時刻は 0:00:00 から 23:59:59 "
                 "までにしてください。";
}

// With a zone of 9 hours, 21:00:00 local loses 0.375 day and becomes 12:00:00.5 UT. A double near
// 2.45 million days resolves only about 40 microseconds; without the half second, that rounding
// could make the floor in fields_of show the second before.
double set_time_julian_date(const clock_fields& f, double time_zone_hours) {
    return julian_date_from_calendar(f.year, f.month, f.day, f.hour, f.minute, f.second + 0.5) -
           time_zone_hours / 24.0;
}

clock_fields present_clock_fields(double time_zone_hours) {
    return fields_of(calendar_now_with_offset(time_zone_hours));
}

// The message is overwritten on success too, and is then empty.
bool apply_set_time(const clock_fields& fields, std::string& message) {
    message = set_time_refusal(fields, config.ui_language);
    if (!message.empty()) return false;
    {
        // The lock covers only the change of the clock; it is released before the redraw request
        // and the trace.
        std::lock_guard<std::mutex> hold(scene_lock);
        set_time(set_time_julian_date(fields, config.time_zone_dt));
    }
    request_redraw();
    if (trace_enabled()) {
        char line[96];
        std::snprintf(line, sizeof line, "clock set to %04d-%02d-%02d %02d:%02d:%02d local",
                      fields.year, fields.month, fields.day, fields.hour, fields.minute,
                      fields.second);
        trace_line(line);
    }
    return true;
}

void open_set_time_dialog() {
    set_time_callbacks callbacks;
    callbacks.apply = apply_set_time;
    callbacks.present = [] { return present_clock_fields(config.time_zone_dt); };
    // The dialog opens with the program's clock, which may be far from the real time; the real
    // time comes only through the present callback.
    const clock_fields now =
        fields_of(calendar_from_julian_date(current_julian_date() + config.time_zone_dt / 24.0));
    platform_open_set_time_dialog(set_time_dialog_texts(config.ui_language), now, callbacks);
}

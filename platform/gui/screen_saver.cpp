#include "platform/screen_saver.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace {

// A connection of our own: the suspension lasts as long as it is open.
Display* saver_display = nullptr;

}  // namespace

void set_screen_saver_suspended(bool suspended) {
    if (suspended && !saver_display) saver_display = XOpenDisplay(nullptr);
    if (!saver_display) return;
    int event_base = 0, error_base = 0;
    if (XScreenSaverQueryExtension(saver_display, &event_base, &error_base))
        XScreenSaverSuspend(saver_display, suspended ? True : False);
    XFlush(saver_display);
    if (!suspended) {
        XCloseDisplay(saver_display);
        saver_display = nullptr;
    }
}

/*
 * Holds the window's context just long enough to run the probe, then traces the limits found; if
 * the context cannot be made current, it returns false untraced.
 */
#include "app/main_window.h"
#include "app/pixel_buffer.h"
#include "platform/trace.h"

#include <string>

// Apart from the buffer itself, which needs no window.
bool probe_pbuffer() {
    if (!make_gl_current(true)) return false;
    const bool found = load_pbuffer_extensions();
    make_gl_current(false);
    trace_line(found
                   ? "off-screen buffer available, at most " + std::to_string(pbuffer_max_width()) +
                         " x " + std::to_string(pbuffer_max_height())
                   : "no off-screen buffer");
    return found;
}

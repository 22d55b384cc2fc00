#include "core/main_window.h"
#include "core/pixel_buffer.h"
#include "platform/trace.h"

// Apart from the buffer itself, which needs no window.
bool probe_pbuffer() {
    if (!make_gl_current(true)) return false;
    const bool found = load_pbuffer_extensions();
    make_gl_current(false);
    trace_line(found ? "off-screen buffer available" : "no off-screen buffer");
    return found;
}

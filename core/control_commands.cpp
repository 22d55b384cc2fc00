#include "core/control_commands.h"

#include "core/configuration.h"
#include "core/network_link.h"
#include "platform/window_system.h"

// The end of every change: a standalone window repaints; a controller raises its draw request
// (telling the display machines to draw comes with the network link); a display machine draws
// only when its controller says so.
void request_redraw() {
    if (!config.network_mode)
        invalidate_main_window();
    else if (config.controller)
        node_draw_request.store(true);
}

// Not built yet: each call does nothing.
void take_off() {}
void land() {}

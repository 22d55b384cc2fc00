/*
 * Opens the splash window through the installed backend and, only once it is open, connects that
 * backend to the loading status. A failed open costs one line on stderr and the caller carries on.
 */
#include "app/splash.h"

#include <cstdio>

#include "core/configuration.h"
#include "platform/splash_backend.h"

std::string splash_caption() {
    char caption[64];
    std::snprintf(caption, sizeof caption, "%s  Ver.%s", "Celvan", "1.1.0");
    return caption;
}

splash_origin splash_window_origin(int screen_width, int screen_height) {
    // Half of 512 x 384 is taken off the screen's centre: 1920 x 1080 gives 704, 348.
    return {screen_width / 2 - 256, screen_height / 2 - 192};
}

void start_splash_thread() {
    if (splash_window_open()) return;
    const splash_backend* backend = installed_splash_backend();
    if (!backend) return;
    const std::string picture = data_file_path(data_directory(data_dir_data), "celvan_splash.png");
    if (backend->open(picture, splash_caption())) {
        attach_loading_status(backend);
    } else {
        std::fprintf(stderr, "Celvan: no splash window\n");
    }
}

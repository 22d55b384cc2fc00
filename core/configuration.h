#pragma once
// The program-wide settings read once at start-up from the ini file; later changed only by the
// setters of the replicated settings.
#include <string>

struct configuration {
    // [System]
    bool multiple_launch = false;
    bool full_screen_init = false;
    int ui_language = 2;  // 0 Japanese with ruby, 1 Japanese, 2 English
    bool pbuffer = false;
    // [Network]
    bool network_mode = false;
    bool controller = false;  // controller only when network_mode is also on
    int port = 50004;
    // [Configuration]: screen geometry in screen-file units
    float screen_z = 217.3f;
    float screen_w = 180.0f;
    float near_z = 30.0f;
    float mid_z = 25000.0f;
    float far_z = 2e8f;
    float obj_z = 400.0f + 217.3f;  // stored as ObjZ + ScreenZ
    // [Window]: pixels
    int win_x = 0;
    int win_y = 0;
    int win_w = 768;
    int win_h = 768;
    int mgn_w = 0;
    int mgn_h = 0;
    // [Performance]
    float speed = 1.0f;
    int texture_reduction = 1;
    // [Mouse]
    bool zoom_reverse = false;
};

extern configuration config;

void init_data_directories();
void read_configuration(const std::string& computer_name);

#pragma once
// The texts of the screen overlays, made from plain values so that each can be checked without
// a window. Language numbers are ui_language's: 2 English, anything else Japanese.
#include <string>
#include <vector>

#include "foundation/astro.h"
#include "foundation/math_types.h"

std::string fps_text(float frames_per_second);

// The date's alpha: the base alpha, fading out in the space view from 2 to 20 light years;
// a negative value when the date is not drawn at all.
float date_overlay_alpha(bool space, double view_distance_ly, float base_alpha);

// The local calendar time of a UT Julian date, hours_east ahead of UT.
calendar_time local_calendar_time(double julian_date, double hours_east);

// "Mar 05, 2024   20:00" (with ":SS" after the minutes in the real-time mode).
std::string english_date_text(const calendar_time& t, bool real_time);

// The Japanese date is drawn field by field at fixed places; each field right-aligned there.
struct japanese_date_fields {
    std::string year, month, day, time;
    std::string seconds;  // ":SS" in the real-time mode, else empty
};
japanese_date_fields japanese_date_text(const calendar_time& t, bool real_time);

// The name of time step 0..9; "" for an index outside the table.
std::string time_step_name(int index, int language);

// Kind 1: the time step's name; kind 2: the eye separation in cm; any other kind: "".
std::string step_indicator_text(int kind, int time_step, float eye_separation_cm, int language);

std::string version_line();
std::vector<std::string> catalogue_size_lines(long long stars, long long nearby_galaxies,
                                              long long distant_galaxies);

std::vector<std::string> debug_info_lines(float l_ref, double julian_date, double view_distance_pc,
                                          int client_width, int client_height);

// What the view-information panel needs of the frame.
struct view_info_input {
    bool space = true;
    vec3d camera_pc;  // the effective camera's position
    vec3d anchor_pc;  // the view anchor
    quatd orientation;
    float field_of_view_deg = 45;
    float surface_azimuth_deg = 0;  // from the south through the east
    float surface_altitude_deg = 0;
    int language = 2;
};
std::vector<std::string> view_info_lines(const view_info_input& in);

struct key_help_row {
    const char* key;
    const char* text;
};
constexpr int key_help_row_count = 15;
extern const key_help_row key_help_rows[key_help_row_count];

std::string waiting_caption(const std::string& computer_name);

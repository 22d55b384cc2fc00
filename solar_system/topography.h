#pragma once
// Planetary topography. Start-up calls these now; their bodies come with that work.
#include <string>

bool read_topography(int body, const std::string& path);
void set_relief_scale_from_setting(int body);
void set_topography_longitude_offset(int body, double degrees);

#pragma once
// Surface locations and landmarks. Start-up calls these now; their bodies come with that work.

void build_surface_locations(int body, int rows);

#pragma once
// Earth atmosphere. Start-up calls these now; their bodies come with that work.

bool read_atmosphere_table();
void free_atmosphere_table();

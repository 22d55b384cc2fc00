#pragma once
// Model of our galaxy. Start-up calls these now; their bodies come with that work.

void read_galaxy_model();
void free_galaxy_buffers();

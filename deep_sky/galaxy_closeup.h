#pragma once
// Close-up galaxy model. Start-up calls these now; their bodies come with that work.

void build_halo_models();

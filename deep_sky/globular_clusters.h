#pragma once
// Globular clusters and the cluster model. Start-up calls these now; their bodies come with that
// work.
#include "foundation/math_types.h"

// NGC 5139 in parsecs, scene frame: the point "-2" of Centaurus's stick figure. Until the
// cluster list sets it, the catalogue place (Harris 2010: 13h26m47.3s, -47d28m46s, 5.2 kpc).
extern vec3d omega_centauri_position;

void read_globular_clusters();
void read_cluster_model();
void build_cluster_model();

struct view_state;
// Drawn in the frame; empty until that work comes.
void draw_globular_clusters(const view_state& state);
void draw_cluster_model(const view_state& state);

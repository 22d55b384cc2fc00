#pragma once
// Globular clusters and the cluster model. Start-up calls these now; their bodies come with that
// work.

void read_globular_clusters();
void read_cluster_model();
void build_cluster_model();

struct view_state;
// Drawn in the frame; empty until that work comes.
void draw_globular_clusters(const view_state& state);
void draw_cluster_model(const view_state& state);

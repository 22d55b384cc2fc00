#include "deep_sky/globular_clusters.h"

vec3d omega_centauri_position{-3265.45, -2716.55, -2999.53};

// Not built yet: each call does nothing.
void read_globular_clusters() {}
void read_cluster_model() {}
void build_cluster_model() {}
void draw_globular_clusters(const view_state&) {}
void draw_cluster_model(const view_state&) {}

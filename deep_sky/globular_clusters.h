#pragma once
// Globular clusters and the cluster model. Start-up calls these now; their bodies come with that
// work.

void read_globular_clusters();
void read_cluster_model();
void build_cluster_model();

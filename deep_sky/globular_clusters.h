#pragma once
// Globular clusters of the Galaxy (points far away, clouds of 500 points closer, dimmed and
// reddened by the galaxy model's dust, labelled) and the star-by-star model of M13.
#include <vector>

#include "deep_sky/globular_cluster_data.h"
#include "foundation/data_files.h"
#include "foundation/math_types.h"

// NGC 5139 in parsecs, scene frame: the point "-2" of Centaurus's stick figure. Until the
// cluster list sets it, the catalogue place (Harris 2010: 13h26m47.3s, -47d28m46s, 5.2 kpc).
extern vec3d omega_centauri_position;

// "globular_cluster.dat": false when it cannot be opened (no clusters; M13's place and size
// stay zero and the M13 viewpoint keeps its built-in place). NGC 6205 moves the M13 viewpoint.
bool read_globular_clusters(const directory_spec& directory);
bool read_globular_clusters();  // the data directory
// "GC_model.dat", scaled by m13_size(): false when it cannot be opened or is malformed.
bool read_cluster_model(const directory_spec& directory);
bool read_cluster_model();
// The shared cloud of 500 offsets, from the program's random stream.
void build_cluster_model();

const std::vector<globular_cluster>& globular_clusters();
const cluster_model& m13_model();
const std::vector<vec3f>& cluster_cloud();
vec3d m13_position();
float m13_size();

struct view_state;
void draw_globular_clusters(const view_state& state);
// While M13 is the target, whatever the cluster layer's switch.
void draw_cluster_model(const view_state& state);

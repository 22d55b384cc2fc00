#pragma once
// The globular clusters of the Galaxy and the star-by-star model of M13: the records of
// "globular_cluster.dat" and "GC_model.dat", the shared 500-point cloud, and the arithmetic of
// their drawing, kept apart from GL so it can be checked without a window.
#include <array>
#include <string>
#include <vector>

#include "deep_sky/star_colours.h"
#include "foundation/math_types.h"

struct globular_cluster {
    char name[12] = {};
    float ra = 0, dec = 0, distance = 0, unused1 = 0, size = 0, b_v = 0, unused2 = 0;
    unsigned char kind = 0;  // 0 plain, 1 M13, 2 omega Centauri
    vec3f position;          // scene frame, parsecs
    float colour[3] = {0, 0, 0};
};

constexpr std::size_t globular_cluster_record_size = 40;

// A B-V at or below -0.73 would give an infinite or negative temperature: the colour index is
// taken no bluer than 40000 K, and a NaN as that end too.
float cluster_temperature(float b_v);

// One 40-byte record: name, the seven floats, the scene position and the colour.
globular_cluster decode_globular_cluster(const unsigned char* record);

// The whole file; false when it cannot be opened. A partial last record is dropped.
bool read_globular_cluster_file(const std::string& path, std::vector<globular_cluster>& out);

struct cluster_model_star {
    point_style style;
    vec3f position;  // parsecs from M13's centre
    float b_v = 0;
    float size = 1;
    float colour[3] = {0, 0, 0};
};

constexpr int cluster_model_group_count = 5;
constexpr float cluster_model_group_bounds[cluster_model_group_count] = {-0.5f, 0.0f, 0.5f, 1.0f,
                                                                         1.5f};

struct cluster_model {
    std::array<std::vector<cluster_model_star>, cluster_model_group_count> groups;
    std::vector<cluster_model_star> bright;  // size above 3: drawn as sprites
    std::array<vec3f, cluster_model_group_count> group_colours;
};

// b = e^(0.4 (19 - m)): the natural exponential is the model's own brightness scale.
float cluster_model_brightness(float magnitude);
// sqrt b from b = 1 on, else 1.
float cluster_model_size(float brightness);
// The group of a B-V: at or below -0.5 (no group is bounded there) group 0.
int cluster_model_group(float b_v);

// "GC_model.dat": int32 count, then count 20-byte records (x, y, z in cluster sizes, m, B-V).
// False, with the model empty, when the file cannot be opened or the count is negative or
// promises more records than the bytes left.
bool read_cluster_model_file(const std::string& path, float cluster_size, cluster_model& model);

// The 500 unit-scale offsets, drawn from the program's random stream (phi, cos, radius).
std::vector<vec3f> make_cluster_cloud(int count);

// The per-frame numbers of the M13 model: alpha per point, point size and the stride that keeps
// every drawn point at alpha 0.03 or more. stride 0: nothing to draw.
struct cluster_model_plan {
    float alpha = 0;
    float point_size = 1;
    int stride = 0;
};
cluster_model_plan plan_cluster_model(double view_distance, float pixel_angle);

// Fade of the cluster layer: 0 below 4000 pc, rising to 1 at 50000 pc.
float cluster_layer_fade(double view_distance);

// Alpha of a cluster's single point when ten times its radius is below a pixel (N: the squared
// apparent size, P: the squared pixel angle); negative when the cluster is drawn as a cloud.
float cluster_point_alpha(float fade, double apparent_squared, double pixel_squared);

// RA and Dec (degrees) and distance into the scene frame, as every deep-sky catalogue places
// its objects.
vec3f equatorial_to_scene(float ra_deg, float dec_deg, float distance);

// Alpha of a deep-sky label near the view anchor: f, or f x (100 d2 / dc2 - 0.3) when the
// object lies more than 1 pc from the anchor (d2) and that factor is under 1; dc2 is the
// squared camera-anchor distance.
float anchor_label_alpha(float f, double d2, double dc2);

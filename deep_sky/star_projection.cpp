#include "deep_sky/star_projection.h"

namespace {

void store(star_record& s, const star_projection& p) {
    s.direction = p.direction;
    s.distance_squared = p.distance_squared;
    s.point_state = p.state;
    s.brightness = p.brightness;
    s.sprite_size = p.sprite_size;
}

}  // namespace

void project_star_table_in_space(const star_projection_params& params) {
    for (star_record& s : star_table)
        store(s, project_star_in_space(params, s.position, s.luminosity));
}

void project_star_table_on_sphere(const star_projection_params& params) {
    for (star_record& s : star_table)
        store(s, project_star_on_sphere(params, s.position, s.luminosity));
}

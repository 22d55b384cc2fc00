// The Earth's relief filling the view from low orbit over the Himalaya, with the default
// data set's earth_topo.dat (CELVAN_DATA_DIR), at 1.1 and 1.5 Earth radii from the centre.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <mutex>
#include <string>

#include "app/gl_scene.h"
#include "core/display_settings.h"
#include "core/screen_geometry.h"
#include "core/view_camera.h"
#include "core/view_targets.h"
#include "foundation/math3d.h"
#include "foundation/units.h"
#include "platform/gl_offscreen.h"
#include "solar_system/body_drawing.h"
#include "solar_system/orientations.h"
#include "solar_system/planets.h"
#include "solar_system/scene_objects.h"
#include "solar_system/target_position.h"
#include "solar_system/time_hub.h"
#include "solar_system/topography.h"

#include "frame_bench.h"

namespace {

// Times the Earth drawn alone from a camera placed straight above one surface point and looking at
// the centre. The relief is read before its scale is set, and time and target are updated before
// the camera is derived from them. time_frames then runs the measured loop, and the object list,
// textures, tiles and headlight are reset for benchmarks that follow in the same process.
void bm_relief_frame(benchmark::State& state) {
    const char* data = std::getenv("CELVAN_DATA_DIR");
    if (!data) {
        state.SkipWithError("CELVAN_DATA_DIR names no data set with earth_topo.dat");
        return;
    }
    gl_offscreen_context context;
    if (!open_bench_frame(state, context)) return;
    if (!read_topography(planet_earth, std::string(data) + "/earth_topo.dat")) {
        state.SkipWithError("no earth_topo.dat");
        return;
    }
    set_relief_scale_from_setting(planet_earth);
    reset_screen_geometry();
    init_gl_scene();
    use_bench_frame();
    init_planet_elements();
    reset_body_display_flags();
    const std::vector<object_ref> saved = object_list;
    object_list = {{object_planet, 2, 0}};
    // Held until the function returns, so it covers the time update, the frames and the resetting.
    std::lock_guard<std::mutex> lock(scene_lock);
    update_time(2460310.5, true, true);
    view_mode = space_view;
    settings.headlight_on = true;
    set_current_target_id(4);
    update_target_position();
    const double radius = earth_equatorial_radius_km * parsecs_per_km;
    const vec3d from = body_surface_direction(20, 86.9, planet_earth);
    const vec3d forward = normalize_vec3d({-from.x, -from.y, -from.z});
    // Taking away the part of the z axis that lies along forward leaves an up vector at right
    // angles to it. forward.z is the dot product of the two; the result vanishes only if forward
    // runs along z.
    vec3d up = subtract_vec3d({0, 0, 1}, scale_vec3d(forward, forward.z));
    set_camera_orientation(quatd_from_basis(normalize_vec3d(up), forward));
    // The argument is in hundredths of a radius from the centre: 110 gives a height of 0.10
    // radius, passed on as about 0.324 radius after the 2000 / 617.3 factor.
    const double centre_distance = state.range(0) / 100.0 * radius;
    set_view_distance((centre_distance - radius) * 2000.0 / 617.3);
    update_view_anchor();
    time_frames(state);
    release_gl_scene();
    object_list = saved;
    body_textures = {};
    earth_topography.tiles.clear();
    settings.headlight_on = false;
}
BENCHMARK(bm_relief_frame)->Arg(110)->Arg(150)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

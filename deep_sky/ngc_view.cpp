/*
 * Places catalogue objects on the sky sphere and keeps a list of the named ones. The list points
 * into ngc_map and is rebuilt when the catalogue's counter differs from the stored one.
 */
#include "deep_sky/ngc_view.h"

#include <cmath>

#include "foundation/celestial_frames.h"
#include "foundation/math3d.h"

vec3d ngc_sky_direction(float ra_deg, float dec_deg) {
    constexpr double degree = 3.14159265358979323846 / 180.0;
    const double a = ra_deg * degree, d = dec_deg * degree;
    // Declination 90 gives (0, 0, 1), the equatorial pole, before the rotation to the ecliptic.
    const vec3d eq{std::cos(d) * std::cos(a), std::cos(d) * std::sin(a), std::sin(d)};
    return scale_vec3d(mat3d_mul_vec3d(celestial_frames().eq_to_ecl, eq), ngc_sphere);
}

const std::vector<const ngc_object*>& named_ngc_objects() {
    // Walking the whole map each frame cost a quarter of a millisecond; a few hundred are named.
    static std::vector<const ngc_object*> named;
    static std::uint32_t made_at = 0;
    // Needed because the counter also starts at 0, which would make an unbuilt list look current.
    static bool made = false;
    if (made && made_at == ngc_catalogue_generation()) return named;
    named.clear();
    for (const auto& [number, object] : ngc_map)
        if (!object.name.empty()) named.push_back(&object);
    made_at = ngc_catalogue_generation();
    made = true;
    return named;
}

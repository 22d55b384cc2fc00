#include <gtest/gtest.h>

#include "solar_system/planet_magnitudes.h"

namespace {

TEST(planet_magnitude, matches_published_apparitions) {
    struct apparition {
        const char* name;
        int planet;
        double r, delta, phase, magnitude;
    };
    // Almanac magnitudes of well-known nights (distances in AU, phase angle in degrees).
    const apparition rows[] = {
        {"Jupiter at opposition, 2022-09-26", 4, 4.95, 3.95, 0.2, -2.9},
        {"Mars at opposition, 2025-01-16", 3, 1.644, 0.643, 2.0, -1.4},
        // The rings edge-on: the globe alone.
        {"Saturn at opposition, 2025-09-21", 5, 9.47, 8.47, 0.1, 0.6},
    };
    for (const apparition& a : rows)
        EXPECT_NEAR(planet_magnitude(a.planet, a.r, a.delta, a.phase), a.magnitude, 0.2) << a.name;
}

TEST(planet_magnitude, fainter_farther_and_at_wider_phase) {
    EXPECT_LT(planet_magnitude(3, 1.5, 0.5, 10), planet_magnitude(3, 1.5, 2.0, 10));
    EXPECT_LT(planet_magnitude(3, 1.5, 0.5, 10), planet_magnitude(3, 1.5, 0.5, 40));
    // Bad distances give a magnitude nothing shows at.
    EXPECT_GT(planet_magnitude(4, 0, 4, 0), 50);
    EXPECT_GT(planet_magnitude(99, 5, 4, 0), 50);
}

}  // namespace

// Which Milky Way picture each mode takes, and how the background fades with the distance
// from the Sun.
#include <gtest/gtest.h>

#include "deep_sky/milky_way.h"

TEST(milky_way_placement, texture_file_of_each_mode) {
    struct row {
        int mode;
        const char* file;
    } rows[] = {{0, ""},
                {1, "milkyway.jpg"},
                {2, "milkyway2.jpg"},
                {3, "milkyway_IR.jpg"},
                {4, ""},
                {-1, ""},
                {255, ""}};
    // Modes outside 1 to 3, negative ones included, must give an empty name; the streamed mode
    // tells which row failed.
    for (const row& r : rows) EXPECT_EQ(milky_way_texture_file(r.mode), r.file) << r.mode;
}

TEST(milky_way_placement, background_fades_between_two_and_three_kiloparsecs) {
    const double sky = 7.5;  // parsecs
    struct row {
        int mode;
        // When true, distance no longer matters: mode 1 at 1e6 pc keeps alpha 1, with radius 1
        // instead of sky. Mode 0 still draws nothing.
        bool surface;
        double distance_pc;
        bool drawn;
        // Falls linearly as 3 - distance_pc / 1000 between the limits: 2500 gives 0.5, 2999 gives
        // 0.001, and at 3000 drawn turns false.
        float alpha;
        double radius;
    } rows[] = {
        {0, false, 0, false, 0, 0},          {0, true, 0, false, 0, 0},
        {1, true, 1e6, true, 1, 1},          {3, false, 0, true, 1, sky},
        {1, false, 2000, true, 1, sky},      {1, false, 2500, true, 0.5f, sky},
        {2, false, 2999, true, 0.001f, sky}, {1, false, 3000, false, 0, 0},
        {1, false, 4e9, false, 0, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "mode " << r.mode << " surface " << r.surface << " at "
                                        << r.distance_pc << " pc");
        const milky_way_placement p = place_milky_way(r.mode, r.surface, r.distance_pc, sky);
        EXPECT_EQ(p.drawn, r.drawn);
        // The zeros in undrawn rows are fillers, so alpha and radius go unchecked there.
        if (!r.drawn) continue;
        // The tolerance stays well below 0.001, so the 2999 pc row still tells a faint background
        // from none.
        EXPECT_NEAR(p.alpha, r.alpha, 1e-5f);
        EXPECT_EQ(p.radius, r.radius);
    }
}

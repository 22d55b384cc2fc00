/*
 * Checks the scale that fits a picture into a box, and when naming a file discards the loaded
 * picture.
 */
#include "presentation/picture_texture.h"

#include <gtest/gtest.h>

namespace {

TEST(picture_texture, fits_the_box_keeping_its_own_aspect) {
    struct row {
        float r, bw, bh, sx, sy;
    };
    // In the tall box the half-width 0.5 limits the picture, and the height follows as 0.5 * 0.75
    // = 0.375.
    const row rows[] = {
        {0.75f, 800, 400, 1 / 0.75f, 1},  // a wide box: the height fills
        {0.75f, 400, 800, 0.5f, 0.375f},  // a tall box (half-width 0.5): the width fills
        {0.5f, 400, 200, 2, 1},           // the same aspect: both fill
    };
    for (const row& r : rows) {
        float sx = 0, sy = 0;
        picture_fit_scale(r.r, r.bw, r.bh, sx, sy);
        EXPECT_FLOAT_EQ(sx, r.sx);
        EXPECT_FLOAT_EQ(sy, r.sy);
        EXPECT_FLOAT_EQ(sy / sx, r.r) << "aspect lost";
    }
    // Starting from 1 shows that an empty box really writes 0.
    float sx = 1, sy = 1;
    picture_fit_scale(0.75f, 0, 400, sx, sy);
    EXPECT_EQ(sx, 0);
}

TEST(picture_texture, a_name_differing_only_in_case_keeps_the_loaded_picture) {
    picture_texture p;
    set_picture_file(p, "media/Sun.png");
    EXPECT_TRUE(picture_exists(p));
    EXPECT_FALSE(p.loaded);
    // Set by hand to stand for a finished load, so no image file is needed.
    p.loaded = true;
    set_picture_file(p, "MEDIA/sun.PNG");
    EXPECT_TRUE(p.loaded);
    EXPECT_EQ(p.file_name, "media/Sun.png");
    set_picture_file(p, "media/moon.png");
    EXPECT_FALSE(p.loaded);
    EXPECT_EQ(p.file_name, "media/moon.png");
    set_picture_file(p, "");
    EXPECT_FALSE(picture_exists(p));
}

}  // namespace

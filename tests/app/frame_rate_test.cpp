/*
 * Checks the frame rate ring with hand-written millisecond times, from the empty ring to one that
 * has wrapped.
 */
#include "app/frame_rate.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(frame_rate, mean_of_the_samples_so_far_then_of_the_last_ten) {
    frame_rate_ring ring;
    EXPECT_EQ(mean_frame_rate(ring), 0.0f);
    double t = 1000;
    // 10 ms then 20 ms frames: 100 and 50 frames per second.
    begin_frame_time(ring, t);
    record_frame_time(ring, t += 10);
    begin_frame_time(ring, t);
    record_frame_time(ring, t += 20);
    // The mean is taken over rates, (100 + 50) / 2, not over times.
    EXPECT_FLOAT_EQ(mean_frame_rate(ring), 75.0f);
    EXPECT_FALSE(ring.full);
    for (int i = 0; i < 10; ++i) {
        begin_frame_time(ring, t);
        record_frame_time(ring, t += 40);
    }
    EXPECT_TRUE(ring.full);
    // Twelve samples in ten slots: the next write goes to slot 2, and just the 40 ms frames
    // remain.
    EXPECT_EQ(ring.next, 2);
    EXPECT_FLOAT_EQ(mean_frame_rate(ring), 25.0f);
}

TEST(frame_rate, sub_millisecond_frames_are_finite_and_empty_ones_skipped) {
    frame_rate_ring ring;
    begin_frame_time(ring, 500.0);
    record_frame_time(ring, 500.25);
    EXPECT_FLOAT_EQ(mean_frame_rate(ring), 4000.0f);
    begin_frame_time(ring, 600.0);
    record_frame_time(ring, 600.0);  // no measurable time
    begin_frame_time(ring, 700.0);
    record_frame_time(ring, 699.0);  // a clock that went back
    // Of the three frames, just the 0.25 ms one was stored.
    EXPECT_EQ(ring.next, 1);
    EXPECT_TRUE(std::isfinite(mean_frame_rate(ring)));
}

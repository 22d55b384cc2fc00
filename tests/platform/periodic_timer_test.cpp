#include "platform/periodic_timer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

TEST(periodic_timer, next_deadline_skips_missed_ticks) {
    struct row {
        std::int64_t previous, now, period;
        std::int64_t next;
        std::uint64_t skipped;
    };
    const row rows[] = {
        {100, 105, 15, 115, 0},  // on time
        {100, 114, 15, 115, 0},
        {100, 115, 15, 130, 1},  // exactly at the next deadline: it has passed
        {100, 160, 15, 175, 4},  // a slow tick: later deadlines of the grid, no burst
        {100, 1000100, 15, 1000105, 66666},
    };
    for (const row& r : rows) {
        std::uint64_t skipped = 99;
        EXPECT_EQ(next_tick_deadline(r.previous, r.now, r.period, skipped), r.next);
        EXPECT_EQ(skipped, r.skipped);
    }
}

TEST(periodic_timer, runs_stops_and_joins) {
    periodic_timer timer;
    std::atomic<int> calls{0};
    ASSERT_TRUE(start_periodic_timer(timer, 1, [&] { calls.fetch_add(1); }));
    EXPECT_FALSE(start_periodic_timer(timer, 1, [] {}));  // already running
    for (int i = 0; i < 2000 && calls.load() < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    stop_periodic_timer(timer);
    EXPECT_FALSE(timer.thread.joinable());
    const int after_stop = calls.load();
    EXPECT_GE(after_stop, 3);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(calls.load(), after_stop);
    stop_periodic_timer(timer);                          // a second stop is harmless
    EXPECT_TRUE(start_periodic_timer(timer, 1, [] {}));  // and it can start again
    stop_periodic_timer(timer);
}

TEST(periodic_timer, slow_callback_skips_instead_of_bursting) {
    periodic_timer timer;
    std::atomic<int> calls{0};
    ASSERT_TRUE(start_periodic_timer(timer, 2, [&] {
        calls.fetch_add(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(9));
    }));
    for (int i = 0; i < 4000 && calls.load() < 4; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    stop_periodic_timer(timer);
    // Every 9 ms callback passes over at least 4 deadlines of the 2 ms grid.
    EXPECT_GE(timer.skipped.load(), 4u * (timer.ticks.load() - 1));
    EXPECT_FALSE(start_periodic_timer(timer, 0, [] {}));
}

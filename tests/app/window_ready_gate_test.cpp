#include "app/window_ready_gate.h"

#include <gtest/gtest.h>

#include <thread>

// One gate per process: the cases run in this order in one test.
TEST(window_ready_gate, waits_until_open_gives_up_on_stop_and_close) {
    std::atomic<bool> stop{false};
    EXPECT_FALSE(window_ready());
    // A stop request ends the wait of a receive loop whose window never came.
    std::atomic<bool> stopped_result{true};
    std::thread stopping([&] { stopped_result = wait_for_window_ready(stop); });
    stop = true;
    stopping.join();
    EXPECT_FALSE(stopped_result.load());

    stop = false;
    std::atomic<bool> opened_result{false};
    std::thread waiter([&] { opened_result = wait_for_window_ready(stop); });
    open_window_ready_gate();
    waiter.join();
    EXPECT_TRUE(opened_result.load());
    EXPECT_TRUE(window_ready());
    EXPECT_TRUE(wait_for_window_ready(stop));  // once open it stays open

    close_window_ready_gate();
    EXPECT_FALSE(window_ready());
    EXPECT_FALSE(wait_for_window_ready(stop));
    open_window_ready_gate();  // shutdown is final
    EXPECT_FALSE(window_ready());
}

#pragma once
// A periodic callback on a thread of its own, paced by absolute monotonic deadlines so that the
// period does not drift; a tick that comes too late is skipped rather than made up in a burst.
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

struct periodic_timer {
    std::thread thread;
    std::atomic<bool> running{false};
    std::atomic<std::uint64_t> ticks{0};    // callbacks run
    std::atomic<std::uint64_t> skipped{0};  // deadlines passed over
};

// Monotonic nanoseconds.
std::int64_t monotonic_now_ns();

// The deadline after `previous` that still lies ahead of `now`: previous + period when that is
// in the future, else the first deadline of the same grid after now. skipped receives how many
// deadlines of the grid were passed over.
std::int64_t next_tick_deadline(std::int64_t previous, std::int64_t now, std::int64_t period,
                                std::uint64_t& skipped);

// False when the timer already runs or the period is not positive.
bool start_periodic_timer(periodic_timer& timer, int period_ms, std::function<void()> callback);

// Stops and joins the thread; returns within one period plus the callback in progress.
// Safe to call when the timer is not running.
void stop_periodic_timer(periodic_timer& timer);

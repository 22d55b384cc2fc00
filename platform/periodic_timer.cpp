/*
 * Runs a callback on its own thread, sleeping until absolute points on a grid that begins one
 * period after the thread starts. After each callback the next point still ahead is worked out,
 * and those already past are counted, not run. Stopping clears a flag that the thread reads after
 * each sleep, then joins it.
 */
#include "platform/periodic_timer.h"

#include <time.h>

#include <cerrno>

std::int64_t monotonic_now_ns() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

std::int64_t next_tick_deadline(std::int64_t previous, std::int64_t now, std::int64_t period,
                                std::uint64_t& skipped) {
    skipped = 0;
    std::int64_t next = previous + period;
    if (next > now) return next;
    // With previous 100, period 10 and now 135, next is 110, late is 25 / 10 + 1 = 3, and the
    // result is 140.
    const std::int64_t late = (now - next) / period + 1;
    skipped = static_cast<std::uint64_t>(late);
    return next + late * period;
}

namespace {

void sleep_until_ns(std::int64_t deadline) {
    timespec when{};
    when.tv_sec = static_cast<time_t>(deadline / 1000000000);
    when.tv_nsec = static_cast<long>(deadline % 1000000000);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &when, nullptr) == EINTR) {
    }
}

}  // namespace

bool start_periodic_timer(periodic_timer& timer, int period_ms, std::function<void()> callback) {
    if (period_ms <= 0 || timer.thread.joinable()) return false;
    timer.running.store(true);
    const std::int64_t period = static_cast<std::int64_t>(period_ms) * 1000000;
    // The thread refers to timer itself, so timer must stay in place until the thread is joined.
    timer.thread = std::thread([&timer, period, callback = std::move(callback)] {
        std::int64_t deadline = monotonic_now_ns() + period;
        while (true) {
            sleep_until_ns(deadline);
            if (!timer.running.load()) break;
            callback();
            timer.ticks.fetch_add(1);
            std::uint64_t passed = 0;
            deadline = next_tick_deadline(deadline, monotonic_now_ns(), period, passed);
            if (passed) timer.skipped.fetch_add(passed);
        }
    });
    return true;
}

void stop_periodic_timer(periodic_timer& timer) {
    timer.running.store(false);
    if (timer.thread.joinable()) timer.thread.join();
}

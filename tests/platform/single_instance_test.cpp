/*
 * Forks a child that asks for the instance name its parent holds: the child must be told that
 * another is running, and the parent must then see one raise request. Once released, the name can
 * be acquired again.
 */
#include "platform/single_instance.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

// The process id keeps test runs at the same time from sharing a name.
std::string unique_name() {
    return "CelvanTestInstance" + std::to_string(getpid());
}

}  // namespace

TEST(single_instance, second_process_asks_the_first_to_raise) {
    std::string error;
    const std::string name = unique_name();
    ASSERT_EQ(acquire_single_instance(name, error), instance_check_result::first) << error;
    EXPECT_FALSE(take_raise_request());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string child_error;
        // The child inherited the held socket; it must not count as the holder.
        release_single_instance();
        const auto result = acquire_single_instance(name, child_error);
        // _exit leaves without returning into the rest of the test; the exit status carries the
        // result to the parent.
        _exit(result == instance_check_result::other_running ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    bool raised = false;
    // The request may not be visible at once, so poll up to 200 times, 5 ms apart.
    for (int i = 0; i < 200 && !raised; ++i) {
        raised = take_raise_request();
        if (!raised) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(raised);
    EXPECT_FALSE(take_raise_request());  // one request, one raise
    release_single_instance();
    // Released: the name is free for the next instance.
    EXPECT_EQ(acquire_single_instance(name, error), instance_check_result::first);
    release_single_instance();
    EXPECT_FALSE(take_raise_request());
}

// The harness's bookkeeping of the processes it starts: an exit status is read once from the
// system and kept, and waiting on one process never reaps another.
#include <gtest/gtest.h>

#include "program_harness.h"

namespace {

pid_t child_exiting_with(int code) {
    const pid_t pid = fork();
    if (pid == 0) _exit(code);
    return pid;
}

}  // namespace

TEST(program_harness, an_ended_program_keeps_its_status_and_reaps_no_other_process) {
    program ended, other;
    ended.pid = child_exiting_with(3);
    other.pid = child_exiting_with(5);
    ASSERT_GT(ended.pid, 0);
    ASSERT_GT(other.pid, 0);
    EXPECT_EQ(ended.wait_exit(exit_timeout), 3);
    // Asked again (close_program after a quit does): the same status, and the other process
    // is left to its own wait.
    EXPECT_EQ(ended.wait_exit(exit_timeout), 3);
    EXPECT_EQ(other.wait_exit(exit_timeout), 5);
}

TEST(program_harness, a_program_that_never_started_has_not_ended) {
    program never;
    EXPECT_EQ(never.wait_exit(1s), -1);
}

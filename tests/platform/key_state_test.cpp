/*
 * Feeds key events through set_key_down and reads them with query_key_state, whose result has
 * 0x8000 while the key is held and 0x0001 for a press since the last query. Reading uses up the
 * press bit.
 */
#include "platform/key_state.h"

#include <gtest/gtest.h>

TEST(key_state, held_and_pressed_since_last_query) {
    release_all_keys();
    // Key state is shared between tests, so this query discards any press left over.
    query_key_state('A');
    EXPECT_EQ(query_key_state('A'), 0);
    set_key_down('A', true);
    EXPECT_EQ(query_key_state('A'), 0x8001);
    EXPECT_EQ(query_key_state('A'), 0x8000);  // still held, press already reported
    set_key_down('A', false);
    EXPECT_EQ(query_key_state('A'), 0);
    // A tap between two queries is not lost.
    set_key_down(vk_space, true);
    set_key_down(vk_space, false);
    EXPECT_EQ(query_key_state(vk_space), 0x0001);
    EXPECT_EQ(query_key_state(vk_space), 0);
    set_key_down(vk_left, true);
    release_all_keys();
    EXPECT_EQ(query_key_state(vk_left) & 0x8000, 0);
}

TEST(key_state, out_of_range_keys_are_ignored) {
    set_key_down(-1, true);
    set_key_down(virtual_key_count, true);
    EXPECT_EQ(query_key_state(-1), 0);
    EXPECT_EQ(query_key_state(virtual_key_count), 0);
}

/*
 * Checks how raw joystick axes are scaled and how a controller is found, read and lost while the
 * program runs. The second test attaches a virtual SDL device after opening the controller module,
 * sets its axes and buttons, and expects the next reading to show them scaled. Detaching the
 * device must make reading fail again.
 */
#include "platform/game_controller.h"

#include <SDL.h>
#include <gtest/gtest.h>

// The raw range is lopsided, yet both ends, 32767 and -32768, must give exactly full deflection,
// 1000 and -1000.
TEST(game_controller, axis_scale) {
    const int rows[][2] = {{0, 0}, {32767, 1000}, {-32768, -1000}, {16384, 500}, {-16384, -500}};
    for (const auto& r : rows) EXPECT_EQ(scale_controller_axis(r[0]), r[1]) << r[0];
}

// A virtual joystick stands in for a device: it is found when attached, read through the same
// path as a real one, and dropped when it goes away.
TEST(game_controller, reads_a_virtual_joystick_plugged_in_later) {
    ASSERT_TRUE(open_game_controller());
    game_controller_reading reading;
    // Holds only on a machine without a real joystick, so it is skipped when one is plugged in.
    if (SDL_NumJoysticks() == 0) {
        EXPECT_FALSE(read_game_controller(reading));
    }
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 4, 16, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* device = SDL_JoystickOpen(index);
    ASSERT_NE(device, nullptr);
    SDL_JoystickSetVirtualAxis(device, 0, 32767);
    SDL_JoystickSetVirtualAxis(device, 1, -32768);
    SDL_JoystickSetVirtualAxis(device, 2, 0);
    SDL_JoystickSetVirtualAxis(device, 3, 16384);
    SDL_JoystickSetVirtualButton(device, 15, 1);
    // Values set on a virtual joystick become visible to readers only after an update.
    SDL_JoystickUpdate();
    ASSERT_TRUE(read_game_controller(reading));
    EXPECT_TRUE(game_controller_attached());
    EXPECT_EQ(reading.x, 1000);
    EXPECT_EQ(reading.y, -1000);
    EXPECT_EQ(reading.z, 0);
    EXPECT_EQ(reading.rz, 500);
    EXPECT_NE(reading.buttons[15], 0);
    EXPECT_EQ(reading.buttons[0], 0);
    EXPECT_EQ(reading.buttons[16], 0);
    SDL_JoystickClose(device);
    SDL_JoystickDetachVirtual(index);
    EXPECT_FALSE(read_game_controller(reading));
    close_game_controller();
}

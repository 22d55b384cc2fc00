/*
 * Polls one joystick through SDL and turns its axes and buttons into a reading.
 * open_game_controller has to succeed first, because the attach test and the read return false
 * until the subsystem is up. Both then look for a device themselves, so a joystick plugged in or
 * swapped later is found without another open call. The handle and the flag are shared, and the
 * functions that use them from outside take the same lock.
 */
#include "platform/game_controller.h"

#include <SDL.h>

#include <mutex>

namespace {

std::mutex controller_lock;
bool subsystem_open = false;
SDL_Joystick* joystick = nullptr;

void close_joystick() {
    if (joystick) SDL_JoystickClose(joystick);
    joystick = nullptr;
}

// The first joystick that opens; called with the lock held.
void open_first_joystick() {
    // Updating first lets SDL notice a device that was pulled out, so the stale handle is closed
    // and the scan can open another one in the same call.
    SDL_JoystickUpdate();
    if (joystick && !SDL_JoystickGetAttached(joystick)) close_joystick();
    if (joystick) return;
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count && !joystick; ++i) joystick = SDL_JoystickOpen(i);
}

}  // namespace

int scale_controller_axis(int raw) {
    // The fraction is dropped: 16384 gives 16384000 / 32767 = 500, and -32768 gives -1000.
    const long long scaled = static_cast<long long>(raw) * 1000 / 32767;
    return scaled < -1000 ? -1000 : scaled > 1000 ? 1000 : static_cast<int>(scaled);
}

bool open_game_controller() {
    std::lock_guard<std::mutex> hold(controller_lock);
    if (subsystem_open) return true;
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    subsystem_open = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
    return subsystem_open;
}

void close_game_controller() {
    std::lock_guard<std::mutex> hold(controller_lock);
    close_joystick();
    if (subsystem_open) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    subsystem_open = false;
}

bool game_controller_attached() {
    std::lock_guard<std::mutex> hold(controller_lock);
    if (!subsystem_open) return false;
    open_first_joystick();
    return joystick != nullptr;
}

// On false the reading is left untouched; on true, axes and buttons the device lacks read 0.
bool read_game_controller(game_controller_reading& reading) {
    std::lock_guard<std::mutex> hold(controller_lock);
    if (!subsystem_open) return false;
    open_first_joystick();
    if (!joystick) return false;
    const int axes = SDL_JoystickNumAxes(joystick);
    // The gamepad layout: X and Y on the left stick, Z and Rz on the right one.
    auto axis = [&](int index) {
        return index < axes ? scale_controller_axis(SDL_JoystickGetAxis(joystick, index)) : 0;
    };
    reading.x = axis(0);
    reading.y = axis(1);
    reading.z = axis(2);
    reading.rz = axis(3);
    reading.buttons.fill(0);
    const int buttons = SDL_JoystickNumButtons(joystick);
    for (int i = 0; i < buttons && i < static_cast<int>(reading.buttons.size()); ++i)
        reading.buttons[i] = SDL_JoystickGetButton(joystick, i) ? 0x80 : 0;
    return true;
}

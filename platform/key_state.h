#pragma once
// The keyboard as the 15 ms tick polls it: one entry per virtual key (virtual-key numbering:
// letters and digits by their ASCII upper-case code, the rest below), fed from the window's key
// events on the main thread and read from any thread.
#include <cstdint>

enum virtual_key : int {
    vk_back = 0x08,
    vk_tab = 0x09,
    vk_return = 0x0D,
    vk_shift = 0x10,
    vk_control = 0x11,
    vk_menu = 0x12,
    vk_pause = 0x13,
    vk_escape = 0x1B,
    vk_space = 0x20,
    vk_prior = 0x21,
    vk_next = 0x22,
    vk_end = 0x23,
    vk_home = 0x24,
    vk_left = 0x25,
    vk_up = 0x26,
    vk_right = 0x27,
    vk_down = 0x28,
    vk_insert = 0x2D,
    vk_delete = 0x2E,
    vk_numpad0 = 0x60,
    vk_multiply = 0x6A,
    vk_add = 0x6B,
    vk_subtract = 0x6D,
    vk_decimal = 0x6E,
    vk_divide = 0x6F,
    vk_f1 = 0x70,
    vk_f12 = 0x7B,
    vk_oem_plus = 0xBB,
    vk_oem_comma = 0xBC,
    vk_oem_minus = 0xBD,
    vk_oem_period = 0xBE,
};

constexpr int virtual_key_count = 256;

// Out-of-range keys are ignored.
void set_key_down(int key, bool down);
// Bit 0x8000: held now. Bit 0x0001: went down since the previous query of this key (the query
// clears it).
std::uint16_t query_key_state(int key);
// All keys up, e.g. when the window loses the focus and its key-up events go elsewhere.
void release_all_keys();

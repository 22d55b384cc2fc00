#pragma once
// A record of the nearby-galaxy catalogue as its file holds it, for tests that write one.
#include <cstdint>
#include <string>

#include "foundation/record_bytes.h"

inline std::string galaxy_record(float ra, float dec, float distance, float size, unsigned char cls,
                                 unsigned char group, char letter, std::int32_t number) {
    std::string r;
    for (float f : {ra, dec, distance, size, 0.0f}) append_le_f32(r, f);
    r += static_cast<char>(cls);
    r += static_cast<char>(group);
    r += letter;
    append_le_u32(r, static_cast<std::uint32_t>(number));
    return r;
}

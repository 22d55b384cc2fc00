#include "solar_system/planetary_series.h"

bool read_cf96(const std::string&) { return false; }
bool cf96_position(int, double, vec3d& position_au) {
    position_au = {};
    return false;
}

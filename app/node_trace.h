#pragma once
// One line of text per node message, the same on both ends: with CELVAN_TRACE set the controller
// traces "sent <line>" for every message it sends and a display machine "applied <line>" for
// every message it has applied, so that the settings of a whole show can be compared from
// outside. Settings read "<what> = <value>"; floats carry 9 and doubles 17 significant digits,
// so equal text means equal values.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/math_types.h"

// The draw commands (3 and 4) follow every change and say nothing about settings: not traced.
bool traced_node_command(int code);

std::string describe_node_command(int code);
std::string describe_byte_setting(int id, int value);
std::string describe_body_flags(int group, int flags);
std::string describe_int_setting(int id, std::int32_t value);
std::string describe_float_setting(int id, float value);
std::string describe_double_setting(int id, double value);
std::string describe_target_point(double x, double y, double z);
std::string describe_media_position(std::int64_t position);
std::string describe_blob(int kind, const std::uint8_t* data, std::size_t length);
std::string describe_camera(const quatd& orientation);
std::string describe_surface_angles(float azimuth, float altitude);

#pragma once
// A fresh solar system and clock for each test: the global state as it is at start-up.
#include <gtest/gtest.h>

#include <cmath>
#include <mutex>

#include "foundation/astro.h"
#include "foundation/units.h"
#include "solar_system/planets.h"
#include "solar_system/time_hub.h"

class fresh_solar_system : public ::testing::Test {
  protected:
    void SetUp() override {
        solar_system = solar_system_state{};
        current_magnification_row = 0;
        simulation_time.current_jd = 0;
        simulation_time.pending_jd = 0;
        simulation_time.pending = false;
        init_planet_elements();
    }
    void TearDown() override { current_magnification_row = 0; }

    static void run_update(double jd, bool forced, bool force_orientations = false) {
        std::lock_guard<std::mutex> lock(scene_lock);
        update_time(jd, forced, force_orientations);
    }
};

inline double au_pc() {
    return parsecs_per_au;
}
inline double km_pc() {
    return parsecs_per_km;
}

inline vec3d minus(const vec3d& a, const vec3d& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline double norm(const vec3d& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}
inline double dot3(const vec3d& a, const vec3d& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline vec3d cross3(const vec3d& a, const vec3d& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double angle_deg(const vec3d& a, const vec3d& b) {
    return std::atan2(norm(cross3(a, b)), dot3(a, b)) * 180.0 / 3.14159265358979323846;
}
// Signed difference a - b of two angles in degrees, in [-180, 180).
inline double angle_difference(double a, double b) {
    return std::remainder(a - b, 360.0);
}
// Ecliptic longitude and latitude (degrees) of a scene vector.
inline void ecliptic_lon_lat(const vec3d& v, double& lon, double& lat) {
    lon = std::atan2(v.y, v.x) * 180.0 / 3.14159265358979323846;
    lat = std::asin(v.z / norm(v)) * 180.0 / 3.14159265358979323846;
}

#pragma once
// Render tests of the bodies: small made-up textures written by the test and loaded through
// the program's loader, the scene object list holding only the bodies under test, and a frame
// in which every other drawer is left out.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/math_types.h"
#include "render_harness.h"
#include "solar_system/scene_objects.h"

class body_render : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Space view of target id, seen from direction `from` (scene frame, need not be unit) with
    // the given view distance; up is as near the ecliptic north as it can be.
    void look_at(int target_id, const vec3d& from, double view_distance);
    // The pixel (x, y from the bottom) where the scene point p falls in the last frame; false
    // when it lies behind the eye.
    bool project(const vec3d& p, int& x, int& y) const;
    void list_bodies(const std::vector<object_ref>& entries);

    render_harness harness;
    std::vector<object_ref> saved_list;
};

// 1 January 2024, 0h UT.
constexpr double body_test_date = 2460310.5;

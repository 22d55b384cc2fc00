#pragma once
// A fixture whose star catalogue is three stars at known places (HIP 1, 2, 3); the program's
// own table comes back after each test.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "deep_sky/star_catalogue.h"
#include "foundation/math3d.h"

class three_star_table : public ::testing::Test {
  public:
    void SetUp() override {
        saved_table = star_table;
        saved_index = hip_index;
        star_table.clear();
        hip_index.clear();
        add(1, {10, 0, 0});
        add(2, {0, 20, 0});
        add(3, {0, 0, -30});
    }
    void TearDown() override {
        star_table = saved_table;
        hip_index = saved_index;
    }
    void add(std::int32_t hip, const vec3d& position) {
        star_record s;
        s.hip = hip;
        s.position = position;
        hip_index[hip] = star_table.size();
        star_table.push_back(s);
    }
    std::vector<star_record> saved_table;
    std::map<std::int32_t, std::size_t> saved_index;
};

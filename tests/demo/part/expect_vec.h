// expect_vec: checks a vector's three coordinates, naming the vector on a failure.
#pragma once

#include "demo/toolkit/vec_math.h"

#include <gtest/gtest.h>

#include <string>

inline void expect_vec(const vec3 &v, float x, float y, float z, const std::string &what)
{
    EXPECT_FLOAT_EQ(v.x, x) << what;
    EXPECT_FLOAT_EQ(v.y, y) << what;
    EXPECT_FLOAT_EQ(v.z, z) << what;
}

// gl_fixture: the base of tests that draw with OpenGL (gl_target.h): it makes the context
// and skips the test, saying why, when no context can be made (no X display, no OpenGL
// driver).
#pragma once

#include "tests/support/gl_target.h"

#include <gtest/gtest.h>

// For tests that draw: the context made and current, or the test skipped with the reason.
class gl_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!gl_.ok())
            GTEST_SKIP() << "no OpenGL context can be made here: " << gl_.reason();
    }
    gl_test_context gl_;
};

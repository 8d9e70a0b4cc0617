// gl_fixture: the base of tests that draw with OpenGL (gl_target.h): it makes the context
// and skips the test, saying why, when no context can be made (no X display, no OpenGL
// driver).
#pragma once

#include "tests/support/gl_target.h"

#include <gtest/gtest.h>

#include <cstdlib>

// Mesa's software rasteriser, left to itself, starts worker, compute and shader-cache threads
// that live as long as the X connection, so until the program's exit, where the leak checker
// stops every thread to scan memory and can fail on theirs. Tests draw small targets and
// need none of them: the driver is asked, before any test starts it, to draw on the calling
// thread and to keep no shader cache (unless the environment already says otherwise).
inline const bool gl_driver_without_threads = [] {
    setenv("LP_NUM_THREADS", "0", 0);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    return true;
}();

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

// The rotozoom tests' deck: a 64 x 48 frame on deck row 1, the built-in blend table, and an
// empty picture list that a test fills with registered pictures of other owners.
#pragma once

#include "gfx/tables.h"
#include "sources/module_procs.h"
#include "sources/rotozoom/rotozoom.h"
#include "tests/support/picture_world.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <cstdint>

class RotozoomTest : public ::testing::Test {
public:
    static constexpr int32_t W = 64, H = 48;

protected:
    source_env env{W, H};
    picture_world world;
    source_deck deck{env, rotozoom_proc, 1};

    void SetUp() override
    {
        coltab_fill_default();
        rotozoom_pictures.count = 0;
    }
    void TearDown() override { rotozoom_pictures.count = 0; }

    // Loads the module (reading a list file only where the test made a data tree), collects
    // the registered pictures and resets.
    void start()
    {
        deck.load("rotozoom");
        deck.send(module_msg_all_loaded);
        deck.reset();
    }

    rotozoom_state &inst() { return deck.instance_as<rotozoom_state>(); }
};

// The lumatron tests' deck: a 32 x 16 frame on deck row 1, the built-in blend table, and an
// empty picture list that a test fills with registered pictures of other owners.
#pragma once

#include "gfx/tables.h"
#include "sources/lumatron/lumatron.h"
#include "sources/module_procs.h"
#include "tests/support/picture_world.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <cstdint>

class LumatronTest : public ::testing::Test {
public:
    static constexpr int32_t W = 32, H = 16;

protected:
    source_env env{W, H};
    picture_world world;
    source_deck deck{env, lumatron_proc, 1};

    void SetUp() override
    {
        coltab_fill_default();
        lumatron_pictures.count = 0;
    }
    void TearDown() override
    {
        lumatron_pictures.count = 0;
        deck.send(module_msg_shutdown);
    }

    // Collects the registered pictures and resets.
    void start()
    {
        deck.load("lumatron");
        deck.send(module_msg_all_loaded);
        deck.reset();
    }

    lumatron_state &inst() { return deck.instance_as<lumatron_state>(); }
};

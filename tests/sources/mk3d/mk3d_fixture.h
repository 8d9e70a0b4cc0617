// mk3d_fixture.h: the mk-3d source in a test: a data folder with a model list and small
// models, the engine around one deck, the registry's pictures and the log.
#pragma once

#include "core/mixer_state.h"
#include "sources/kit/shared_values.h"
#include "sources/mk3d/mk3d.h"
#include "sources/module_procs.h"
#include "tests/support/log_capture.h"
#include "tests/support/model3d_bytes.h"
#include "tests/support/picture_world.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// A tetrahedron whose four points are scaled by s: (s, 0, 0), (0, s, 0), (0, 0, s), (-s, -s, -s).
inline std::vector<uint8_t> tetrahedron_bytes(float s)
{
    return model3d_bytes({{s, 0, 0}, {0, s, 0}, {0, 0, s}, {-s, -s, -s}}, {{0, 1, 2}, {0, 1, 3}, {1, 2, 3}, {0, 2, 3}});
}

class mk3d_world {
public:
    source_env env{64, 48};
    source_data_tree tree;
    picture_world pictures;
    log_capture log;

    mk3d_world()
    {
        shared_values_reset();
        mixer_state = {};
    }
    ~mk3d_world()
    {
        shared_values_reset();
        mixer_state = {};
    }

    // Writes "3dview\list.txt" and the tetrahedra its lines name (each of the given files).
    void list(const std::string &text, const std::vector<std::string> &models = {})
    {
        tree.put("3dview\\list.txt", text);
        float s = 10;
        for (const std::string &m : models) {
            tree.put("3dview\\" + m, tetrahedron_bytes(s));
            s += 10;
        }
    }
};

// One deck of mk-3d on row 1 in a mk3d_world, for the tests of one deck.
class mk3d_deck_test : public ::testing::Test {
protected:
    mk3d_world world;
    source_deck deck{world.env, mk3d_proc, 1};

    mk3d_state &st() { return deck.instance_as<mk3d_state>(); }

    // Loads the list, sends message 13 and resets the deck.
    void start(const std::string &list, const std::vector<std::string> &models = {})
    {
        world.list(list, models);
        ASSERT_TRUE(deck.load("mk-3d"));
        deck.send(module_msg_all_loaded);
        deck.reset();
    }
};

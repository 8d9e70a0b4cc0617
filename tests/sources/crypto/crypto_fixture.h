// The crypto source's tests: a deck at 640 x 480 in a fresh data tree, loaded and reset.
#pragma once

#include "sources/crypto/crypto.h"
#include "sources/module_procs.h"
#include "tests/support/source_harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

class CryptoTest : public ::testing::Test {
protected:
    static constexpr int32_t W = 640, H = 480;
    source_env env{W, H};
    source_data_tree tree;
    source_deck deck{env, crypto_proc, 1};

    void SetUp() override
    {
        std::memset(&crypto_working, 0, sizeof crypto_working); // no mouse or request left from another test
        ASSERT_TRUE(deck.load("crypto"));
        deck.reset();
    }
    crypto_state &working() { return deck.working_as<crypto_state>(); }
    crypto_state &instance() { return deck.instance_as<crypto_state>(); }
    std::string file(const std::string &name) const
    {
        const std::vector<uint8_t> bytes = tree.get(name);
        return std::string(bytes.begin(), bytes.end());
    }
};

// The number of times part occurs in text.
inline int count_of(const std::string &text, const std::string &part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

// The processor's identification, checked against what the kernel tells in /proc/cpuinfo.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// The value of the first "key : value" line of /proc/cpuinfo with that key; "" when none.
std::string cpuinfo(const std::string &key)
{
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string k = line.substr(0, colon);
        k.erase(k.find_last_not_of(" \t") + 1);
        if (k == key)
            return colon + 2 <= line.size() ? line.substr(colon + 2) : "";
    }
    return "";
}

TEST(Processor, IdentityMatchesTheKernelsAccount)
{
    char vendor[13];
    uint32_t sig = 0;
    sys_cpu_identify(vendor, &sig);
    const std::string kernel_vendor = cpuinfo("vendor_id");
    if (kernel_vendor.empty())
        GTEST_SKIP() << "no /proc/cpuinfo";
    EXPECT_EQ(std::string(vendor), kernel_vendor);
    // The kernel shows the family plus the extended family, and for families 6 and 15 the
    // model plus the extended model times 16.
    const int family = (sig >> 8) & 0xF, model = (sig >> 4) & 0xF;
    const int shown_family = family + (family == 15 ? static_cast<int>((sig >> 20) & 0xFF) : 0);
    const int shown_model = model + (family == 6 || family == 15 ? static_cast<int>((sig >> 16) & 0xF) << 4 : 0);
    EXPECT_EQ(std::to_string(shown_family), cpuinfo("cpu family"));
    EXPECT_EQ(std::to_string(shown_model), cpuinfo("model"));
}

TEST(Processor, CountersAdvance)
{
    const uint64_t t0 = sys_cpu_timestamp();
    const int64_t c0 = sys_precise_ticks();
    sys_sleep_ms(5);
    EXPECT_GT(sys_cpu_timestamp(), t0);
    EXPECT_GE(sys_precise_ticks() - c0, sys_precise_frequency() * 5 / 1000);
}

} // namespace

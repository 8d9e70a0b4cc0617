// The processor's model name from vendor and signature, and the counter rate.
#include "app/cpu_info.h"

#include "tests/support/log_capture.h"

#include <gtest/gtest.h>


namespace {

// Builds the signature by shifting each field into place without masking: signature(6, 15) is
// 0x6F3. A family above 15 therefore spills out of its four bits. signature(16, 0) gives 0x1003,
// whose family field reads 0, and the table uses that as a case of its own.
uint32_t signature(uint32_t family, uint32_t model, uint32_t ext_family = 0, uint32_t ext_model = 0)
{
    return (ext_family << 20) | (ext_model << 16) | (family << 8) | (model << 4) | 0x3; // stepping 3
}

struct name_case {
    const char *vendor;
    uint32_t signature;
    const char *name;
    // Goes with the bare name "unknown" only. A name such as "INTEL unknown fam=6" still tells the
    // family, and its row expects an empty log.
    bool logged;
};

TEST(CpuInfo, ModelNamesByVendorFamilyAndModel)
{
    // Neighbouring rows pin down where the extended family matters. Intel family 15 model 1 gives
    // three results for extended families 0, 1 and 2. AMD model 12 keeps its name with extended
    // family 8, while model 5 loses it.
    const name_case cases[] = {
        {"GenuineIntel", signature(4, 0), "INTEL 486 DX-25/33", false},
        {"GenuineIntel", signature(4, 9), "INTEL 486 DX4-WB", false},
        {"GenuineIntel", signature(4, 6), "INTEL 486 Unknown", false},
        {"GenuineIntel", signature(5, 4), "INTEL Pentium MMX", false},
        {"GenuineIntel", signature(5, 5), "INTEL Unknown fam=5", false},
        {"GenuineIntel", signature(6, 15), "INTEL Core 2 Duo", false},
        {"GenuineIntel", signature(6, 10), "INTEL Pentium III (0.18um)", false},
        {"GenuineIntel", signature(6, 0), "INTEL unknown fam=6", false},
        {"GenuineIntel", signature(6, 12), "INTEL unknown fam=6", false},
        {"GenuineIntel", signature(7, 0), "INTEL Itanium", false},
        {"GenuineIntel", signature(15, 0), "INTEL Pentium IV (0.18 um)", false},
        {"GenuineIntel", signature(15, 1), "INTEL Pentium IV (0.18 um)", false},
        {"GenuineIntel", signature(15, 2), "INTEL Pentium IV (0.13 um)", false},
        {"GenuineIntel", signature(15, 3), "INTEL Pentium IV (0.09 um)", false},
        {"GenuineIntel", signature(15, 4), "INTEL Pentium IV", false},
        {"GenuineIntel", signature(15, 1, 1), "INTEL Itanium 2 (IA-64)", false},
        {"GenuineIntel", signature(15, 1, 2), "unknown", true},
        {"GenuineIntel", signature(3, 0), "unknown", true},
        {"AuthenticAMD", signature(4, 14), "AMD Am5x86-WT", false},
        {"AuthenticAMD", signature(4, 0), "unknown", true},
        {"AuthenticAMD", signature(5, 2), "AMD K5", false},
        {"AuthenticAMD", signature(5, 13), "AMD K6-3+", false},
        {"AuthenticAMD", signature(5, 4), "unknown", true},
        {"AuthenticAMD", signature(6, 10), "AMD Athlon Barton", false},
        {"AuthenticAMD", signature(6, 5), "unknown", true},
        {"AuthenticAMD", signature(15, 3), "AMD Athlon 64x2 dual", false},
        {"AuthenticAMD", signature(15, 4), "AMD Turion 64", false},
        {"AuthenticAMD", signature(15, 12), "AMD Athlon 64", false},
        {"AuthenticAMD", signature(15, 12, 8), "AMD Athlon 64", false},
        {"AuthenticAMD", signature(15, 5), "AMD Athlon 64FX Operon", false},
        {"AuthenticAMD", signature(15, 5, 8), "unknown", true},
        {"AuthenticAMD", signature(15, 7), "unknown", true},
        {"AuthenticAMD", signature(16, 0), "unknown", true}, // family bits 0: 16 & 15
        {"CyrixInstead", signature(5, 4), "Cyrix", false},
        {"CentaurHauls", signature(6, 9), "Centaur", false},
        {"HygonGenuine", signature(15, 0, 9), "unknown", true},
        {"genuineintel", signature(6, 15), "unknown", true}, // exact comparison
    };
    for (const name_case &c : cases) {
        // Declared inside the loop so that a line logged for one row cannot count for the next.
        log_capture log;
        EXPECT_STREQ(cpu_model_name_of(c.vendor, c.signature), c.name) << c.vendor << " " << std::hex << c.signature;
        EXPECT_EQ(!log.lines().empty(), c.logged) << c.vendor << " " << std::hex << c.signature;
    }
}

TEST(CpuInfo, UnknownProcessorsAreLoggedWithTheirFields)
{
    log_capture log;
    // The lowest digit, 2, is the stepping and does not appear in the logged line. The fields are
    // logged as they stand in the signature: family 15 and extended family 10 stay apart and are
    // not summed to 25.
    EXPECT_STREQ(cpu_model_name_of("SomeVendorXY", 0x00A50F12u), "unknown");
    // Signature 0x00A50F12: family 15, model 1, extended family 10, extended model 5.
    EXPECT_TRUE(log.has("unknown cpu - vendor: SomeVendorXY family: 15 model: 1 family_ex: 10 model_ex: 5"));
    // Without this the line from the first call would still be in the capture during the second
    // check.
    log.clear();
    EXPECT_STREQ(cpu_model_name_of("AuthenticAMD", signature(5, 4)), "unknown");
    EXPECT_TRUE(log.has("unknown cpu - vendor: AuthenticAMD family: 5 model: 4 family_ex: 0 model_ex: 0"));
}

TEST(CpuInfo, CounterRateIsPlausible)
{
    // Between 100 MHz and 10 GHz in units of 2^20 Hz, measured over 50 ms.
    const int32_t rate = cpu_clock_measure_over(50);
    // 100 MHz / 2^20 is 95.4 and 10 GHz / 2^20 is 9536.7, hence the two bounds.
    EXPECT_GT(rate, 95);
    EXPECT_LT(rate, 9537);
}

} // namespace

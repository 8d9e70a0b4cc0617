// The processor's model name by vendor, family and model, and its time-stamp counter rate.
#include "app/cpu_info.h"

#include "core/log.h"
#include "platform/platform.h"

#include <cstring>

namespace {

// Splits a CPUID signature into its fields and looks the name up in tables per vendor and family.
// A null from a vendor's lookup means "no name here": cpu_model_name_of then logs the fields and
// answers "unknown". cpu_model_name feeds that lookup with the values of the running processor.
// The clock measurement is independent of it: it spins on the high-resolution counter for a set
// time and scales the time-stamp ticks that passed. No state is kept between calls.
struct signature_fields {
    int family, model, ext_family, ext_model;
};

// The fields stay raw: the extended parts are not added to family or model, and the lowest four
// bits are dropped. 0x6F6 gives family 6 and model 15, hence "INTEL Core 2 Duo". ext_model takes
// no part in choosing a name; it is only logged.
signature_fields fields_of(uint32_t signature)
{
    return {static_cast<int>((signature >> 8) & 0xF), static_cast<int>((signature >> 4) & 0xF),
            static_cast<int>((signature >> 20) & 0xFF), static_cast<int>((signature >> 16) & 0xF)};
}

// A name by model, null for a model not listed; other names the model's name when not null.
struct model_row {
    int model;
    const char *name;
};

// N comes from the array itself, so a table can grow without a count to keep in step. The first
// matching row wins.
template <size_t N>
const char *by_model(const model_row (&rows)[N], int model, const char *other)
{
    for (const model_row &r : rows)
        if (r.model == model)
            return r.name;
    return other;
}

const char *intel_name(const signature_fields &f)
{
    static const model_row fam4[] = {
        {0, "INTEL 486 DX-25/33"}, {1, "INTEL 486 DX-50"}, {2, "INTEL 486 SX"},  {3, "INTEL 486 DX2"},
        {4, "INTEL 486 SL"},       {5, "INTEL 486 SX2"},   {7, "INTEL 486 DX2-WB"}, {8, "INTEL 486 DX4"},
        {9, "INTEL 486 DX4-WB"},
    };
    static const model_row fam5[] = {
        {0, "INTEL Pentium 60/66 A-step"}, {1, "INTEL Pentium 60/66"},        {2, "INTEL Pentium 75-200"},
        {3, "INTEL OverDrive PODP5V83"},   {4, "INTEL Pentium MMX"},          {7, "INTEL Mobile Pentium 75-200"},
        {8, "INTEL Mobile Pentium MMX"},
    };
    static const model_row fam6[] = {
        {1, "INTEL Pentium Pro A-Step"},    {2, "INTEL Pentium Pro"},
        {3, "INTEL Pentium II Klamath"},    {5, "INTEL Pentium II Deschutes"},
        {6, "INTEL Celeron Mendocino"},     {7, "INTEL Pentium III Katmai"},
        {8, "INTEL Pentium III Coppermine"}, {9, "INTEL Mobile Pentium III"},
        {10, "INTEL Pentium III (0.18um)"}, {11, "INTEL Pentium III (0.13um)"},
        {15, "INTEL Core 2 Duo"},
    };
    // Families 4 to 6 pass a general name for unlisted models, so they never reach the log line; a
    // null from here does.
    switch (f.family) {
    case 4:
        return by_model(fam4, f.model, "INTEL 486 Unknown");
    case 5:
        return by_model(fam5, f.model, "INTEL Unknown fam=5");
    case 6:
        return by_model(fam6, f.model, "INTEL unknown fam=6");
    case 7:
        return "INTEL Itanium";
    case 15:
        // The extended family is settled first, because the model numbers below are read as
        // Pentium IV ones only when it is 0. 0xF29 has family 15, extended family 0 and model 2:
        // the 0.13 um name.
        if (f.ext_family == 1)
            return "INTEL Itanium 2 (IA-64)";
        if (f.ext_family != 0)
            return nullptr;
        if (f.model <= 1)
            return "INTEL Pentium IV (0.18 um)";
        if (f.model == 2)
            return "INTEL Pentium IV (0.13 um)";
        if (f.model == 3)
            return "INTEL Pentium IV (0.09 um)";
        return "INTEL Pentium IV";
    default:
        return nullptr;
    }
}

const char *amd_name(const signature_fields &f)
{
    static const model_row fam4[] = {
        {3, "AMD 486 DX2"}, {7, "AMD 486 DX2-WB"}, {8, "AMD 486 DX4"},
        {9, "AMD 486 DX4-WB"}, {14, "AMD Am5x86-WT"}, {15, "AMD Am5x86-WB"},
    };
    static const model_row fam5[] = {
        {0, "AMD K5 SSA5"}, {1, "AMD K5"},   {2, "AMD K5"},   {3, "AMD K5"},    {6, "AMD K6"},
        {7, "AMD K6"},      {8, "AMD K6-2"}, {9, "AMD K6-3"}, {13, "AMD K6-3+"},
    };
    static const model_row fam6[] = {
        {0, "AMD Athlon (25um)"},      {1, "AMD Athlon (25um)"},       {2, "AMD Athlon (18um)"},
        {3, "AMD Duron"},              {4, "AMD Athlon Thunderbird"},  {6, "AMD Athlon Palamino"},
        {7, "AMD Duron Morgan"},       {8, "AMD Athlon Thoroughbred"}, {10, "AMD Athlon Barton"},
    };
    static const model_row fam15[] = {
        {3, "AMD Athlon 64x2 dual"}, {4, "AMD Turion 64"}, {12, "AMD Athlon 64"},
    };
    // Unlike the Intel side, an unlisted model gives null here, so it is logged with its fields.
    switch (f.family) {
    case 4:
        return by_model(fam4, f.model, nullptr);
    case 5:
        return by_model(fam5, f.model, nullptr);
    case 6:
        return by_model(fam6, f.model, nullptr);
    case 15: {
        // The table comes before the extended family test: models 3, 4 and 12 get their name
        // whatever the extended family is, while model 5 needs it to be 0.
        if (const char *name = by_model(fam15, f.model, nullptr))
            return name;
        if (f.ext_family != 0)
            return nullptr;
        // Chosen by the model as well: of "AMD Athlon 64" (model 4) and "AMD Athlon 64FX
        // Operon" (model 5) only the second is left, since the row above names model 4.
        return f.model == 5 ? "AMD Athlon 64FX Operon" : nullptr;
    }
    default:
        return nullptr;
    }
}

} // namespace

// vendor is compared whole and with case, so it must be zero-terminated.
const char *cpu_model_name_of(const char *vendor, uint32_t signature)
{
    const signature_fields f = fields_of(signature);
    const char *name = nullptr;
    if (std::strcmp(vendor, "GenuineIntel") == 0)
        name = intel_name(f);
    else if (std::strcmp(vendor, "AuthenticAMD") == 0)
        name = amd_name(f);
    else if (std::strcmp(vendor, "CyrixInstead") == 0)
        name = "Cyrix";
    else if (std::strcmp(vendor, "CentaurHauls") == 0)
        name = "Centaur";
    if (name)
        return name;
    log_printf("unknown cpu - vendor: %s family: %d model: %d family_ex: %d model_ex: %d", vendor, f.family,
               f.model, f.ext_family, f.ext_model);
    return "unknown";
}

const char *cpu_model_name()
{
    // Twelve characters of CPUID vendor text and the terminating zero that strcmp needs.
    char vendor[13];
    uint32_t signature = 0;
    sys_cpu_identify(vendor, &signature);
    return cpu_model_name_of(vendor, signature);
}

int32_t cpu_clock_measure()
{
    return cpu_clock_measure_over(1000);
}

int32_t cpu_clock_measure_over(int32_t milliseconds)
{
    // Also keeps the division by milliseconds below from dividing by zero.
    if (milliseconds < 1)
        milliseconds = 1;
    const int64_t frequency = sys_precise_frequency();
    // Multiplied before dividing, so short spans keep their precision: 10,000,000 ticks a second
    // over 50 ms make 500,000.
    const int64_t span = frequency * milliseconds / 1000;
    const uint64_t t0 = sys_cpu_timestamp();
    const int64_t end = sys_precise_ticks() + span;
    // Spins instead of sleeping: the result is scaled by the time asked for, not the time that
    // really passed, so a late wake-up would inflate the rate.
    while (sys_precise_ticks() < end) {
    }
    const uint64_t t1 = sys_cpu_timestamp();
    // 300,000,000 ticks in 100 ms become 3,000,000,000 a second, and the shift by 20 turns that
    // into 2861, not 3000.
    const uint64_t per_second = (t1 - t0) * 1000 / static_cast<uint64_t>(milliseconds);
    return static_cast<int32_t>(static_cast<uint32_t>(per_second >> 20));
}

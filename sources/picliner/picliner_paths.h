// picliner_paths.h: the one place where a render chooses its drawing bodies.
//
// The vector width the processor allows (narrowed by tests through vector_lanes) and whether
// the blend table's rows are the built-in formula's are read here, once a render, and handed
// down as a picliner_paths value: the listing and drawing code below never reads them itself.
// The strategies that value selects, and the thresholds each is tried at, are tabled at the
// top of picliner.h.
#pragma once

#include <cstdint>

// The widest vector bodies a render may run: 128-bit (the baseline), 256-bit AVX2, 512-bit
// AVX-512 (F, BW, VL).
enum class picliner_lanes : uint8_t { sse2, avx2, avx512 };

struct picliner_paths {
    picliner_lanes lanes = picliner_lanes::sse2;
    bool built_in = false; // coltab_rows_built_in(128): the table's rows are the built-in formula's

    // The strip rows' strategies (settling, each pixel's last blends, the repeat tables, the
    // row ends) and the column bands: all of them multiply in 512-bit lanes by the formula.
    bool avx512_built_in() const { return built_in && lanes == picliner_lanes::avx512; }
    // The lanes a run of equal blends may take through the multiply bodies (the formula's):
    // none beyond the baseline with another table.
    picliner_lanes repeat_lanes() const { return built_in ? lanes : picliner_lanes::sse2; }
};

// The paths for a render now: the widest lanes allowed and the blend table as it stands.
picliner_paths picliner_paths_now();

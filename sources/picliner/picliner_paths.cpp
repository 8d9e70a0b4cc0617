// The only reader of the vector width and of the blend table's kind in picliner.
#include "sources/picliner/picliner_paths.h"

#include "gfx/tables.h"
#include "gfx/vector_lanes.h"

picliner_paths picliner_paths_now()
{
    picliner_paths paths;
    if (vector_lanes::avx512_lanes())
        paths.lanes = picliner_lanes::avx512;
    else if (vector_lanes::avx2_lanes())
        paths.lanes = picliner_lanes::avx2;
    paths.built_in = coltab_rows_built_in(128);
    return paths;
}

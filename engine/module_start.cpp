// The module table, module loading and the posteffects set-up at start.
#include "engine/module_start.h"

#include "core/config.h"
#include "core/decks.h"
#include "core/fields.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/modules.h"
#include "demo/part/nuv.h"
#include "gfx/imgcache.h"
#include "platform/platform.h"
#include "posteffects/posteffects.h"
#include "r3d/ytable.h"
#include "sources/module_procs.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr uint8_t S = module_kind_source;
constexpr uint8_t T = module_kind_tool;

// The rows as the program starts with them; modules_reset copies them back.
const module_entry registry_rows[module_count + 1] = {
    {black_proc, "black", "black", S, 0, {}, nullptr, 0},
    {kormel_proc, "kormel", "kormel", S, 4, {}, nullptr, 0},
    {starfield_proc, "starfield", "starfld", S, 0, {}, nullptr, 0},
    {rotozoom_proc, "rotozoom", "rotozum", S, 0, {}, nullptr, 0},
    {alfapic_proc, "alfapic", "alfapic", S, 0, {}, nullptr, 0},
    {mk3d_proc, "mk-3d", "mk-3d", S, 0, {}, nullptr, 0},
    {colors_proc, "colors", "colors", T, 0, {}, nullptr, 0},
    {launchpad_proc, "launchpad", "launchp", T, 0, {}, nullptr, 0},
    {painter_proc, "painter", "painter", T, 0, {}, nullptr, 0},
    {painter_proc, "painter", "painter", S, 0, {}, nullptr, 0},
    {gifmaker_proc, "gifmaker", "gifmake", T, 0, {}, nullptr, 0},
    {browser_proc, "browser", "browser", T, 0, {}, nullptr, 0},
    {clipboard_proc, "clipboard", "clipbrd", T, 0, {}, nullptr, 0},
    {shifter_proc, "shifter", "shifter", S, 0, {}, nullptr, 0},
    {render_proc, "render", "render", S, 0, {}, nullptr, 0},
    {capture_proc, "capture", "capture", S, 0, {}, nullptr, 0},
    {picblur_proc, "picblur", "picblur", S, 0, {}, nullptr, 0},
    {aviplay_proc, "aviplay", "aviplay", S, 0, {}, nullptr, 0},
    {picliner_proc, "picliner", "picline", S, 0, {}, nullptr, 0},
    {picblock_proc, "picblock", "picblck", S, 0, {}, nullptr, 0},
    {picslicer_proc, "picslicer", "picslic", S, 0, {}, nullptr, 0},
    {picwave_proc, "picwave", "picwave", S, 0, {}, nullptr, 0},
    {picmaze_proc, "picmaze", "picmaze", S, 0, {}, nullptr, 0},
    {picplasma_proc, "picplasma", "picplsm", S, 0, {}, nullptr, 0},
    {mkscheme_proc, "mk-schm", "mk-schm", S, 0, {}, nullptr, 0},
    {copper_proc, "copper", "copper", S, 0, {}, nullptr, 0},
    {banner_proc, "banner", "banner", S, 0, {}, nullptr, 0},
    {slider_proc, "slider", "slider", S, 0, {}, nullptr, 0},
    {mtadist_proc, "mtadist", "mtadist", S, 0, {}, nullptr, 0},
    {spectrum_proc, "spectrum", "spectrm", S, 0, {}, nullptr, 0},
    {msdos_proc, "ms-dos", "ms-dos", S, 0, {}, nullptr, 0},
    {typer_proc, "typer", "typer", S, 0, {}, nullptr, 0},
    {plasma_proc, "plasma", "plasma", S, 0, {}, nullptr, 0},
    {curves_proc, "curves", "curves", S, 0, {}, nullptr, 0},
    {poemviz_proc, "poemviz", "poemviz", S, 0, {}, nullptr, 0},
    {nocturn_proc, "nocturn", "nocturn", S, 0, {}, nullptr, 0},
    {pins400_proc, "400pins", "400pins", S, 0, {}, nullptr, 0},
    {strings_proc, "strings", "strings", S, 0, {}, nullptr, 0},
    {vectvid_proc, "vectvid", "vectvid", S, 0, {}, nullptr, 0},
    {extra3d_proc, "extra3d", "extra3d", S, 0, {}, nullptr, 0},
    {scratch_proc, "scratch", "scratch", S, 0, {}, nullptr, 0},
    {moxalogo_proc, "moxalogo", "moxalog", S, 0, {}, nullptr, 0},
    {lumatron_proc, "lumatron", "lumatrn", S, 0, {}, nullptr, 0},
    {genetron_proc, "genetron", "genetrn", S, 0, {}, nullptr, 0},
    {crypto_proc, "crypto", "crypto", S, 0, {}, nullptr, 0},
    {geoplay_proc, "geoplay", "geoplay", S, 0, {}, nullptr, 0},
    {btcriver_proc, "btcriver", "btcriver", S, 0, {}, nullptr, 0},
    {tomel_proc, "tomel", "tomel", S, 0, {}, nullptr, 0},
    {izocube_proc, "izocube", "izocube", S, 0, {}, nullptr, 0},
    {noise_proc, "noise", "noise", S, 0, {}, nullptr, 0},
    {gridconnect_proc, "gridconnect", "gridcon", S, 0, {}, nullptr, 0},
    {q42_proc, "q42", "q42", S, 0, {}, nullptr, 0},
    {q42intro_proc, "q42intro", "q42intro", S, 0, {}, nullptr, 0},
    {nuv_proc, "nuv", "nuv", S, 0, {}, nullptr, 0},
    {nullptr, "", "", 0, 0, {}, nullptr, 0},
};

const char *kind_word(const module_entry &row)
{
    return (row.kind & module_kind_source) ? "SOURCE" : "TOOL";
}

} // namespace

namespace {
// The registry starts as the table above, and the posteffects channels call the posteffects
// module: both installed at load time of the program.
struct registry_init {
    // The copied size takes in the closing row, whose null procedure ends the loops over the
    // registry.
    registry_init()
    {
        std::memcpy(module_registry, registry_rows, sizeof(registry_rows));
        pfx_module_proc = posteffects_proc;
    }
} registry_init_once;

// Copies size bytes of a posteffects state (nothing when either side is missing).
void copy_state(void *dst, const void *src, int32_t size)
{
    // memcpy must not be given overlapping areas, so a state copied onto itself is skipped.
    if (dst && src && size > 0 && dst != src)
        std::memcpy(dst, src, static_cast<size_t>(size));
}

} // namespace

// Copying whole rows also undoes what modules_load changed in them: the load states, the state
// pointers and sizes, and the module_kind_tool_answer bit.
void modules_reset()
{
    std::memcpy(module_registry, registry_rows, sizeof(registry_rows));
    module_state_max = 0;
    tools_loaded = 0;
    overcontrol_module = 0;
}

void modules_load()
{
    const bool sources_off = config_has("sources_off") != 0;
    // One message serves every row. Only name, load_error and tool_flag are set afresh before each
    // call, so state and state_size hold the previous module's answer until the next procedure
    // fills them in.
    module_msg msg{};

    for (int i = 0; module_registry[i].proc; ++i) {
        module_entry &row = module_registry[i];
        char key[96];
        key[0] = 0;
        // The kind picks the key's prefix, so the two painter rows are switched separately, by
        // "tool_painter" and "source_painter". A row with neither kind bit keeps an empty key and
        // counts as not enabled.
        if (row.kind & module_kind_source)
            str_format(key, "source_%s", row.name);
        else if (row.kind & module_kind_tool)
            str_format(key, "tool_%s", row.name);

        const bool enabled = !sources_off && key[0] && config_has(key);
        // Load state 0 means not loaded and 1 loaded. A row that starts at 4, as kormel does, is
        // set to 0 on both paths yet still reaches the load call below; it gets no "loading" line,
        // and the second loop passes it over.
        if (!enabled) {
            if (row.load_state != 4)
                continue;
            row.load_state = 0;
        } else if (row.load_state == 0) {
            log_printf("%s > %s < loading", kind_word(row), row.name);
            row.load_state = 1;
        } else if (row.load_state == 4) {
            row.load_state = 0;
        }

        msg.name = row.name;
        msg.load_error = 0;
        msg.tool_flag = 0;
        // Taken just before the call, so that the difference afterwards shows how much the memory
        // count grew while this module loaded.
        const int64_t mem_before = mem_usage.load();
        row.proc(module_msg_load, &msg);

        // The division drops the fraction, so the report starts at a growth of 33 whole megabytes.
        // A row left at load state 0 is not reported.
        const int64_t grown_mb = (mem_usage.load() - mem_before) / 1048576;
        if (row.load_state != 0 && grown_mb > 32)
            log_printf("%s > %s < use %d MB", kind_word(row), row.name, static_cast<int>(grown_mb));

        // A module that fails still sizes the deck buffers.
        if (msg.state_size > module_state_max)
            module_state_max = msg.state_size;

        // Returning the row to 0 keeps a failed module out of the second loop, and its state, tool
        // count and overcontrol key are left alone.
        if (msg.load_error) {
            row.load_state = 0;
            log_printf("source > %s < skipping due to error", row.name);
        } else {
            row.state = msg.state;
            row.state_size = msg.state_size;
            if (row.kind & module_kind_tool) {
                // The answer is kept as an extra bit beside the tool bit, so later tests of
                // module_kind_tool still succeed.
                if (msg.tool_flag)
                    row.kind |= module_kind_tool_answer;
                ++tools_loaded;
            }
            char over_key[96];
            str_format(over_key, "source_%s_overcontrol", row.name);
            // The key starts with "source_" for tools as well. If several loaded rows have one,
            // the last in table order wins.
            if (config_has(over_key))
                overcontrol_module = i;
        }
        sys_sleep_ms(1);
    }

    // A separate pass, so that every load call has returned before the first module receives this
    // message.
    for (int i = 0; module_registry[i].proc; ++i) {
        module_entry &row = module_registry[i];
        if (row.load_state == 0)
            continue;
        msg.name = row.name;
        row.proc(module_msg_all_loaded, &msg);
    }

    // Must follow the loading loop: module_state_max is the largest size any module answered, and
    // it is final only once the last one has been called.
    decks_alloc_instances(module_state_max);
    imgcache_noise_create();
}


// The module works on one state, handed back in the message. Each channel is reset through that
// state and then given a copy of its own, so the load message has to come first and the channel
// blocks are filled one after another.
void engine_pfx_init()
{
    log_printf("> posteffects < init");
    module_msg msg{};
    if (pfx_module_proc)
        pfx_module_proc(module_msg_load, &msg);

    for (uint32_t channel = 0; channel < 4; ++channel) {
        msg.row = static_cast<uint8_t>(channel);
        if (pfx_module_proc)
            pfx_module_proc(module_msg_reset, &msg);
        // Releases the block of an earlier call before a new one is made; on a first run the
        // pointer is null, which free accepts.
        std::free(deck_pfx_channels.channels[channel]);
        deck_pfx_channels.channels[channel] = nullptr;
        if (msg.state_size > 0) {
            void *block = nullptr;
            // If the allocation fails the channel stays null, and copy_state later does nothing
            // for it.
            if (alloc_mem(&block, msg.state_size, 0)) {
                copy_state(block, msg.state, msg.state_size);
                deck_pfx_channels.channels[channel] = block;
            }
        }
    }
    deck_pfx_channels.state_size = msg.state_size;
    // This is the module's own state and not a copy, so what the module changes there shows
    // through work_state.
    deck_pfx_channels.work_state = msg.state;

    log_printf(". loading combos");
    combos_load_all();

    // Resets once more for channel 0 after the combos are loaded and refreshes that channel's
    // copy. The copy uses the size stored after the loop, so the module has to answer the same
    // size for every channel.
    msg.row = 0;
    if (pfx_module_proc)
        pfx_module_proc(module_msg_reset, &msg);
    copy_state(deck_pfx_channels.channels[0], msg.state, deck_pfx_channels.state_size);

    log_printf("> 3dsystem < init");
    ytable_init();
}

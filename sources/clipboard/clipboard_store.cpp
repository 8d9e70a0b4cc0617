// The clipboard's copy of the mix and its paste back.
#include "sources/clipboard/clipboard.h"

#include "core/decks.h"
#include "core/memory.h"
#include "core/mixer_state.h"
#include "sources/kit/kit.h"
#include "sources/module_procs.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

clipboard_store clipboard_stored = {0, {0, 0, 0, 0}, {}, {}, nullptr, 0, 0};

namespace {

constexpr int32_t mixer_bytes = static_cast<int32_t>(sizeof(mixer_state_block));

// The registry row of a module index, or null for -1 and anything outside the registry.
const module_entry *registry_row(int32_t module)
{
    if (module < 0 || module >= module_count)
        return nullptr;
    return &module_registry[module];
}

// How many bytes of a module's state go between a deck and the store.
int32_t state_bytes(const module_entry &m, int32_t buffer_size)
{
    return std::max(0, std::min({m.state_size, module_state_max, buffer_size}));
}

void release(void *&block, int32_t size)
{
    if (!block)
        return;
    std::free(block);
    mem_usage.fetch_sub(size);
    block = nullptr;
}

void release_all(clipboard_store &s)
{
    for (int i = 0; i < 4; ++i) {
        release(s.pfx[i], s.pfx_size);
        release(s.instance[i], s.instance_size);
    }
    release(s.mixer, mixer_bytes);
}

// The buffers of the first copy, in the order channel then deck for each of the four, then
// the mixer. When one cannot be had, the others go again and the store stays empty.
bool allocate(clipboard_store &s)
{
    s.instance_size = module_state_max;
    s.pfx_size = deck_pfx_channels.state_size;
    bool ok = true;
    for (int i = 0; i < 4 && ok; ++i)
        ok = alloc_mem(&s.pfx[i], s.pfx_size, 1) && alloc_mem(&s.instance[i], s.instance_size, 1);
    ok = ok && alloc_mem(&s.mixer, mixer_bytes, 1);
    if (!ok)
        release_all(s);
    return ok;
}

} // namespace

void clipboard_store_clear()
{
    clipboard_store &s = clipboard_stored;
    release_all(s);
    s.copied = 0;
    for (int32_t &m : s.module)
        m = 0;
}

void clipboard_copy()
{
    clipboard_store &s = clipboard_stored;
    if (!s.copied && !allocate(s))
        return;
    std::memcpy(s.mixer, &mixer_state, sizeof mixer_state);
    for (int i = 0; i < 4; ++i) {
        const module_entry *m = registry_row(decks[i].module);
        s.module[i] = m ? decks[i].module : -1;
        // An empty deck copies nothing: its buffer keeps what an earlier copy left.
        if (m && decks[i].state)
            std::memcpy(s.instance[i], decks[i].state, static_cast<size_t>(state_bytes(*m, s.instance_size)));
    }
    for (int i = 0; i < 4; ++i) {
        const void *channel = deck_pfx_channels.channels[i];
        const int32_t size = std::min(deck_pfx_channels.state_size, s.pfx_size);
        if (channel && size > 0)
            std::memcpy(s.pfx[i], channel, static_cast<size_t>(size));
    }
    s.copied = 1;
}

void clipboard_gui_button(int32_t index)
{
    if (index == 0)
        clipboard_copy();
    else if (index == 1 && clipboard_stored.copied)
        source_paste_request();
}

void clipboard_paste_apply()
{
    const clipboard_store &s = clipboard_stored;
    const clipboard_state &w = clipboard_working;
    if (!s.copied)
        return;
    if (w.paste_mixer)
        std::memcpy(&mixer_state, s.mixer, sizeof mixer_state);
    for (uint32_t i = 0; i < 4; ++i) {
        if (w.paste_src[i] && w.src_choice[i] < 4) {
            const uint8_t j = w.src_choice[i];
            // The module that held the deck lets go of what its instance holds first.
            module_msg close_msg{};
            deck_send(i, module_msg_close, &close_msg);
            decks[i].module = s.module[j];
            if (const module_entry *m = registry_row(s.module[j])) {
                if (decks[i].state)
                    std::memcpy(decks[i].state, s.instance[j], static_cast<size_t>(state_bytes(*m, s.instance_size)));
                module_msg msg{};
                deck_send(i, module_msg_pasted, &msg);
            }
        }
        if (w.paste_pfx[i] && w.pfx_choice[i] < 4) {
            void *channel = deck_pfx_channels.channels[i];
            const int32_t size = std::min(deck_pfx_channels.state_size, s.pfx_size);
            if (channel && size > 0)
                std::memcpy(channel, s.pfx[w.pfx_choice[i]], static_cast<size_t>(size));
            module_msg msg{};
            deck_pfx_send(i, module_msg_pasted, &msg);
        }
    }
}

// The grid controller's state, lights and record targets.
#include "midi/launchpad.h"
#include "midi/midi_internal.h"

#include "core/files.h"
#include "core/log.h"
#include "core/memory.h"
#include "platform/platform.h"
#include "posteffects/combos.h"

#include <cstdlib>
#include <cstring>

// Holds the grid controller's shared state, turns it into light messages and keeps the record
// targets in step with state files. Colours are worked out from the page, its bank, the targets
// and the cursor, and go out through launchpad_light_sink. Functions ending in _locked expect the
// caller to hold launchpad_lock, while their plain counterparts take it themselves. Incoming MIDI
// messages and the refresh flag are atomics, so leaving a message or asking for a refresh needs no
// lock. A chosen record is a borrowed pointer to a target's buffer and has to be dropped before
// that buffer is freed.
launchpad_state_block launchpad_state = {};
std::atomic<int32_t> launchpad_device{-1};
uint32_t launchpad_midi_out = 0;

// The first index is the page, the second normally the bank. Pads on the record pages use only
// columns 0 and 1, while the side buttons use the column of the chosen bank.
const uint8_t launchpad_on_colours[8][8] = {
    {0x03, 0x03, 0x30, 0x30, 0x33, 0x33, 0x13, 0x13}, {0x03, 0x03, 0x30, 0x30, 0x33, 0x33, 0x13, 0x13},
    {0x02, 0x02, 0x20, 0x20, 0x13, 0x13, 0x33, 0x33}, {0x02, 0x02, 0x20, 0x20, 0x13, 0x13, 0x33, 0x33},
    {0x13, 0x31, 0x20, 0x20, 0x13, 0x13, 0x33, 0x33}, {0x13, 0x31, 0x32, 0x32, 0x32, 0x32, 0x32, 0x32},
    {0x13, 0x31, 0x22, 0x22, 0x11, 0x11, 0x00, 0x00}, {0x02, 0x02, 0x20, 0x20, 0x13, 0x13, 0x33, 0x33},
};

const uint8_t launchpad_dim_colours[8][8] = {
    {0x01, 0x01, 0x10, 0x10, 0x11, 0x11, 0x22, 0x22}, {0x01, 0x01, 0x10, 0x10, 0x11, 0x11, 0x22, 0x22},
    {0x01, 0x01, 0x10, 0x10, 0x12, 0x12, 0x11, 0x11}, {0x01, 0x01, 0x10, 0x10, 0x12, 0x12, 0x11, 0x11},
    {0x11, 0x11, 0x10, 0x10, 0x12, 0x12, 0x11, 0x11}, {0x11, 0x11, 0x21, 0x21, 0x21, 0x21, 0x21, 0x21},
    {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11}, {0x01, 0x01, 0x10, 0x10, 0x12, 0x12, 0x11, 0x11},
};

const uint8_t launchpad_page_colours[8] = {0x13, 0x31, 0x33, 0x30, 0x03, 0x13, 0x23, 0x30};

namespace {

constexpr uint8_t dark = 0x0C;
constexpr uint8_t no_cursor = 0xFF;
// Half-open range 256..447, matching the bounds in launcher_list.cpp.
constexpr int first_record_target = 4 * 64;
constexpr int record_target_end = 7 * 64;

void send_to_output(uint32_t message)
{
    if (launchpad_midi_out)
        sys_midi_out_send(launchpad_midi_out, message);
}

void control(int32_t number, uint8_t value)
{
    // Packs the bytes from low to high: number 104 (0x68) with value 0x1F gives 0x1F68B0.
    launchpad_light_sink(0xB0u | static_cast<uint32_t>(number) << 8 | uint32_t{value} << 16);
}

uint8_t lit(uint8_t colour)
{
    // A table colour of 0 comes out equal to dark; 0x03 becomes 0x0F.
    return colour | dark;
}

// The cursor slot of the current page: 0 on page 4, bank >> 1 elsewhere.
int cursor_index()
{
    const launchpad_state_block &s = launchpad_state;
    // Two neighbouring banks share a slot, since bit 0 only picks the half of the view: page 1 in
    // bank 4 or 5 gives 1 * 8 + 2 = 10.
    const int slot = s.page == 4 ? 0 : s.bank[s.page] >> 1;
    return s.page * 8 + slot;
}

// The colour of a pad that is not the cursor, by the grid update's rules (0 on pages that
// send nothing).
uint8_t pad_colour(int r, int c)
{
    const launchpad_state_block &s = launchpad_state;
    const int p = s.page;
    const int b = s.bank[p];
    switch (p) {
    case 0:
        return s.target_data[(b & 1) * 64 + r * 8 + c] ? lit(launchpad_dim_colours[0][b]) : dark;
    case 1:
        // The test is > and not >= because entry 0 is the reset pad and combos count from 1. With
        // a combo_count of 3, pads 0 to 3 are lit.
        return (b & 1) * 64 + r * 8 + c > combo_count ? dark : lit(launchpad_dim_colours[1][b]);
    case 3:
        return r * 8 + c >= s.toggle_count ? dark : lit(launchpad_dim_colours[3][b]);
    case 4:
    case 5:
    case 6: {
        const int t = p * 64 + r * 8 + c;
        if (!s.target_data[t])
            return dark;
        // Only the banks above 0 show the enable flags; bank 0 shows each loaded record alike.
        if (b > 0 && s.target_enabled[t])
            return lit(launchpad_on_colours[p][1]);
        return lit(launchpad_dim_colours[p][0]);
    }
    default:
        return 0;
    }
}

// The view row of the page's cursor pad and its column, or false when the cursor shows on
// no pad of the current view.
bool cursor_pad(int *r, int *c)
{
    const launchpad_state_block &s = launchpad_state;
    const int p = s.page;
    const int b = s.bank[p];
    const int cc = s.cursor_col[cursor_index()];
    const int cr = s.cursor_row[cursor_index()];
    if (cc == no_cursor || cr == no_cursor)
        return false;
    if (p == 0 || p == 1) {
        // Pages 0 and 1 store cursor rows 0..15. A stored row of 10 shows on view row 2 in an odd
        // bank and on no pad in an even one.
        const int h = (b & 1) * 8;
        if (cr < h || cr >= h + 8)
            return false;
        *r = cr - h;
    } else if (p == 3 || p == 4) {
        *r = cr;
    } else {
        return false;
    }
    *c = cc;
    return *r < 8 && *c < 8;
}

} // namespace

// Needs launchpad_lock held by the caller.
void launchpad_grid_update_locked()
{
    const launchpad_state_block &s = launchpad_state;
    const int p = s.page;
    if (p == 2 || p == 7)
        return;
    const int b = s.bank[p];
    int cursor_r = -1;
    int cursor_c = -1;
    // The result can be ignored: a hidden cursor leaves -1 or a value of 8 or more in at least one
    // of the two, which matches no pad in the loops below.
    cursor_pad(&cursor_r, &cursor_c);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            uint8_t colour = pad_colour(r, c);
            // A dark pad stays dark even under the cursor, so a target that has been emptied does
            // not look loaded.
            if (colour != dark && r == cursor_r && c == cursor_c) {
                // In the edit banks of the record pages the colour tells enabled from disabled, so
                // the highlight must not cover it.
                const bool enable_view = p >= 4 && b > 0;
                if (!enable_view)
                    colour = lit(launchpad_on_colours[p][p >= 4 ? 0 : b]);
            }
            launchpad_note_on(r * 16 + c, colour);
        }
}

// Needs launchpad_lock held by the caller. Exactly one top button is lit, and the side button of
// the current page's bank gets its highlight colour.
void launchpad_buttons_update_locked()
{
    const launchpad_state_block &s = launchpad_state;
    for (int k = 0; k < 8; ++k)
        control(104 + k, k == s.page ? lit(launchpad_page_colours[s.page]) : dark);
    const int b = s.bank[s.page];
    for (int r = 0; r < 8; ++r)
        launchpad_note_on(r * 16 + 8, r == b ? lit(launchpad_on_colours[s.page][b]) : dark);
}

namespace {

// Reads a state file for a record target from the data folder (where snapshots are
// written); false, after the log line, when it cannot be read.
bool load_record(const char *path, uint8_t **data)
{
    *data = nullptr;
    // Success needs both a good result and a buffer, which then belongs to the caller; on failure
    // the caller finds null.
    if (file_load(sys_data_file_path(path).c_str(), data, 1) >= 0 && *data)
        return true;
    *data = nullptr;
    log_printf("launcher records: error loading target %s", path);
    return false;
}

// The first record target of pages 4..6 that the test accepts, or -1.
template <typename Test>
int record_target_find(Test accept)
{
    // The lowest index wins, so page 4 fills before 5 and 5 before 6.
    for (int t = first_record_target; t < record_target_end; ++t)
        if (accept(t))
            return t;
    return -1;
}

} // namespace

void (*launchpad_light_sink)(uint32_t message) = send_to_output;

void launchpad_note_on(int32_t note, uint8_t velocity)
{
    // Row 2, column 3 is note 35 (0x23); with colour 0x0F the message is 0x0F2390.
    launchpad_light_sink(0x90u | static_cast<uint32_t>(note) << 8 | uint32_t{velocity} << 16);
}

std::mutex &launchpad_lock()
{
    // Built on the first call, which C++ makes safe between threads. The mutex is not recursive,
    // so a function that holds it must not call one that locks it.
    static std::mutex lock;
    return lock;
}

void launchpad_midi_in(int32_t status, int32_t data1, int32_t data2)
{
    // The mask keeps each value in its own byte, so none can spill into the pending bit. That bit
    // makes even an all-zero message differ from 0, which means none waits.
    const uint32_t message = launchpad_message_pending | (static_cast<uint32_t>(status) & 0xFF) |
                             (static_cast<uint32_t>(data1) & 0xFF) << 8 | (static_cast<uint32_t>(data2) & 0xFF) << 16;
    launchpad_state.message.store(message, std::memory_order_release);
}

uint8_t launchpad_refresh_pending()
{
    return launchpad_state.leds_pending.load(std::memory_order_acquire);
}

void launchpad_leds_update()
{
    std::lock_guard<std::mutex> hold(launchpad_lock());
    launchpad_buttons_update_locked();
    launchpad_grid_update_locked();
    // Cleared while the lock is still held. launchpad_press changes the page or bank and sets the
    // flag under the same lock, so a change made after these lights were sent keeps its own
    // request.
    launchpad_state.leds_pending.store(0, std::memory_order_release);
}

void launchpad_grid_update()
{
    std::lock_guard<std::mutex> hold(launchpad_lock());
    launchpad_grid_update_locked();
}

void launchpad_cursor_move(int32_t col, int32_t row)
{
    std::lock_guard<std::mutex> hold(launchpad_lock());
    launchpad_cursor_move_locked(col, row);
}

void launchpad_cursor_move_locked(int32_t col, int32_t row)
{
    if (col < 0 || col > 7 || row < 0 || row > 7)
        return;
    launchpad_state_block &s = launchpad_state;
    const int p = s.page;
    const int b = s.bank[p];
    const int i = cursor_index();
    const int cc = s.cursor_col[i];
    const int cr = s.cursor_row[i];
    // Pads on pages 3-6 use just two colour columns, play and edit, so banks 1-7 count as 1.
    const int b1 = b > 1 ? 1 : b;

    if (p == 0 || p == 1) {
        const int h = (b & 1) * 8;
        // The old pad is restored before the new one is lit, so pressing the same pad again ends
        // with the highlight on. A cursor in the other half of the page has no light in this view
        // to restore.
        if (cc != no_cursor && cr >= h && cr < h + 8 && cc < 8)
            launchpad_note_on((cr - h) * 16 + cc, pad_colour(cr - h, cc));
        s.cursor_col[i] = static_cast<uint8_t>(col);
        // The stored row includes the half: view row 2 in bank 1 is kept as 10.
        s.cursor_row[i] = static_cast<uint8_t>(row + h);
    } else if (p >= 3 && p <= 6) {
        if (cc != no_cursor && cr < 8 && cc < 8) {
            const int t = p * 64 + cr * 8 + cc;
            const bool enabled = b1 == 1 && s.target_data[t] && s.target_enabled[t];
            launchpad_note_on(cr * 16 + cc, lit(launchpad_dim_colours[p][enabled ? 1 : 0]));
        }
        if (b == 0) {
            s.cursor_col[i] = static_cast<uint8_t>(col);
            s.cursor_row[i] = static_cast<uint8_t>(row);
        }
    }

    uint8_t colour;
    // Reads the enable flag as it stands, so a caller that flips it has to do so before this call.
    if (p >= 4 && p <= 6 && b > 0)
        colour = s.target_enabled[p * 64 + row * 8 + col] ? launchpad_on_colours[p][1] : launchpad_dim_colours[p][1];
    else
        colour = launchpad_on_colours[p][p >= 3 && p <= 6 ? b1 : b];
    launchpad_note_on(row * 16 + col, lit(colour));
}

void launchpad_leds_off()
{
    // With no controller set there is nothing to darken, and the lock is not taken.
    if (launchpad_device.load() == -1)
        return;
    std::lock_guard<std::mutex> hold(launchpad_lock());
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c <= 8; ++c)
            launchpad_note_on(r * 16 + c, 0);
    for (int k = 0; k < 8; ++k)
        control(104 + k, 0);
}

void launchpad_record_add(const char *path)
{
    std::lock_guard<std::mutex> hold(launchpad_lock());
    launchpad_state_block &s = launchpad_state;
    const int t = record_target_find([&](int i) { return s.target_data[i] == nullptr; });
    if (t >= 0) {
        uint8_t *data = nullptr;
        char *name = nullptr;
        // The file is read before the target is touched, so a failure leaves the target free.
        if (!load_record(path, &data))
            return;
        const auto size = static_cast<int32_t>(std::strlen(path) + 1);
        if (!alloc_mem(&name, size, 1)) {
            // The target has not taken the buffer yet, so it must be freed here.
            std::free(data);
            return;
        }
        std::memcpy(name, path, static_cast<size_t>(size));
        s.target_data[t] = data;
        s.target_name[t] = name;
        ++s.record_count;
    }
    launchpad_grid_update_locked();
}

void launchpad_record_reload(const char *path)
{
    std::lock_guard<std::mutex> hold(launchpad_lock());
    launchpad_state_block &s = launchpad_state;
    // A target can hold data without a name, so the name is tested for null before strcmp.
    const int t = record_target_find(
        [&](int i) { return s.target_data[i] && s.target_name[i] && std::strcmp(s.target_name[i], path) == 0; });
    if (t >= 0) {
        // next_record may point at the buffer about to be freed, so it is dropped first.
        if (s.next_record == s.target_data[t])
            s.next_record = nullptr;
        std::free(s.target_data[t]);
        s.target_data[t] = nullptr;
        uint8_t *data = nullptr;
        if (!load_record(path, &data)) {
            // The target is free again: no dangling text, no name, out of the random pick.
            std::free(s.target_name[t]);
            s.target_name[t] = nullptr;
            s.target_enabled[t] = 0;
            --s.record_count;
            return;
        }
        // The name, the enable flag and the count stay as they were; only the text is replaced.
        s.target_data[t] = data;
    }
    launchpad_grid_update_locked();
}

void launchpad_pick_random_sample()
{
    std::lock_guard<std::mutex> hold(launchpad_lock());
    launchpad_state_block &s = launchpad_state;
    if (s.record_count == 0)
        return;
    int n = 0;
    for (int t = first_record_target; t < record_target_end; ++t)
        n += s.target_enabled[t] ? 1 : 0;
    // Also keeps the remainder below from dividing by zero.
    if (n == 0)
        return;
    // k is a position among the enabled records, not a target index. With loaded records enabled
    // at 256, 300 and 447, n is 3 and k = 1 chooses 300.
    const int k = sys_rand() % n;
    int seen = 0;
    for (int t = first_record_target; t < record_target_end; ++t) {
        if (!s.target_data[t] || !s.target_enabled[t])
            continue;
        if (seen == k) {
            s.next_record = s.target_data[t];
            return;
        }
        ++seen;
    }
}

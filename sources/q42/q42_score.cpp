// The q42 score: reading "demos\q42\inst.dat" and replaying the records that come due.
#include "sources/q42/q42.h"

#include "core/files.h"
#include "core/log.h"
#include "platform/platform.h"

#include <cstring>
#include <vector>

// Turns the score file into a table of timed records, then copies the records that have come due
// into the channel values that steer the figures. q42_load clears the rows, reads the file and
// passes the bytes to q42_score_decode, which fills the table completely or leaves it empty.
// q42_replay walks that one shared table with a cursor held in the row data it is given.
q42_event q42_events[q42_score_records] = {};
int32_t q42_event_count = 0;

namespace {

int32_t read_le32(const uint8_t *p)
{
    // Each byte is widened to unsigned before its shift, so a high top byte cannot overflow a
    // signed int; bytes 1, 2, 0, 0 give 513.
    return static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 |
                                uint32_t{p[3]} << 24);
}

} // namespace

int32_t q42_score_decode(const uint8_t *bytes, int64_t size)
{
    std::memset(q42_events, 0, sizeof q42_events);
    q42_event_count = 0;
    // A short file leaves the count at 0, so q42_replay finds nothing to do.
    if (!bytes || size < q42_score_bytes)
        return 0;
    for (int32_t k = 0; k < q42_score_records; ++k) {
        // A record is six 32-bit fields, 24 bytes; record 2 starts at byte 48.
        const uint8_t *p = bytes + int64_t{k} * 24;
        q42_event &e = q42_events[k];
        e.time = read_le32(p);
        e.channel = read_le32(p + 4);
        e.trigger_flag = read_le32(p + 8);
        e.on = read_le32(p + 12);
        e.param = read_le32(p + 16);
        e.param2 = read_le32(p + 20);
    }
    q42_event_count = q42_score_records;
    return q42_event_count;
}

void q42_load()
{
    std::memset(q42_rows, 0, sizeof q42_rows);
    std::vector<uint8_t> bytes(q42_score_bytes);
    int64_t got = 0;
    const int handle = file_open_read("demos\\q42\\inst.dat");
    if (handle >= 0) {
        while (got < q42_score_bytes) {
            const int64_t n = sys_file_read(handle, bytes.data() + got, q42_score_bytes - got);
            // One read may deliver only part; end or failure leaves the short total in got.
            if (n <= 0)
                break;
            got += n;
        }
        sys_file_close(handle);
    }
    if (q42_score_decode(bytes.data(), got) == 0)
        log_printf("WARNING (q42) >> score demos\\q42\\inst.dat missing or short (%lld bytes)",
                   static_cast<long long>(got));
}

void q42_replay(q42_row_data &row, int32_t elapsed)
{
    // Records are taken in stored order: one not yet due holds back those behind it, and of
    // several due for one channel the last wins.
    while (row.replay_cursor >= 0 && row.replay_cursor < q42_event_count) {
        const q42_event &e = q42_events[row.replay_cursor];
        if (elapsed < e.time)
            break;
        // A channel outside the table is skipped: the record is spent, nothing written.
        if (e.channel >= 0 && e.channel < q42_channels) {
            q42_value_entry &v = row.values[e.channel];
            v.trigger_flag = e.trigger_flag;
            v.on = e.on;
            v.param = e.param;
            v.param2 = e.param2;
        }
        ++row.replay_cursor;
    }
}

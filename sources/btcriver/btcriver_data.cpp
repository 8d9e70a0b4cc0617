// The btcriver source's transaction table: reading "btcriver\data.csv", placing each record
// by its hash and spreading the records of one second.
#include "sources/btcriver/btcriver.h"

#include "core/fields.h"
#include "core/files.h"
#include "core/frames.h"
#include "core/memory.h"
#include "gfx/picture_load.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

btcriver_record *btcriver_records = nullptr;
int32_t btcriver_record_count = 0;
picture btcriver_logo = {};
int32_t *btcriver_placed = nullptr;

namespace {

// One weighted sum of a hash half: 1 + sum of (k + 1) * (code - 48) over 32 characters,
// each character's code read as a signed byte.
int32_t hash_sum(const char *half)
{
    int32_t sum = 1;
    for (int k = 0; k < 32; ++k)
        sum += (k + 1) * (static_cast<int8_t>(half[k]) - 48);
    return sum;
}

// Remainder of a division truncating toward zero; a size below 1 counts as 1.
int32_t rem_of(int32_t value, int32_t size)
{
    return size > 0 ? value % size : 0;
}

} // namespace

void btcriver_parse_record(const char *line)
{
    if (!btcriver_records || btcriver_record_count >= btcriver_capacity)
        return;
    // Each field is cut to 127 characters by its buffer.
    char time_text[128], hash_text[128], value_text[128], shift_text[128], value2_text[128];
    field_nth(line, time_text, 0, ',', 0);
    field_nth(line, hash_text, 1, ',', 0);
    field_nth(line, value_text, 7, ',', 0);
    field_nth(line, shift_text, 8, ',', 0);
    field_nth(line, value2_text, 9, ',', 0);

    // A hash shorter than 64 characters reads '0' (weight 0) for the characters it lacks.
    char hash[64];
    std::memset(hash, '0', sizeof hash);
    std::memcpy(hash, hash_text, std::min<size_t>(std::strlen(hash_text), sizeof hash));

    const int32_t width = render_size.width, height = render_size.height;
    btcriver_record &r = btcriver_records[btcriver_record_count];
    r = {};
    r.time = str_to_int(time_text);
    r.value = str_to_int(value_text);
    r.value2 = str_to_int(value2_text);
    r.x = rem_of(hash_sum(hash), width);
    r.y = rem_of(hash_sum(hash + 32), height);
    r.x_shift = rem_of(static_cast<int8_t>(shift_text[0]) * r.x, width);
    ++btcriver_record_count;
}

void btcriver_spread_seconds()
{
    const int32_t count = btcriver_records ? btcriver_record_count : 0;
    int32_t i = 0;
    while (i < count) {
        int32_t n = i + 1;
        while (n < count && btcriver_records[n].time == btcriver_records[i].time)
            ++n;
        const int32_t g = n - i;
        // The run that ends the table has no following record: its offsets stay 0.
        if (g > 1 && n < count) {
            const int64_t gap = (static_cast<int64_t>(btcriver_records[n].time) - btcriver_records[i].time) * 1000;
            for (int32_t k = 1; k < g; ++k)
                btcriver_records[i + k].offset_ms = static_cast<int32_t>(k * gap / g - 7);
        }
        i = n;
    }
}

void btcriver_parse_buffer(const uint8_t *text, int32_t size)
{
    char line[2048];
    int32_t cursor = 0;
    while (buffer_read_line(text, &size, &cursor, line, sizeof line, 0))
        btcriver_parse_record(line);
    btcriver_spread_seconds();
}

void btcriver_clear()
{
    if (btcriver_records)
        std::memset(btcriver_records, 0, sizeof(btcriver_record) * btcriver_capacity);
    if (btcriver_placed)
        std::memset(btcriver_placed, 0, sizeof(int32_t) * btcriver_capacity * btcriver_rows);
    btcriver_record_count = 0;
}

void btcriver_load(module_msg *msg)
{
    uint8_t *text = nullptr;
    const int32_t size = file_load("btcriver\\data.csv", &text, 0);
    if (size < 0) {
        msg->load_error = 1;
        return;
    }
    const bool have = (btcriver_records ||
                       alloc_mem(&btcriver_records, static_cast<int32_t>(sizeof(btcriver_record) * btcriver_capacity), 1)) &&
                      (btcriver_placed ||
                       alloc_mem(&btcriver_placed, static_cast<int32_t>(sizeof(int32_t) * btcriver_capacity * btcriver_rows), 1));
    if (!have) {
        free(text);
        msg->load_error = 1;
        return;
    }
    btcriver_clear();
    btcriver_parse_buffer(text, size);
    free(text);
    if (btcriver_logo.pixels)
        picture_free(&btcriver_logo);
    btcriver_logo = {};
    picture_load("btcriver\\logo.tga", &btcriver_logo, -1, -1);
}

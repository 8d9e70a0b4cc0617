// Brace blocks in event values, expanded when the event fires: "{rnd,low,high}" becomes a
// random number, "{str,name}" the text of a script variable, and the repeat blocks
// "{for,start,end,step,duration}" and "{f0r,...}" spread a run of numbers over time.
//
// Only the first block of a value is expanded, and only once: the block is gone from the
// value afterwards. The work areas are fixed: a value of more than 127 characters, a
// keyword or field of more than 31 and an expanded value of more than 79 are not expanded
// (the value reaches the executor as it is).
#include "records/records_internal.h"

#include "core/fields.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr size_t work_size = 128;  // the value, 127 characters
constexpr size_t field_limit = 31; // a keyword or field
constexpr size_t text_limit = 79;  // an expanded value

struct brace_block {
    std::string prefix; // the value before the '{', unchanged
    std::string suffix; // the value after the '}', unchanged
    char keyword[work_size];
    char fields[4][work_size]; // fields 2 to 5
};

// Finds the first block of value. false when there is none to expand.
bool find_block(const char *value, brace_block *block)
{
    if (!value || std::strchr(value, ';'))
        return false; // several commands: "cmd" splits them into events of their own
    const size_t length = std::strlen(value);
    if (length == 0 || length >= work_size)
        return false;
    const char *open = std::strchr(value, '{');
    const char *close = std::strchr(value, '}');
    if (!open || !close || close < open)
        return false;
    block->prefix.assign(value, open);
    block->suffix.assign(close + 1);
    const std::string text(open + 1, close);
    field_first(text.c_str(), block->keyword);
    field_second(text.c_str(), block->fields[0]);
    field_third(text.c_str(), block->fields[1]);
    field_fourth(text.c_str(), block->fields[2]);
    field_fifth(text.c_str(), block->fields[3]);
    return true;
}

bool fits(const char *field)
{
    return std::strlen(field) <= field_limit;
}

std::string compose(const brace_block &block, const std::string &middle)
{
    return block.prefix + middle + block.suffix;
}

// Gives the event a copy of text as its value; keeps the old value when no copy can be had.
void replace_value(record_event *event, const std::string &text)
{
    char *copy = records_copy_text(text.c_str());
    if (!copy)
        return;
    std::free(event->value);
    event->value = copy;
}

void expand_rnd(record_event *event, const brace_block &block)
{
    if (!fits(block.fields[0]) || !fits(block.fields[1]))
        return;
    const int32_t low = number_or_define_clamped(block.fields[0], -512, 512);
    const int32_t high = number_or_define_clamped(block.fields[1], -512, 512);
    if (high < low)
        return;
    const int32_t n = low + records_rand() % (high - low + 1);
    const std::string text = compose(block, std::to_string(n));
    if (text.size() <= text_limit)
        replace_value(event, text);
}

void expand_str(record_event *event, const brace_block &block)
{
    if (!fits(block.fields[0]))
        return;
    const char *variable = script_variable_find(block.fields[0]);
    const std::string text = compose(block, variable ? variable : "");
    if (text.size() <= text_limit)
        replace_value(event, text);
}

void expand_repeat(record_event *event, const brace_block &block, bool random)
{
    for (const char *field : block.fields)
        if (!fits(field))
            return;
    const int32_t start = number_or_define_clamped(block.fields[0], -10240, 10240);
    const int32_t end = number_or_define_clamped(block.fields[1], -10240, 10240);
    const int32_t step = number_or_define_clamped(block.fields[2], 0, 512);
    const int32_t duration = number_or_define_clamped(block.fields[3], 0, 65536);
    // Every number written lies between start and end, so the longer of the two bounds the
    // length of every text.
    const size_t widest = std::max(std::to_string(start).size(), std::to_string(end).size());
    if (block.prefix.size() + widest + block.suffix.size() > text_limit)
        return;

    const int32_t t0 = event->time;
    // The event itself takes the start value, also when start equals end; a step of 0 never
    // moves towards end, so it gives the start value alone.
    const int32_t direction = start < end ? 1 : -1;
    const int32_t span = end - start;
    for (int32_t u = start;; u += direction * step) {
        const int32_t written = random && u != 0 ? records_rand() % u : u;
        const std::string text = compose(block, std::to_string(written));
        if (u == start)
            replace_value(event, text);
        else
            event_insert(time_add(t0, static_cast<int64_t>(u - start) * duration / span), event->name,
                         text.c_str(), 0);
        if (step == 0 || (direction > 0 ? u + step >= end : u - step <= end))
            break;
    }
    event_insert(time_add(t0, duration), event->name, compose(block, std::to_string(end)).c_str(), 0);
}

} // namespace

void brace_block_expand(record_event *event)
{
    brace_block block;
    if (!find_block(event->value, &block))
        return;
    if (!fits(block.keyword))
        return;
    if (std::strcmp(block.keyword, "for") == 0)
        expand_repeat(event, block, false);
    else if (std::strcmp(block.keyword, "f0r") == 0)
        expand_repeat(event, block, true);
    else if (std::strcmp(block.keyword, "rnd") == 0)
        expand_rnd(event, block);
    else if (std::strcmp(block.keyword, "str") == 0)
        expand_str(event, block);
}

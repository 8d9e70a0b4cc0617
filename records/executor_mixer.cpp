// Executor commands that pass text lines to the decks' posteffects channels, the combos and
// the deck modules.
#include "records/executor.h"

#include "core/decks.h"
#include "core/engine_settings.h"
#include "core/fields.h"

namespace {

// The deck 0..3 of the value's first field, or -1.
int32_t single_deck(const char *value)
{
    value_field word;
    field_first(value, word);
    const int32_t code = deck_word_index(word);
    return code >= 0 && code <= 3 ? code : -1;
}

void refresh_pfx_view()
{
    if (engine_settings.gui_shown && records_links.gui_pfx_refresh)
        records_links.gui_pfx_refresh();
}

// "posteffect": deck word, then the posteffects command as the raw rest.
void run_posteffect(record_event *event)
{
    const char *rest = value_rest(event->value);
    const int32_t deck = rest ? single_deck(event->value) : -1;
    if (deck >= 0) {
        module_msg msg{};
        msg.line = rest;
        deck_pfx_send(static_cast<uint32_t>(deck), module_msg_read_line, &msg);
    }
    refresh_pfx_view();
}

// "combo": deck word, then the combo command as the raw rest.
void run_combo(record_event *event)
{
    const char *rest = value_rest(event->value);
    const int32_t deck = rest ? single_deck(event->value) : -1;
    if (deck >= 0 && records_links.combos_command) {
        module_msg msg{};
        msg.row = static_cast<uint8_t>(deck);
        msg.line = rest;
        records_links.combos_command(&msg);
    }
    refresh_pfx_view();
}

// "state": deck word ("all": decks 0..3 in turn), then one state line as the raw rest.
void run_state(record_event *event)
{
    const char *rest = value_rest(event->value);
    if (!rest)
        return;
    value_field word;
    field_first(event->value, word);
    const int32_t code = deck_word_index(word);
    uint32_t from = 0, to = 0;
    if (code >= 0 && code <= 3)
        from = to = static_cast<uint32_t>(code);
    else if (code == 32)
        to = 3;
    else
        return;
    module_msg msg{};
    msg.line = rest;
    for (uint32_t row = from; row <= to; ++row)
        deck_send(row, module_msg_read_line, &msg);
}

constexpr executor_command rows[] = {
    {"posteffect", run_posteffect},
    {"combo", run_combo},
    {"state", run_state},
};

} // namespace

constinit const std::span<const executor_command> executor_mixer_commands = rows;

// Executor commands that set the mixer's named values, the faders, the blur and their
// sequences, and pass text lines to the decks' posteffects channels, the combos and the deck
// modules.
#include "records/executor.h"

#include "core/decks.h"
#include "core/engine_settings.h"
#include "core/fields.h"
#include "core/mixer_state.h"
#include "faders/protocol.h"
#include "mixer/mixer.h"

namespace {

// "mixer" and "value": row name, value text; the row's last recorded value follows, so the
// change recorder does not record the change again.
void run_mixer_value(record_event *event)
{
    if (!event->value)
        return;
    value_field name, text;
    field_first(event->value, name);
    field_second(event->value, text);
    mixer_value_set(name, text);
}

// One fader's fields in the mixer state.
struct fader_fields {
    char *param;
    fader_block *block;
};
fader_fields fader_of(int n)
{
    mixer_state_block &m = mixer_state;
    switch (n) {
    case 1:
        return {m.fader_param, &m.fader};
    case 2:
        return {m.fader2_param, &m.fader2};
    default:
        return {m.fader3_param, &m.fader3};
    }
}

// Copies text into a 30-byte field of the mixer state (longer texts are cut).
void copy_text(char *field, const char *text)
{
    str_format(field, mixer_text_size, "%s", text);
}

// The sequence step of a text: its integer held to 0..7.
int step_of(const char *text)
{
    return clamp_int(str_to_int(text), 0, mixer_seq_steps - 1);
}

// The ring step n steps after step (0..7 whatever step holds).
int ring_step(int32_t step, int n)
{
    return static_cast<int>((static_cast<uint32_t>(step) + static_cast<uint32_t>(n)) % mixer_seq_steps);
}

template <int N>
void run_fader_type(record_event *event)
{
    if (!event->value)
        return;
    value_field name;
    field_first(event->value, name);
    if constexpr (N == 1)
        fader1_set_type(name);
    else if constexpr (N == 2)
        fader2_set_type(name);
    else
        fader3_set_type(name);
}

// The fader's parameter, and the parameter of the step the last type change filled.
template <int N>
void run_fader_param(record_event *event)
{
    if (!event->value)
        return;
    value_field param;
    field_first(event->value, param);
    const fader_fields f = fader_of(N);
    copy_text(f.param, param);
    copy_text(f.block->seq_param[ring_step(f.block->seq_rec, mixer_seq_steps - 1)], param);
}

// Step, text: the text goes into that step of a sequence (the step held to 0..7).
void set_sequence_step(const char *value, char (*steps)[mixer_text_size])
{
    if (!value)
        return;
    value_field step, text;
    field_first(value, step);
    field_second(value, text);
    copy_text(steps[step_of(step)], text);
}

template <int N>
void run_fader_seq(record_event *event)
{
    set_sequence_step(event->value, fader_of(N).block->seq_type);
}

template <int N>
void run_fader_param_seq(record_event *event)
{
    set_sequence_step(event->value, fader_of(N).block->seq_param);
}

// "blur": the blur mode, also written into the sequence step that comes next.
void run_blur(record_event *event)
{
    if (!event->value)
        return;
    value_field name;
    field_first(event->value, name);
    blur_mode_select(name, 0);
}

void run_blur_seq(record_event *event)
{
    set_sequence_step(event->value, mixer_state.blur_seq);
}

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
    {"mixer", run_mixer_value},
    {"value", run_mixer_value},
    {"fader", run_fader_type<1>},
    {"fader2", run_fader_type<2>},
    {"fader3", run_fader_type<3>},
    {"fader_param", run_fader_param<1>},
    {"fader2_param", run_fader_param<2>},
    {"fader3_param", run_fader_param<3>},
    {"fader_seq", run_fader_seq<1>},
    {"fader2_seq", run_fader_seq<2>},
    {"fader3_seq", run_fader_seq<3>},
    {"fader_param_seq", run_fader_param_seq<1>},
    {"fader2_param_seq", run_fader_param_seq<2>},
    {"fader3_param_seq", run_fader_param_seq<3>},
    {"blur", run_blur},
    {"blur_seq", run_blur_seq},
    {"posteffect", run_posteffect},
    {"combo", run_combo},
    {"state", run_state},
};

} // namespace

constinit const std::span<const executor_command> executor_mixer_commands = rows;

// The trigger list: arming, removing, clearing and the firing loop.
#include "records/executor.h"
#include "records/records_internal.h"

#include "core/fields.h"
#include "core/log.h"

#include <cstdlib>
#include <cstring>
#include <iterator>

trigger_list_block trigger_list = {{}, &trigger_list.first};

namespace {

// The type words in type-number order.
constexpr const char *type_words[] = {"time",     "module_instrument", "module_position", "key_down",
                                      "key_up",   "joy_button_down",   "joy_button_up",   "joy_analog"};

int32_t trigger_type_number(const char *word)
{
    for (int32_t n = 0; n < static_cast<int32_t>(std::size(type_words)); ++n)
        if (std::strcmp(type_words[n], word) == 0)
            return n;
    return -1;
}

// Takes one trigger out of the list and frees it. The head node lives in static storage: it
// takes over its successor's contents instead, or becomes the empty end node when it was the
// only trigger.
void trigger_unlink(trigger_row *t)
{
    trigger_list_block &list = trigger_list;
    if (t != &list.first) {
        log_printf("....");
        t->prev->next = t->next;
        t->next->prev = t->prev;
        std::free(t->data);
        std::free(t);
        return;
    }
    std::free(t->data);
    trigger_row *moved = t->next;
    if (moved == list.end) {
        std::free(moved);
        list.first = trigger_row{};
        list.end = &list.first;
        return;
    }
    t->type = moved->type;
    t->data = moved->data;
    t->fired = moved->fired;
    t->next = moved->next;
    t->next->prev = t;
    std::free(moved);
}

// Disables every armed trigger of the type whose first count fields equal those of data.
void disable_matching(int32_t type, const char *data, int count)
{
    value_field wanted[2], own[2];
    for (int i = 0; i < count; ++i)
        field_nth(data, wanted[i], i, ',', 1);
    for (trigger_row *t = &trigger_list.first; t != trigger_list.end; t = t->next) {
        if (t->type != type || t->fired)
            continue;
        bool same = true;
        for (int i = 0; i < count && same; ++i) {
            field_nth(t->data, own[i], i, ',', 1);
            same = std::strcmp(own[i], wanted[i]) == 0;
        }
        if (same)
            t->fired = 1;
    }
}

// Unlinks the first trigger of the type, fired or not, whose key has the first character of
// data's first field.
void remove_key(int32_t type, const char *data)
{
    value_field wanted, own;
    field_first(data, wanted);
    if (!wanted[0])
        return;
    for (trigger_row *t = &trigger_list.first; t != trigger_list.end; t = t->next) {
        if (t->type != type)
            continue;
        field_first(t->data, own);
        if (own[0] == wanted[0]) {
            trigger_unlink(t);
            return;
        }
    }
}

} // namespace

void trigger_insert(const char *type_word, const char *data)
{
    if (!type_word || !data) {
        log_printf("!! error insert trigger");
        return;
    }
    const int32_t type = trigger_type_number(type_word);
    if (type < 0) {
        char line[96];
        str_format(line, "trigger: unknown type '%s'", type_word);
        log_printf("%s", line);
        return;
    }
    // Both the copy and the new end node are taken before the list changes.
    char *copy = records_copy_text(data);
    auto *fresh = static_cast<trigger_row *>(records_alloc(sizeof(trigger_row)));
    if (!copy || !fresh) {
        std::free(copy);
        std::free(fresh);
        log_printf("!! error insert trigger");
        return;
    }
    *fresh = trigger_row{};
    trigger_row *end = trigger_list.end;
    end->type = type;
    end->data = copy;
    end->fired = 0;
    end->next = fresh;
    fresh->prev = end;
    trigger_list.end = fresh;
}

void trigger_remove(const char *type_word, const char *data)
{
    if (!type_word || !data) {
        log_printf("!! error trigger remove");
        return;
    }
    const int32_t type = trigger_type_number(type_word);
    switch (type) {
    case trigger_module_instrument:
        disable_matching(type, data, 1);
        break;
    case trigger_module_position:
        disable_matching(type, data, 2);
        break;
    case trigger_key_down:
    case trigger_key_up:
        remove_key(type, data);
        break;
    default: // time and joystick triggers have no removal
        break;
    }
}

void triggers_fire(int32_t type, trigger_test_fn test)
{
    if (!test)
        return;
    for (trigger_row *t = &trigger_list.first; t != trigger_list.end; t = t->next)
        if (t->type == type && t->fired == 0)
            t->fired = static_cast<uint8_t>(test(t));
}

void triggers_clear()
{
    trigger_list_block &list = trigger_list;
    trigger_row *t = list.first.next;
    while (t) {
        trigger_row *next = t->next;
        std::free(t->data);
        std::free(t);
        t = next;
    }
    std::free(list.first.data);
    list.first = trigger_row{};
    list.end = &list.first;
}

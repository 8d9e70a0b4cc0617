// Fuzz target: text lines from outside (record scripts, state lines, clip lists,
// configuration lines) through the field helpers and the configuration table. Every
// destination is a heap block of exactly its stated size, so a write past it is caught.
#include "core/config.h"
#include "core/fields.h"
#include "core/log.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void quiet(const char *, void *) {}

void check_terminated(const std::vector<char> &dest)
{
    if (!dest.empty() && std::memchr(dest.data(), 0, dest.size()) == nullptr)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    log_set_sink(quiet, nullptr);
    // The first byte chooses the destination size (0..63), the rest is the line.
    size_t dest_size = size ? data[0] % 64 : 8;
    std::string line(reinterpret_cast<const char *>(data) + (size ? 1 : 0), size ? size - 1 : 0);
    line = line.c_str(); // the helpers see text up to the first zero byte
    const char *text = line.c_str();

    std::vector<char> dest(dest_size);
    char *d = dest_size ? dest.data() : nullptr;
    for (int n = -1; n < 6; ++n) {
        field_nth(text, d, dest_size, n, ',', 1);
        check_terminated(dest);
        field_nth(text, d, dest_size, n, ' ', 0);
        check_terminated(dest);
        field_nth_quoted(text, d, dest_size, n, ' ', '"');
        check_terminated(dest);
        (void)field_nth_int(text, n, ',');
    }
    field_first(text, d, dest_size);
    field_second(text, d, dest_size);
    field_fifth(text, d, dest_size);
    check_terminated(dest);

    uint8_t target = 0;
    (void)option_list_index(&target, text, "sqr|hor|ver");
    (void)option_list_index(&target, "1", text);
    (void)option_list_index(&target, "hor", text);
    for (uint8_t i = 0; i < 4; ++i) {
        option_list_item(d, dest_size, "key", i, text);
        check_terminated(dest);
        option_list_item(d, dest_size, nullptr, i, text);
        check_terminated(dest);
    }
    (void)str_format(d, dest_size, "%s,%s", text, text);
    check_terminated(dest);

    std::vector<char> copy(line.begin(), line.end());
    copy.push_back('\0');
    (void)str_hex_to_uint(copy.data());
    str_trim_lower(copy.data());
    (void)str_to_int_clamped(text, -100, 100);
    (void)str_to_bool(text);
    (void)str_on_off(text);
    (void)str_is_int(text);

    // Fill the table past its end with this line: it must refuse the rest.
    config_table = config_store{};
    for (int i = 0; i < config_max_rows + 2; ++i)
        config_add_line(text);
    if (config_table.count > config_max_rows)
        std::abort();
    (void)config_get_int(config_table.rows[0].key);
    (void)config_is_number(config_table.rows[0].key);
    config_table = config_store{};
    log_set_sink(nullptr, nullptr);
    return 0;
}

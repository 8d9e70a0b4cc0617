// Builds data packs: the writing side of core/pack_format.h.
#include "core/datapack_writer.h"

#include "core/pack_format.h"

#include <zlib.h>

#include <cstring>

namespace {

// Builds a complete pack in memory, in the order the reader expects when it works back from the
// end: banner, entry data, reserved word, directory, trailer. The first pass over the files
// appends their data and records sizes and flags; the second turns these into directory records,
// so both lists must stay in step with the files. After a failure the output may hold a partial
// pack and must not be used.
void put_le32(std::vector<uint8_t> &out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

bool fail(std::string *error, std::string why)
{
    if (error)
        *error = std::move(why);
    return false;
}

bool name_ok(const std::string &name)
{
    // The name must leave room for a zero byte in its field, since the reader refuses a record
    // without a terminator.
    if (name.empty() || name.size() >= pack_name_size)
        return false;
    // Lookups compare bytes with lowercase names that use backslashes, and a zero byte would cut
    // the name short.
    for (char c : name)
        if ((c >= 'A' && c <= 'Z') || c == '/' || c == '\0')
            return false;
    return true;
}

// The stored bytes of one packed entry: masked unpacked size, then the scrambled zlib stream.
bool pack_entry(const std::vector<uint8_t> &data, std::vector<uint8_t> &stored)
{
    uLongf bound = compressBound(static_cast<uLong>(data.size()));
    stored.assign(4 + bound, 0);
    // compress2 takes the room available in this variable and replaces it with the length it
    // produced, to which the buffer is then trimmed.
    uLongf packed = bound;
    if (compress2(stored.data() + 4, &packed, data.data(), static_cast<uLong>(data.size()), 9) != Z_OK)
        return false;
    stored.resize(4 + packed);
    uint32_t word = static_cast<uint32_t>(data.size()) ^ pack_unpacked_size_mask;
    for (int i = 0; i < 4; ++i)
        stored[i] = static_cast<uint8_t>(word >> (8 * i));
    // The size word stays outside the scrambling, because the reader descrambles only the bytes
    // after it.
    pack_scramble(stored.data() + 4, static_cast<int32_t>(packed));
    return true;
}

} // namespace

bool datapack_build(const std::vector<datapack_source> &files, std::vector<uint8_t> &pack, std::string *error)
{
    pack.clear();
    if (files.size() > static_cast<size_t>(pack_max_entries))
        return fail(error, "more than 1024 files");

    pack.assign(pack_banner, pack_banner + pack_banner_size);
    std::vector<int32_t> sizes;
    std::vector<uint8_t> flags;
    // Duplicate names are accepted; a lookup finds the first.
    for (const datapack_source &f : files) {
        if (!name_ok(f.name))
            return fail(error, "unfit entry name '" + f.name + "'");
        if (f.data.size() > 0x7FFF0000u)
            return fail(error, "file too large: " + f.name);
        size_t before = pack.size();
        if (pack_stores_raw(f.name)) {
            pack.insert(pack.end(), f.data.begin(), f.data.end());
            flags.push_back(pack_flag_raw);
        } else {
            std::vector<uint8_t> stored;
            if (!pack_entry(f.data, stored))
                return fail(error, "compression failed: " + f.name);
            pack.insert(pack.end(), stored.begin(), stored.end());
            flags.push_back(pack_flag_packed);
        }
        // The stored size includes the size word of a packed entry: a 10-byte stream counts as 14.
        sizes.push_back(static_cast<int32_t>(pack.size() - before));
        // Stopping here leaves almost 16 MiB below INT32_MAX for the directory and trailer.
        if (pack.size() > 0x7F000000u)
            return fail(error, "pack over 2 GiB");
    }
    put_le32(pack, 0); // reserved word

    pack_check check;
    for (size_t i = 0; i < files.size(); ++i) {
        int index = static_cast<int>(i);
        uint8_t record[pack_dir_record_size] = {};
        std::memcpy(record, files[i].name.data(), files[i].name.size());
        for (int k = 0; k < pack_name_size; ++k)
            record[k] ^= pack_name_mask(k);
        uint32_t size_word = static_cast<uint32_t>(sizes[i]) ^ pack_size_mask(index);
        for (int b = 0; b < 4; ++b)
            record[256 + b] = static_cast<uint8_t>(size_word >> (8 * b));
        record[260] = flags[i] ^ pack_flag_mask;
        pack.insert(pack.end(), record, record + pack_dir_record_size);
        // The check runs over the unmasked size and flag in directory order, just as the reader
        // recomputes it.
        check.entry(sizes[i], flags[i]);
    }

    // The trailer is not yet appended, so its size is added here. The result is the length of the
    // whole pack, which still leads from the end to the first banner when the pack is appended to
    // another file.
    uint32_t head_distance = static_cast<uint32_t>(pack.size() + pack_trailer_size);
    put_le32(pack, check.value);
    put_le32(pack, static_cast<uint32_t>(files.size()) ^ pack_count_mask);
    put_le32(pack, head_distance ^ pack_head_mask);
    pack.push_back(pack_version);
    pack.insert(pack.end(), pack_banner, pack_banner + pack_banner_size);
    return true;
}

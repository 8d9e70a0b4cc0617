// The dots pass's queue: each dot once, found again through the queue's index as a search
// through the queue finds it, drained queue after drained queue.
#include "sources/mk3d/mk3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// A dot as the queue tells dots apart.
struct dot_key {
    int32_t x, y;
    uint8_t colour, size;
    bool operator==(const dot_key &) const = default;
};

// The queue that searching it for each dot brought leaves: each dot once, in the order they
// first came, no more than the queue holds.
std::vector<dot_key> queued_by_search(const std::vector<dot_key> &brought)
{
    std::vector<dot_key> queue;
    for (const dot_key &d : brought)
        if (static_cast<int32_t>(queue.size()) < mk3d_dot_queue_max && std::find(queue.begin(), queue.end(), d) == queue.end())
            queue.push_back(d);
    return queue;
}

constexpr int dots_channel = 2;

// Brings the dot through mk3d_face_dots as a face with all three corners on it (the same dot
// three times), in its colour and size.
void bring(mk3d_pass &ps, const dot_key &d)
{
    obj3d_vertex v{};
    v.screen_x = d.x;
    v.screen_y = d.y;
    obj3d_face face{};
    face.corner[0] = face.corner[1] = face.corner[2] = &v;
    ps.dots = {d.colour, d.size, 0, 5000, 0, 0, 0, 5000, 0, 0};
    mk3d_face_dots(nullptr, dots_channel, &face);
}

std::vector<dot_key> queued(const mk3d_pass &ps)
{
    std::vector<dot_key> out;
    for (int32_t i = 0; i < ps.dot_queue_count; ++i) {
        const mk3d_dot_item &q = mk3d_dot_queues[dots_channel][i];
        out.push_back({q.x, q.y, q.colour, q.size});
    }
    return out;
}

// Dots from a field, so that many come again, some in another colour or size only: a few
// dozen; some thousands; more than the queue holds; and more than it holds from a field so
// small that most places come in many colours and sizes (long probes that pass the slots
// of other dots at the same place). Each set is queued into a queue drained before, twice
// in a row, and once more after a queue of other dots was drained: what an earlier queue
// held is not taken for queued.
struct dots_case {
    int count;
    int32_t side; // places -side / 4 .. side
    int colours, sizes;
};

TEST(Mk3dDotsQueue, EachDotOnceAsTheSearchThroughTheQueueFindsIt)
{
    mk3d_pass &ps = mk3d_pass_settings[dots_channel];
    std::mt19937 rng(23);
    for (const dots_case &k : {dots_case{40, 4, 3, 3}, dots_case{6000, 180, 3, 3}, dots_case{60000, 180, 3, 3},
                               dots_case{60000, 6, 32, 40}}) {
        std::uniform_int_distribution<int32_t> at(-k.side / 4, k.side), colour(0, k.colours - 1),
            size(0, k.sizes - 1);
        std::vector<dot_key> brought;
        for (int i = 0; i < k.count; ++i)
            brought.push_back({at(rng), at(rng), static_cast<uint8_t>(colour(rng)), static_cast<uint8_t>(size(rng))});
        const std::vector<dot_key> want = queued_by_search(brought);
        for (int round = 0; round < 3; ++round) {
            if (round == 2) {
                ps = {};
                for (int i = 0; i < 50; ++i)
                    bring(ps, {1000 + i, 5, 1, 8});
            }
            ps = {}; // drained
            for (const dot_key &d : brought)
                bring(ps, d);
            EXPECT_EQ(queued(ps), want) << k.count << " dots on " << k.side << ", round " << round;
        }
    }
    ps = {};
}

// A dot far from the others whose search starts at the slot.
dot_key dot_at_slot(uint32_t slot)
{
    for (int32_t i = 0;; ++i) {
        const dot_key d{20000 + i % 4096, 20000 + i / 4096, 1, 1};
        if (mk3d_dot_slot(d.x, d.y, d.colour, d.size) == slot)
            return d;
    }
}

// Two dots that differ in one field only, the second's search passing the first: from the
// second's slot up to the first's, every slot is taken (by dots at other places), so the
// search compares the two. The second is queued too. The pair is the one of the fewest
// slots between them, found by trying the field's values (positions over a wide range, every
// colour and size) at a few places or, for colours and sizes, many.
TEST(Mk3dDotsQueue, DotsThatDifferInOneFieldAreToldApartWhereTheSearchMeetsThem)
{
    mk3d_pass &ps = mk3d_pass_settings[dots_channel];
    const uint32_t slots = 2 * mk3d_dot_queue_max;
    const auto slot = [](const dot_key &d) { return mk3d_dot_slot(d.x, d.y, d.colour, d.size); };
    for (const int field : {0, 1, 2, 3}) { // x, y, colour, size
        dot_key first{}, second{};
        uint32_t fewest = slots;
        const int32_t places = field < 2 ? 4 : 4000, values = field < 2 ? 65536 : field == 2 ? 32 : 40;
        for (int32_t place = 0; place < places; ++place) {
            const dot_key a{1000 * (place % 60), 1000 * (place / 60), 4, 8};
            for (int32_t v = 1; v < values; ++v) {
                dot_key b = a;
                if (field == 0)
                    b.x += v;
                else if (field == 1)
                    b.y += v;
                else if (field == 2)
                    b.colour = static_cast<uint8_t>((a.colour + v) % 32);
                else
                    b.size = static_cast<uint8_t>((a.size + v) % 40);
                const uint32_t between = (slot(a) - slot(b)) & (slots - 1);
                if (between < fewest) {
                    fewest = between;
                    first = a;
                    second = b;
                }
            }
        }
        ASSERT_LT(fewest, 64u) << "field " << field;
        std::vector<dot_key> want{first};
        for (uint32_t k = 0; k < fewest; ++k)
            want.push_back(dot_at_slot((slot(second) + k) & (slots - 1)));
        want.push_back(second);
        ps = {};
        for (const dot_key &d : want)
            bring(ps, d);
        bring(ps, first);
        EXPECT_EQ(queued(ps), want) << "field " << field << ", " << fewest << " slots between";
    }
    ps = {};
}

// A queue cut short by hand holds only the dots before its new end: the ones past it come
// again.
TEST(Mk3dDotsQueue, AQueueCutShortTakesTheDotsPastItsEndAgain)
{
    mk3d_pass &ps = mk3d_pass_settings[dots_channel];
    const dot_key a{1, 1, 2, 8}, b{2, 1, 2, 8}, c{3, 1, 2, 8};
    ps = {};
    for (const dot_key &d : {a, b, c})
        bring(ps, d);
    ps.dot_queue_count = 1;
    for (const dot_key &d : {c, b, a, c})
        bring(ps, d);
    EXPECT_EQ(queued(ps), (std::vector<dot_key>{a, c, b}));
    ps = {};
}

// The index tells queues apart by a generation of 16 bits without 0, which each drained
// queue moves on: after 65535 drains it comes round again. A dot that the queue of that
// generation held then, still lying in the queue's memory past its end, is no dot of the
// queue now.
TEST(Mk3dDotsQueue, ADrainedQueueStaysEmptyWhenItsGenerationComesRound)
{
    mk3d_pass &ps = mk3d_pass_settings[dots_channel];
    const dot_key first{10, 10, 3, 8}, second{11, 10, 3, 8};
    ps = {};
    bring(ps, first);
    bring(ps, second); // second lies at place 1 from now on: the queues below hold one dot
    for (int drain = 0; drain < 65534; ++drain) {
        ps.dot_queue_count = 0;
        bring(ps, first);
    }
    ps.dot_queue_count = 0;
    bring(ps, first);
    bring(ps, second);
    EXPECT_EQ(queued(ps), (std::vector<dot_key>{first, second}));
    ps = {};
}

} // namespace

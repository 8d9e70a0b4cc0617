/*
 * Checks the time-ordered event list: where an insertion lands, what marking, cutting and clearing
 * do at their limits, and what refused memory leaves behind. Hand-written cases give the expected
 * list as text, one string per event with its time, name, value and fired flag. Longer random runs
 * apply the same operations to the real list and to a plain vector, then compare the texts of
 * both. The tests share the global event_list and the hooks records_alloc and event_index_alloc,
 * so tests with several cases clear the list before each one, and a replaced hook must be put back
 * before later tests use it.
 */
#include "tests/records/records_fixture.h"
#include "tests/support/log_capture.h"

#include <cstring>
#include <random>

namespace {

using strings = std::vector<std::string>;

// Holds the arguments of one event_insert call in their order, so a table row can be a brace list.
// A null value means no value and is distinct from an empty string.
struct insert_step {
    int32_t time;
    const char *name;
    const char *value;
    uint8_t fired;
};

class EventList : public records_test {
protected:
    // Inserts in the order given and does not sort, because the order of arrival decides the order
    // of events with equal times.
    static void insert_all(const std::vector<insert_step> &steps)
    {
        for (const insert_step &s : steps)
            event_insert(s.time, s.name, s.value, s.fired);
    }
};

TEST_F(EventList, EmptyListIsItsOwnEnd)
{
    // With no events, end points at the slot embedded in event_list itself, so even an empty list
    // has a node to write into.
    EXPECT_EQ(event_list.end, &event_list.first);
    EXPECT_TRUE(list_events().empty());
    EXPECT_EQ(event_list.recording_on, 1);
}

TEST_F(EventList, InsertionKeepsTimeOrderAndEqualTimesInOrder)
{
    const struct {
        const char *what;
        std::vector<insert_step> steps;
        strings expected;
    } cases[] = {
        {"one event into an empty list", {{500, "log", "a", 0}}, {"500 log a 0"}},
        {"equal times keep their order; an earlier one goes before them",
         {{100, "a", nullptr, 0}, {100, "b", nullptr, 1}, {100, "c", nullptr, 0}, {50, "d", "x", 0}},
         {"50 d x 0", "100 a - 0", "100 b - 1", "100 c - 0"}},
        {"between two events", {{100, "a", nullptr, 0}, {300, "c", nullptr, 0}, {200, "b", nullptr, 0}},
         {"100 a - 0", "200 b - 0", "300 c - 0"}},
        {"an equal time goes after the events of that time, before later ones",
         {{100, "a", nullptr, 0}, {300, "c", nullptr, 0}, {100, "b", nullptr, 0}},
         {"100 a - 0", "100 b - 0", "300 c - 0"}},
        {"negative times", {{0, "a", nullptr, 0}, {-5, "b", nullptr, 0}}, {"-5 b - 0", "0 a - 0"}},
        {"an empty value stays a value", {{0, "a", "", 0}}, {"0 a  0"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        events_clear();
        insert_all(c.steps);
        // Comparing whole texts catches a lost flag or value as well as a wrong order: no value
        // prints as "-", while an empty one leaves two spaces in a row.
        EXPECT_EQ(list_events(), c.expected);
    }
}

TEST_F(EventList, FirstEventStoredInTheFirstSlotWithOneEmptyEndAfterIt)
{
    event_insert(10, "start", nullptr, 1);
    EXPECT_STREQ(event_list.first.name, "start");
    EXPECT_EQ(event_list.first.next, event_list.end);
    // Once the embedded slot holds an event, the empty end has to be a separate node, or the next
    // insertion at the end would overwrite that event.
    EXPECT_NE(event_list.end, &event_list.first);
    EXPECT_EQ(list_events(), strings({"10 start - 1"}));
}

// The first event lives inside event_list, so one that goes before it cannot simply be linked in
// front: the old contents must move to another node with their value, fired flag and link to
// "second".
TEST_F(EventList, InsertingBeforeTheFirstMovesTheFormerFirstIntact)
{
    event_insert(1000, "first", "v1", 1);
    event_insert(2000, "second", nullptr, 0);
    event_insert(500, "new", "v0", 0);
    EXPECT_STREQ(event_list.first.name, "new");
    EXPECT_EQ(list_events(), strings({"500 new v0 0", "1000 first v1 1", "2000 second - 0"}));
}

TEST_F(EventList, InsertCopiesNameAndValue)
{
    char name[] = "log";
    char value[] = "text";
    event_insert(0, name, value, 0);
    // Overwriting the caller's buffers shows who owns the text: had the list kept the pointers, it
    // would now read "xyz" and "gone".
    std::strcpy(name, "xyz");
    std::strcpy(value, "gone");
    EXPECT_EQ(list_events(), strings({"0 log text 0"}));
}

TEST_F(EventList, TimeByName)
{
    EXPECT_EQ(event_time_by_name("start"), -1);
    // The lookup compares the whole name, case included, and returns the first match in list
    // order: "start" stands at 200 and 300 and gives 200, while the prefix "star" gives -1.
    insert_all({{100, "Start", nullptr, 0}, {200, "start", nullptr, 0}, {300, "start", nullptr, 0}});
    EXPECT_EQ(event_time_by_name("start"), 200);
    EXPECT_EQ(event_time_by_name("Start"), 100);
    EXPECT_EQ(event_time_by_name("star"), -1);
}

TEST_F(EventList, MarkAndUnmarkAtTheirBoundaries)
{
    insert_all({{999, "a", nullptr, 0}, {1000, "b", nullptr, 0}, {1001, "c", nullptr, 0}});
    // Both limits include the given time. Marking up to 1000 sets 999 and 1000 but not 1001; after
    // all three are marked, unmarking from 1000 clears 1000 and 1001 and leaves 999 fired.
    events_mark_fired(1000);
    EXPECT_EQ(list_events(), strings({"999 a - 1", "1000 b - 1", "1001 c - 0"}));
    events_mark_fired(5000);
    events_unmark_from(1000);
    EXPECT_EQ(list_events(), strings({"999 a - 1", "1000 b - 0", "1001 c - 0"}));
}

TEST_F(EventList, DeleteAfter)
{
    // An event at exactly the given time survives: 2000 keeps b, 1999 removes it. Time 999 removes
    // even the event in the embedded slot and must leave a usable empty list.
    const struct {
        int32_t time;
        strings expected;
    } cases[] = {
        {2000, {"1000 a - 0", "2000 b - 0"}},
        {1999, {"1000 a - 0"}},
        {3000, {"1000 a - 0", "2000 b - 0", "3000 c - 0"}},
        {999, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.time);
        events_clear();
        insert_all({{1000, "a", nullptr, 0}, {2000, "b", nullptr, 0}, {3000, "c", nullptr, 0}});
        events_delete_after(c.time);
        EXPECT_EQ(list_events(), c.expected);
        // The list goes on working after the cut.
        event_insert(2500, "n", nullptr, 0);
        // The new event at 2500 comes last after each cut that removed c; with time 3000 nothing
        // was cut, so c still follows it.
        EXPECT_EQ(list_events().back(), c.time >= 3000 ? "3000 c - 0" : "2500 n - 0");
    }
}

TEST_F(EventList, ClearEmptiesAnyList)
{
    // The first clear runs on a list that holds nothing, which must be as valid as clearing a
    // filled one.
    events_clear();
    EXPECT_EQ(event_list.end, &event_list.first);
    insert_all({{1, "a", "x", 0}, {2, "b", nullptr, 1}});
    events_clear();
    EXPECT_EQ(event_list.end, &event_list.first);
    // The embedded slot outlives the clear, so its name and link must be reset, or they would
    // still refer to the removed events.
    EXPECT_EQ(event_list.first.name, nullptr);
    EXPECT_EQ(event_list.first.next, nullptr);
    EXPECT_TRUE(list_events().empty());
}

TEST_F(EventList, NorecordInsertsNothing)
{
    event_insert(0, "kept", nullptr, 0);
    // Under this setting insertions are dropped silently: no log line, and recording_on stays 1,
    // unlike after a failed allocation.
    engine_settings.norecord = 1;
    log_capture cap;
    event_insert(10, "key_down", "down,a", 1); // live
    event_insert(20, "insert", "x.crs", 0);    // scheduled
    EXPECT_EQ(list_events(), strings({"0 kept - 0"}));
    EXPECT_TRUE(cap.lines().empty());
    EXPECT_EQ(event_list.recording_on, 1);
}

// An allocator that refuses the call with the given number (from 1) and every call after it.
int allocations = 0;
int refuse_from = 0;
void *counting_alloc(size_t size)
{
    // The count rises before the comparison, so the first call is number 1: with refuse_from at 2,
    // one call succeeds and all later ones return null.
    return ++allocations >= refuse_from ? nullptr : std::malloc(size);
}

TEST_F(EventList, AllocationFailureStopsRecordingOnce)
{
    // An insertion takes up to three blocks: the name, the value and a node.
    for (int refused = 1; refused <= 3; ++refused) {
        SCOPED_TRACE(refused);
        events_clear();
        // The round before left recording off, and insertions are dropped while it is off, so the
        // two set-up events need it on again.
        event_list.recording_on = 1;
        event_insert(100, "a", "x", 0);
        event_insert(300, "c", nullptr, 0);
        // Without this reset, calls counted in the round before would make the refusal come too
        // early, and the value or node case would not be reached.
        allocations = 0;
        refuse_from = refused;
        records_alloc = counting_alloc;
        log_capture cap;
        event_insert(200, "b", "y", 0);
        // Whichever block is refused, the outcome is the same: one log line, recording off, and no
        // half-made event in the list.
        EXPECT_EQ(cap.lines(), strings({"Record ALLOC ERROR - stopping event recording"}));
        EXPECT_EQ(event_list.recording_on, 0);
        // Memory is available again from here, so the insertions below can only be dropped because
        // recording is off.
        records_alloc = std::malloc;
        // Recording stays off: nothing more is inserted, and nothing more is logged.
        event_insert(400, "d", nullptr, 0);
        event_insert(50, "trigger event", nullptr, 0);
        EXPECT_EQ(list_events(), strings({"100 a x 0", "300 c - 0"}));
        EXPECT_EQ(cap.lines().size(), 1u);
    }
}

// A list loaded out of time order (as records_load appends lines), then events inserted into
// it: each goes right after the last event, in list order, whose time is at most its own;
// worked out by hand from that rule.
TEST_F(EventList, InsertionIntoAListLoadedOutOfTimeOrder)
{
    // For time 1500 the search from the back passes 2000 and 7000 and stops at d with 1000, so n
    // lands between d and e. For 999 no event qualifies and n goes to the front.
    const struct {
        const char *what;
        int32_t time;
        strings expected;
    } cases[] = {
        {"after the last event of its time, though later ones come before it", 1000,
         {"5000 a - 0", "1000 b - 0", "3000 c - 0", "1000 d - 0", "1000 n - 0", "7000 e - 0", "2000 f - 0"}},
        {"after the last event not later than it", 2500,
         {"5000 a - 0", "1000 b - 0", "3000 c - 0", "1000 d - 0", "7000 e - 0", "2000 f - 0", "2500 n - 0"}},
        {"earlier than every event", 999,
         {"999 n - 0", "5000 a - 0", "1000 b - 0", "3000 c - 0", "1000 d - 0", "7000 e - 0", "2000 f - 0"}},
        {"equal to the last", 2000,
         {"5000 a - 0", "1000 b - 0", "3000 c - 0", "1000 d - 0", "7000 e - 0", "2000 f - 0", "2000 n - 0"}},
        {"between the first and the rest", 1500,
         {"5000 a - 0", "1000 b - 0", "3000 c - 0", "1000 d - 0", "1500 n - 0", "7000 e - 0", "2000 f - 0"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        events_clear();
        for (const insert_step &s : {insert_step{5000, "a", nullptr, 0}, insert_step{1000, "b", nullptr, 0},
                                     insert_step{3000, "c", nullptr, 0}, insert_step{1000, "d", nullptr, 0},
                                     insert_step{7000, "e", nullptr, 0}, insert_step{2000, "f", nullptr, 0}}) {
            event_parts parts;
            ASSERT_TRUE(event_parts_take(s.name, s.value, &parts));
            // Appending ignores the time, which is how 5000 can stand before 1000 here;
            // event_insert would have put them in order.
            event_append(s.time, parts, s.fired);
        }
        event_insert(c.time, "n", nullptr, 0);
        EXPECT_EQ(list_events(), c.expected);
    }
}

// The list beside a plain model of it: a vector in which an insertion searches back from the
// end for the last event whose time is at most the new one. Long runs of insertions at few
// distinct times, in every order, mixed with loads out of order, cuts, marks and clears.
struct model_event {
    int32_t time;
    std::string name;
    std::string value; // "-" for none
    int fired;
    // Must match the form list_events gives, since list and model are compared as strings.
    std::string text() const
    {
        return std::to_string(time) + " " + name + " " + value + " " + std::to_string(fired);
    }
};

class model_list {
public:
    void insert(int32_t time, const std::string &name, const std::string &value, int fired)
    {
        size_t at = events.size();
        // The strict comparison stops at an equal time, so a new event follows those already
        // there: with times 5, 7, 7, 9, a new 7 goes to index 3, before 9. If every event is
        // later, at reaches 0.
        while (at > 0 && events[at - 1].time > time)
            --at;
        events.insert(events.begin() + static_cast<std::ptrdiff_t>(at), {time, name, value, fired});
    }
    void append(int32_t time, const std::string &name, const std::string &value, int fired)
    {
        events.push_back({time, name, value, fired});
    }
    void delete_after(int32_t time)
    {
        size_t at = 0;
        // Cuts at the first later event and drops everything behind it, earlier times too: 5, 9, 3
        // cut at 5 leaves only 5. This matters because appended events can be out of order.
        while (at < events.size() && events[at].time <= time)
            ++at;
        events.resize(at);
    }
    void mark_fired(int32_t time)
    {
        // Tests each event by its own time and does not stop at the first later one, since the
        // list may be out of order.
        for (model_event &e : events)
            if (e.time <= time)
                e.fired = 1;
    }
    void unmark_from(int32_t time)
    {
        for (model_event &e : events)
            if (e.time >= time)
                e.fired = 0;
    }
    // Returns the first match in list order, which in an unordered list need not be the earliest
    // time.
    int32_t time_by_name(const std::string &name) const
    {
        for (const model_event &e : events)
            if (e.name == name)
                return e.time;
        return -1;
    }
    void clear() { events.clear(); }
    strings texts() const
    {
        strings out;
        for (const model_event &e : events)
            out.push_back(e.text());
        return out;
    }

private:
    std::vector<model_event> events;
};

// Refuses every allocation of the index while set.
bool index_refused = false;
// Uses a hook apart from records_alloc, so the index can run out of memory while names, values and
// nodes still get theirs.
void *index_alloc(size_t size)
{
    return index_refused ? nullptr : std::malloc(size);
}

class EventListModel : public EventList {
protected:
    // Restores the hook and the flag here and not in run, because a failed ASSERT leaves run
    // early.
    void TearDown() override
    {
        event_index_alloc = std::malloc;
        index_refused = false;
        EventList::TearDown();
    }

    // Runs steps random operations with the given seed, comparing list and model as it goes.
    static void run(uint32_t seed, int steps, int32_t time_range, bool refuse_index_midway)
    {
        std::mt19937 random(seed);
        auto draw = [&](int32_t low, int32_t high) {
            return std::uniform_int_distribution<int32_t>(low, high)(random);
        };
        // The model starts empty, so the caller must clear the real list before each run.
        model_list model;
        event_index_alloc = index_alloc;
        for (int step = 0; step < steps; ++step) {
            // With 1500 steps the index gets no memory in steps 500 to 999, so the run covers
            // losing it and getting it back.
            if (refuse_index_midway)
                index_refused = step >= steps / 3 && step < 2 * steps / 3;
            const int32_t time = draw(-5, time_range);
            // Names repeat every 97 steps, so lookups meet duplicates, while the step number in a
            // value tells the events apart.
            const std::string name = "e" + std::to_string(step % 97);
            const bool has_value = draw(0, 3) != 0;
            const std::string value = has_value ? "v" + std::to_string(step) : "-";
            const uint8_t fired = static_cast<uint8_t>(draw(0, 1));
            // Out of 100 draws, 70 insert, 12 append, 6 cut, 5 mark, 5 unmark, 1 looks up a name
            // and 1 clears. Cuts and clears are kept rare so the list can grow between them.
            const int32_t kind = draw(0, 99);
            if (kind < 70) {
                event_insert(time, name.c_str(), has_value ? value.c_str() : nullptr, fired);
                model.insert(time, name, value, fired);
            } else if (kind < 82) {
                event_parts parts;
                ASSERT_TRUE(event_parts_take(name.c_str(), has_value ? value.c_str() : nullptr, &parts));
                event_append(time, parts, fired);
                model.append(time, name, value, fired);
            } else if (kind < 88) {
                events_delete_after(time);
                model.delete_after(time);
            } else if (kind < 93) {
                events_mark_fired(time);
                model.mark_fired(time);
            } else if (kind < 98) {
                events_unmark_from(time);
                model.unmark_from(time);
            } else if (kind < 99) {
                EXPECT_EQ(event_time_by_name(name.c_str()), model.time_by_name(name));
            } else {
                events_clear();
                model.clear();
            }
            // Comparing at every sixteenth step and at the last one narrows a mismatch down to the
            // few operations since the previous comparison.
            if (step % 16 == 0 || step == steps - 1) {
                SCOPED_TRACE("seed " + std::to_string(seed) + ", step " + std::to_string(step));
                ASSERT_EQ(list_events(), model.texts());
            }
        }
        // A refused index must not count as a failed insertion, which would have switched
        // recording off.
        EXPECT_EQ(event_list.recording_on, 1);
    }
};

TEST_F(EventListModel, FollowsThePlainModel)
{
    // Times start at -5, so a range of 12 gives 18 distinct times over 1500 steps, and 5000 gives
    // 5006.
    const struct {
        const char *what;
        int32_t time_range;
    } cases[] = {
        {"few distinct times: long runs of equal times", 12},
        {"many distinct times", 5000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        for (uint32_t seed = 1; seed <= 6; ++seed) {
            events_clear();
            run(seed, 1500, c.time_range, false);
        }
    }
}

// Without memory for the index, insertion walks the list instead: the order is the same
// and recording stays on. The index is made again at the next cut or clear.
TEST_F(EventListModel, ListKeepsItsOrderWhenTheIndexHasNoMemory)
{
    for (uint32_t seed = 11; seed <= 14; ++seed) {
        events_clear();
        run(seed, 1500, 40, true);
    }
}

} // namespace

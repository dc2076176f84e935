// The link records against a plain multimap of who names whom kept beside them: every source's presence
// and every target's referrers after each step of adds and removals, for counts across the index's growth,
// sources that name one target twice, removals in load order, reversed and shuffled, sources recorded
// afresh, and the records emptied and filled again.
#include "runtime_test_support.h"
#include "zevo_link_referrers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace Zevo;
using RuntimeTest::guid;

namespace {

std::string text(const ZEVO_GUID& id) { return GuidText(id).c_str(); }

struct Case
{
    const char* name;
    int sources;
    int targets;
    /// 0: removed in the order added; 1: reversed; above: shuffled with this seed.
    unsigned order;
    /// Every third source is recorded afresh (removed, then added with other targets) before the removals.
    bool refresh;
};

class Records
{
public:
    explicit Records(const Case& c) : mCase(c) { }

    /// The targets source `s` names: two or three, one of them twice for every fifth source.
    std::vector<uint32_t> namesOf(uint32_t s, uint32_t round) const
    {
        const uint32_t t = (uint32_t)mCase.targets;
        std::vector<uint32_t> names = { 100000 + (s * 7 + round) % t, 100000 + (s * 13 + 3 * round + 1) % t };
        if (s % 2 == 0)
            names.push_back(100000 + (s * 31 + round + 5) % t);
        if (s % 5 == 0)
            names.push_back(names[0]);
        return names;
    }

    void add(uint32_t s, uint32_t round)
    {
        for (uint32_t target : namesOf(s, round)) {
            ASSERT_EQ(mRecords.add(guid(target), guid(s), ModelType_Event), ZEVO_OK);
            mExpected.emplace(s, target);
        }
    }

    void remove(uint32_t s)
    {
        ASSERT_EQ(mRecords.removeSource(guid(s)), ZEVO_OK);
        mExpected.erase(s);
    }

    /// Every source and target of the case, found or not, as the multimap says.
    void check(const std::string& when)
    {
        std::set<uint32_t> sources;
        std::map<std::string, std::multiset<std::string>> referrers;
        for (const auto& entry : mExpected) {
            sources.insert(entry.first);
            referrers[text(guid(entry.second))].insert(text(guid(entry.first)));
        }
        EXPECT_EQ(mRecords.count(), (int)sources.size()) << when;
        for (int s = 1; s <= mCase.sources; s++)
            ASSERT_EQ(mRecords.contains(guid(s)), sources.count(s) == 1) << when << ": source " << s;
        for (int t = 0; t < mCase.targets; t++) {
            const ZEVO_GUID target = guid(100000 + t);
            std::multiset<std::string> found;
            ASSERT_EQ(mRecords.forEachReferrer(target,
                                               [&](const ZEVO_GUID& source, ModelType type) {
                                                   EXPECT_EQ(type, ModelType_Event);
                                                   found.insert(text(source));
                                                   return ZEVO_OK;
                                               }),
                      ZEVO_OK);
            ASSERT_EQ(found, referrers[text(target)]) << when << ": target " << t;
        }
    }

    const Case& mCase;
    LinkReferrers mRecords;
    std::multimap<uint32_t, uint32_t> mExpected;
};

TEST(LinkReferrers, EverySourceAndReferrerIsFoundAsTheRecordsOfWhoNamesWhomSay)
{
    const Case cases[] = {
        { "one source", 1, 3, 0, false },
        { "below the first growth", 63, 20, 1, false },
        { "at the first growth", 64, 64, 7, true },
        { "past the first growth", 65, 40, 0, true },
        { "many, reversed", 700, 300, 1, false },
        { "many, shuffled", 700, 700, 11, true },
        { "thousands, shuffled", 3000, 900, 29, false },
        { "thousands, few targets", 3000, 5, 47, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Records records(c);
        for (int fill = 0; fill < 2; fill++) {
            std::vector<uint32_t> order;
            for (int s = 1; s <= c.sources; s++) {
                records.add((uint32_t)s, (uint32_t)fill);
                order.push_back((uint32_t)s);
            }
            records.check("filled");
            if (c.refresh) {
                for (int s = 3; s <= c.sources; s += 3) {
                    records.remove((uint32_t)s);
                    records.add((uint32_t)s, (uint32_t)fill + 9);
                }
                records.check("recorded afresh");
            }
            if (c.order == 1)
                std::reverse(order.begin(), order.end());
            else if (c.order > 1)
                std::shuffle(order.begin(), order.end(), std::mt19937(c.order + (unsigned)fill));
            const size_t every = order.size() <= 65 ? 1 : order.size() / 40;
            for (size_t i = 0; i < order.size(); i++) {
                records.remove(order[i]);
                // A source removed again, or never recorded, is no error and changes nothing.
                records.remove(order[i]);
                if (i % every == 0 || i + 1 == order.size())
                    records.check("after removing source " + std::to_string(order[i]));
                if (::testing::Test::HasFatalFailure())
                    return;
            }
            EXPECT_EQ(records.mRecords.count(), 0);
        }
    }
}

// A run of slots that goes on past the last slot to the first: the removal of a source in it leaves in
// place one beyond the wrap whose home is the first slot, and moves back one whose home is before the hole.
// The ids are made for the slots' hash (the exclusive or of the words, times 2654435761, its top bits), so
// that their homes are the last slot but one and the first of 128.
TEST(LinkReferrers, ARemovalInARunPastTheLastSlotKeepsEverySourceFound)
{
    auto idWithHome = [](uint32_t home, uint32_t tag) {
        // 0x0E8B2F51 is the inverse of 2654435761 modulo 2^32; 128 slots take the top 7 bits.
        const uint32_t hash = ((home << 25) | 1u) * 0x0E8B2F51u;
        return RuntimeTest::guidFromWords(hash ^ tag, tag, 0, 0);
    };
    const ZEVO_GUID target = guid(900000);
    for (size_t removed = 0; removed < 4; removed++) {
        SCOPED_TRACE(removed);
        LinkReferrers records;
        // Homes 126, 126, 0, 126: slots 126, 127, 0, 1; forty more elsewhere keep 128 slots.
        std::vector<ZEVO_GUID> run;
        for (uint32_t home : { 126u, 126u, 0u, 126u }) {
            run.push_back(idWithHome(home, 1 + (uint32_t)run.size()));
            ASSERT_EQ(records.add(target, run.back(), ModelType_Event), ZEVO_OK);
        }
        for (uint32_t i = 0; i < 40; i++)
            ASSERT_EQ(records.add(guid(910000 + i), idWithHome(30 + i, 100 + i), ModelType_Event), ZEVO_OK);
        ASSERT_EQ(records.removeSource(run[removed]), ZEVO_OK);
        std::set<std::string> expected, found;
        for (size_t i = 0; i < run.size(); i++) {
            EXPECT_EQ(records.contains(run[i]), i != removed) << i;
            if (i != removed)
                expected.insert(text(run[i]));
        }
        ASSERT_EQ(records.forEachReferrer(target,
                                          [&](const ZEVO_GUID& source, ModelType) {
                                              found.insert(text(source));
                                              return ZEVO_OK;
                                          }),
                  ZEVO_OK);
        EXPECT_EQ(found, expected);
        EXPECT_EQ(records.count(), 43);
    }
}

} // namespace

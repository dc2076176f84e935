/*
 * Adds and removes mixer strips, events and mappings through a tool bank handle, then reads the
 * bank's model directly to see what its lists hold. BankGraph supplies the graph for both tests:
 * the first follows one graph through adds, repeats and removals, the second runs a table of
 * refused calls. Each refusal must give its result code, log the failed assertion and leave the
 * lists empty.
 */
#include "mixer_graph.h"

#include "zevo_bankmodel.h"
#include "zevo_mappingmodel.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace HandleTest;

struct BankGraph : MixerGraph
{
    ToolBankHandle bank;
    MappingHandle mapping;
    // gtest's fatal assertions cannot be used in a constructor, so a failed create is only
    // recorded here.
    BankGraph()
    {
        EXPECT_EQ(rt.m->createToolBank(guid(140), &bank), ZEVO_OK);
        EXPECT_EQ(rt.m->createMapping(guid(141), &mapping), ZEVO_OK);
    }
    // Looked up by id on each call, so it shows the model as it is now.
    ToolBankModel* model() { return find<ToolBankModel>(guid(140)); }
};

std::vector<ZEVO_GUID> ids(const DynamicArray<ZEVO_GUID>& list)
{
    std::vector<ZEVO_GUID> result;
    for (int i = 0; i < list.count(); i++)
        result.push_back(list[i]);
    return result;
}

// The ids in ascending byte-wise order, as the lists keep them.
std::vector<ZEVO_GUID> sorted(std::vector<ZEVO_GUID> list)
{
    // Uses the library's own byte comparison, so expected lists need not be written in order.
    std::sort(list.begin(), list.end(),
              [](const ZEVO_GUID& a, const ZEVO_GUID& b) { return guidCompareBytes(a, b) < 0; });
    return list;
}

TEST(HandleToolBank, MemberListsStaySortedHoldEachIdOnceAndRemoveWhatTheyHold)
{
    BankGraph g;
    ASSERT_TRUE(g.rt.ready());
    ASSERT_NE(g.model(), nullptr);
    // Added out of order and twice: each list keeps ascending ids, each once.
    EXPECT_EQ(g.bank.mixerStrips().add(g.c), ZEVO_OK);
    EXPECT_EQ(g.bank.mixerStrips().add(g.master), ZEVO_OK);
    EXPECT_EQ(g.bank.mixerStrips().add(g.v0), ZEVO_OK);
    EXPECT_EQ(g.bank.mixerStrips().add(g.c), ZEVO_OK);
    EXPECT_EQ(ids(g.model()->mMixerStrips), sorted({ guid(1), guid(4), guid(50) }));
    EXPECT_EQ(g.bank.events().add(g.bare), ZEVO_OK);
    EXPECT_EQ(g.bank.events().add(g.event), ZEVO_OK);
    EXPECT_EQ(g.bank.events().add(g.bare), ZEVO_OK);
    EXPECT_EQ(ids(g.model()->mEvents), sorted({ guid(12), guid(84) }));
    EXPECT_EQ(g.bank.mappings().add(g.mapping), ZEVO_OK);
    EXPECT_EQ(ids(g.model()->mMappings), sorted({ guid(141) }));

    // c is id 4 and event is id 12, so 1 and 50 stay among the strips and 84 among the events. One
    // removal is enough although c and bare were added twice.
    EXPECT_EQ(g.bank.mixerStrips().remove(g.c), ZEVO_OK);
    EXPECT_EQ(g.bank.events().remove(g.event), ZEVO_OK);
    EXPECT_EQ(g.bank.mappings().remove(g.mapping), ZEVO_OK);
    EXPECT_EQ(ids(g.model()->mMixerStrips), sorted({ guid(1), guid(50) }));
    EXPECT_EQ(ids(g.model()->mEvents), sorted({ guid(84) }));
    EXPECT_TRUE(ids(g.model()->mMappings).empty());
}

TEST(HandleToolBank, RefusalsNameWhatIsMissing)
{
    struct Case
    {
        const char* name;
        std::function<ZEVO_RESULT(BankGraph&)> call;
        ZEVO_RESULT result;
        // Names the check that refuses: "m != 0" for a member that does not resolve,
        // "it.isValid()" for one that resolves but is not listed, "bank != 0" for the bank itself.
        const char* assertion;
    };
    const std::vector<Case> cases = {
        {"removing an event not listed", [](BankGraph& g) { return g.bank.events().remove(g.event); },
         ZEVO_ERR_INVALID_PARAM, "it.isValid()"},
        {"removing a strip not listed", [](BankGraph& g) { return g.bank.mixerStrips().remove(g.a); },
         ZEVO_ERR_INVALID_PARAM, "it.isValid()"},
        {"an event that does not resolve",
         [](BankGraph& g) { return g.bank.events().add(EventHandle(guid(999), g.rt.lookup())); },
         ZEVO_ERR_INVALID_HANDLE, "m != 0"},
        {"a mapping that does not resolve",
         [](BankGraph& g) { return g.bank.mappings().remove(MappingHandle(guid(999), g.rt.lookup())); },
         ZEVO_ERR_INVALID_HANDLE, "m != 0"},
        {"a bank that does not resolve",
         [](BankGraph& g) { return ToolBankHandle(guid(998), g.rt.lookup()).mixerStrips().add(g.a); },
         ZEVO_ERR_INVALID_HANDLE, "bank != 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh graph with empty lists, which the count at the end relies on.
        BankGraph g;
        ASSERT_TRUE(g.rt.ready());
        ZevoTest::LogCapture capture(ZEVO_DEBUG_ERROR);
        EXPECT_EQ(c.call(g), c.result);
        EXPECT_TRUE(capture.contains(std::string("assertion: '") + c.assertion + "' failed"));
        // Counts cannot be negative, so a sum of zero means that all three lists are empty.
        EXPECT_EQ(g.model()->mEvents.count() + g.model()->mMixerStrips.count() + g.model()->mMappings.count(), 0);
    }
}

} // namespace

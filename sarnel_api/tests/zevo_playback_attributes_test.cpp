/*
 * Checks how positions and orientations are turned into listener-relative values, from plain
 * functions up to the node tree. The first tests call the functions of Attributes3D directly with
 * hand-computed vectors in both handednesses. The listener test then goes through PlaybackSystem,
 * and the last ones through AttributesNode, where a child's place follows from its parents. Nodes
 * and listeners share one pattern: a setter repairs zero orientation vectors and marks the object
 * as changed, and a later update or finish call clears the mark. For nodes that update also runs
 * the hooks of the subtree, and the mark goes only if they succeed.
 */
#include "zevo_attributes_node.h"
#include "zevo_playback_attributes.h"
#include "zevo_playbacksystem.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <math.h>

#include <memory>

using namespace Zevo;
using namespace Zevo::Attributes3D;

namespace {

// The parameters are ordered by how often the tests vary them, with velocity last, while the
// structure holds velocity second; the return statement reorders them. The defaults face +z with
// +y up.
ZEVO_3D_ATTRIBUTES at(ZEVO_VECTOR position, ZEVO_VECTOR forward = { 0, 0, 1 }, ZEVO_VECTOR up = { 0, 1, 0 },
                      ZEVO_VECTOR velocity = { 0, 0, 0 })
{
    return ZEVO_3D_ATTRIBUTES { position, velocity, forward, up };
}

void expectVector(const ZEVO_VECTOR& got, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(got.x, x);
    EXPECT_FLOAT_EQ(got.y, y);
    EXPECT_FLOAT_EQ(got.z, z);
}

TEST(Attributes3D, ZeroOrientationVectorsGetTheirDefaults)
{
    ZEVO_3D_ATTRIBUTES a = at({ 1, 2, 3 }, { 0, 0, 0 }, { 0, 0, 0 });
    fixZeroOrientation(&a);
    expectVector(a.forward, 0, 0, 1);
    expectVector(a.up, 0, 1, 0);
    ZEVO_3D_ATTRIBUTES b = at({}, { 0, 0, -1 }, { 0, 1, 0 });
    fixZeroOrientation(&b);
    expectVector(b.forward, 0, 0, -1); // a real forward is kept
    ZEVO_3D_ATTRIBUTES c = at({}, { NAN, 0, 0 });
    fixZeroOrientation(&c);
    expectVector(c.forward, 0, 0, 1); // NaN counts as zero
}

TEST(Attributes3D, HandednessPutsTheRightVectorOnOppositeSides)
{
    const ZEVO_3D_ATTRIBUTES parent = at({ 10, 0, 0 });
    ZEVO_3D_ATTRIBUTES local = at({ 1, 0, 0 });
    const ZEVO_3D_ATTRIBUTES* chain[] = { &parent };
    // The local point lies one unit along the parent's right vector, which is -x right-handed and
    // +x left-handed: 10 - 1 = 9 against 10 + 1 = 11.
    expectVector(worldAttributes(local, chain, 1, true).position, 9, 0, 0);
    expectVector(worldAttributes(local, chain, 1, false).position, 11, 0, 0);
    expectVector(worldAttributes(local, chain, 0, true).position, 1, 0, 0); // a root keeps its attributes

    const ZEVO_3D_ATTRIBUTES listener = at({ 0, 0, 0 });
    const ZEVO_3D_ATTRIBUTES event = at({ 1, 2, 3 }, { 0, 0, 1 }, { 0, 1, 0 }, { 4, 0, 0 });
    const ZEVO_3D_ATTRIBUTES right = relativeAttributes(listener, event, true);
    const ZEVO_3D_ATTRIBUTES left = relativeAttributes(listener, event, false);
    // Changing the handedness mirrors only the sideways axis. For a left-handed listener at the
    // origin with default orientation the relative values equal the world values.
    EXPECT_FLOAT_EQ(right.position.x, -left.position.x);
    expectVector(left.position, 1, 2, 3);
    expectVector(left.velocity, 4, 0, 0);
    // Seen from a listener facing +x, a point 2 further along z lies to its left.
    expectVector(relativePosition(at({ 0, 0, 5 }, { 1, 0, 0 }), { 0, 0, 7 }, false), -2, 0, 0);
}

TEST(Attributes3D, ListenerWeightsGoNearestFirstUntilOne)
{
    struct Case
    {
        const char* what;
        int count;
        float weights[3];
        uint32_t mask;
        float expected[3];
    };
    // Listeners at distance 1, 2 and 3 from the node.
    const ZEVO_VECTOR positions[3] = { { 1, 0, 0 }, { 2, 0, 0 }, { 3, 0, 0 } };
    // Each listener takes the smaller of its weight and what is left of one. With 0.5, 0.75 and 1
    // the nearest takes 0.5, the second only the remaining 0.5, and the third nothing. Mask 0b100
    // leaves just the third listener. A single listener gets the full weight even with weight 0.2
    // and an empty mask.
    const Case cases[] = {
        { "one listener ignores the mask", 1, { 0.2f, 1, 1 }, 0u, { 1, 0, 0 } },
        { "partial weights fill up to one", 3, { 0.5f, 0.75f, 1 }, ~0u, { 0.5f, 0.5f, 0 } },
        { "a zero weight takes nothing", 3, { 0, 0.25f, 1 }, ~0u, { 0, 0.25f, 0.75f } },
        { "masked listeners take nothing", 3, { 1, 1, 1 }, 0b100u, { 0, 0, 1 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Left uninitialized on purpose of the check below: the function has to write eight
        // entries, with zeros beyond the listeners in use.
        float weights[8];
        listenerWeights(positions, c.weights, c.count, ZEVO_VECTOR { 0, 0, 0 }, c.mask, weights);
        for (int i = 0; i < 3; i++)
            EXPECT_FLOAT_EQ(weights[i], c.expected[i]) << i;
        for (int i = 3; i < 8; i++)
            EXPECT_EQ(weights[i], 0.0f);
    }
    // Both lie at distance 1 on opposite sides, so distance cannot decide and the first full
    // weight uses up everything.
    const ZEVO_VECTOR same[2] = { { 1, 0, 0 }, { -1, 0, 0 } };
    const float full[2] = { 1, 1 };
    float weights[8];
    listenerWeights(same, full, 2, ZEVO_VECTOR { 0, 0, 0 }, ~0u, weights);
    EXPECT_EQ(weights[0], 1.0f) << "at equal distance the lower index comes first";
    EXPECT_EQ(weights[1], 0.0f);
}

TEST(Attributes3D, BuiltInParametersMeasureTheEventFromTheListener)
{
    struct Case
    {
        const char* what;
        uint32_t type;
        ZEVO_3D_ATTRIBUTES event, listener;
        bool rightHanded;
        float expected;
    };
    const ZEVO_3D_ATTRIBUTES origin = at({ 0, 0, 0 });
    // Distance is plain length: (3,4,0) gives 5. The cone angle lies between the event's forward
    // and the direction to the listener, so an event at (0,0,5) facing +z has the listener behind
    // it at 180. Orientation and direction are signed, and their sign flips with the handedness.
    // Directly above there is no horizontal part, so direction is 0 while elevation is 90; (0,2,2)
    // rises as far as it goes forward, giving 45.
    const Case cases[] = {
        { "distance", 1, at({ 3, 4, 0 }), origin, false, 5.0f },
        { "distance from a moved listener", 1, at({ 3, 4, 12 }), at({ 0, 0, 12 }), true, 5.0f },
        { "cone angle: listener straight ahead", 2, at({ 0, 0, -5 }), origin, false, 0.0f },
        { "cone angle: listener to the side", 2, at({ 5, 0, 0 }), origin, false, 90.0f },
        { "cone angle: listener behind", 2, at({ 0, 0, 5 }), origin, false, 180.0f },
        { "cone angle: same place", 2, origin, origin, false, 0.0f },
        { "event orientation: facing away", 3, at({ 0, 0, 5 }), origin, false, 0.0f },
        { "event orientation: facing right", 3, at({ 0, 0, 5 }, { 1, 0, 0 }), origin, false, 90.0f },
        { "event orientation: right-handed", 3, at({ 0, 0, 5 }, { 1, 0, 0 }), origin, true, -90.0f },
        { "direction: to the right", 4, at({ 2, 0, 0 }), origin, false, 90.0f },
        { "direction: behind", 4, at({ 0, 0, -2 }), origin, false, 180.0f },
        { "direction: right-handed right", 4, at({ 2, 0, 0 }), origin, true, -90.0f },
        { "direction: straight above", 4, at({ 0, 3, 0 }), origin, false, 0.0f },
        { "elevation: above", 5, at({ 0, 3, 0 }), origin, false, 90.0f },
        { "elevation: 45 degrees", 5, at({ 0, 2, 2 }), origin, false, 45.0f },
        { "elevation: same place", 5, origin, origin, false, 0.0f },
        { "listener orientation", 6, origin, at({ 9, 9, 9 }, { -1, 0, 0 }), false, -90.0f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No case expects -1, so a measure that was never written cannot pass, not even where 0 is
        // expected.
        float measure = -1.0f;
        ASSERT_TRUE(builtInParameterMeasure(c.type, c.event, c.listener, c.rightHanded, &measure));
        EXPECT_NEAR(measure, c.expected, 1e-4f);
    }
    float measure = -1.0f;
    EXPECT_FALSE(builtInParameterMeasure(0, origin, origin, false, &measure)) << "the game type is not measured";
    EXPECT_FALSE(builtInParameterMeasure(7, origin, origin, false, &measure));
}

TEST(PlaybackListeners, CountsOutsideOneToEightAreRefused)
{
    PlaybackSystem playback;
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    // A valid count is set first so that the refused counts can be shown to leave it in place.
    EXPECT_EQ(playback.setNumListeners(3), ZEVO_OK);
    EXPECT_EQ(playback.setNumListeners(0), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(playback.setNumListeners(9), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(playback.numListeners(), 3) << "left as it was";
    EXPECT_TRUE(log.contains("numlisteners >= 1 && numlisteners <= 8"));
    ZEVO_3D_ATTRIBUTES a = at({ 1, 1, 1 }, { 0, 0, 0 }, { 0, 0, 0 });
    ASSERT_EQ(playback.setListenerAttributes(2, a), ZEVO_OK);
    expectVector(playback.listener(2).attributes().forward, 0, 0, 1);
    EXPECT_TRUE(playback.listener(2).isDirty());
    // With three listeners the valid indices are 0 to 2, so index 3 is refused until the count is
    // raised.
    EXPECT_EQ(playback.setListenerWeight(3, 0.5f), ZEVO_ERR_INVALID_PARAM);
    EXPECT_TRUE(playback.listenersChanged());
    playback.finishListenerChanges();
    EXPECT_FALSE(playback.listenersChanged());
    // A listener beyond the count in use takes no part.
    ASSERT_EQ(playback.setNumListeners(4), ZEVO_OK);
    // Changes listener 3 while four are in use. Once the count is back at 3 that change no longer
    // shows, and altering the count does not itself report one.
    ASSERT_EQ(playback.setListenerWeight(3, 0.5f), ZEVO_OK);
    ASSERT_EQ(playback.setNumListeners(3), ZEVO_OK);
    EXPECT_FALSE(playback.listenersChanged());
}

} // namespace

namespace {

// A node whose hook counts its calls and can fail, or unlink another node while it is told.
class CountingNode : public AttributesNode
{
public:
    explicit CountingNode(AttributesNode* parent = nullptr, bool rightHanded = false) : AttributesNode(parent, rightHanded) { }
    ZEVO_RESULT positionChangeHook() override
    {
        ++hooks;
        // The call has been counted before the other node is unlinked. Repeating this in a later
        // walk is harmless, as that node is then already a root.
        if (leave)
            leave->setParent(nullptr);
        // A failing hook still counts as called.
        return result;
    }
    int hooks = 0;
    ZEVO_RESULT result = ZEVO_OK;
    AttributesNode* leave = nullptr;
};

} // namespace

TEST(AttributesNode, StoresItsAttributesWithDefaultsForAZeroOrientationAndMarksItself)
{
    AttributesNode node;
    expectVector(node.attributes().forward, 0, 0, 1);
    expectVector(node.attributes().up, 0, 1, 0);
    EXPECT_EQ(node.listenerMask(), 0xFFFFFFFFu);
    EXPECT_EQ(node.weight(), 1.0f);
    EXPECT_FALSE(node.isDirty());
    ASSERT_EQ(node.set3DAttributes(at({ 1, 2, 3 }, { 0, 0, 0 }, { 0, 0, 0 })), ZEVO_OK);
    expectVector(node.attributes().position, 1, 2, 3);
    expectVector(node.attributes().forward, 0, 0, 1);
    expectVector(node.attributes().up, 0, 1, 0);
    EXPECT_TRUE(node.isDirty());
    // The update clears the mark, so that each later isDirty() check answers for the one setter
    // called since.
    ASSERT_EQ(node.update3DAttributes(), ZEVO_OK);
    EXPECT_FALSE(node.isDirty());
    ASSERT_EQ(node.setListenerMask(0x5u), ZEVO_OK);
    EXPECT_TRUE(node.isDirty());
    ASSERT_EQ(node.update3DAttributes(), ZEVO_OK);
    ASSERT_EQ(node.setListenerWeight(0.5f), ZEVO_OK);
    EXPECT_TRUE(node.isDirty());
    EXPECT_EQ(node.listenerMask(), 0x5u);
    EXPECT_EQ(node.weight(), 0.5f);
}

TEST(AttributesNode, AChainedNodeSitsInItsParentsFrameByItsHandedness)
{
    // At (1,0,0) under a parent at (10,0,0) facing (0,0,1), up (0,1,0): the parent's right vector is (-1,0,0)
    // right-handed, (1,0,0) left-handed.
    for (const bool rightHanded : { true, false }) {
        SCOPED_TRACE(rightHanded ? "right-handed" : "left-handed");
        AttributesNode root(nullptr, rightHanded);
        ASSERT_EQ(root.set3DAttributes(at({ 10, 0, 0 })), ZEVO_OK);
        AttributesNode child(&root, rightHanded);
        ASSERT_EQ(child.set3DAttributes(at({ 1, 0, 0 })), ZEVO_OK);
        // No update has run on either node: the position is worked out from the parent chain when
        // asked for, so it follows a parent that moved.
        expectVector(child.position(), rightHanded ? 9.0f : 11.0f, 0, 0);
        // Two levels: the grandchild one unit ahead of the child, whose parent turned to face +x.
        ASSERT_EQ(root.set3DAttributes(at({ 10, 0, 0 }, { 1, 0, 0 })), ZEVO_OK);
        AttributesNode grandchild(&child, rightHanded);
        ASSERT_EQ(grandchild.set3DAttributes(at({ 0, 0, 1 })), ZEVO_OK);
        // The child sits one unit to the root's right; the grandchild one unit further along the root's forward.
        const float side = rightHanded ? 1.0f : -1.0f;
        expectVector(child.position(), 10, 0, side);
        expectVector(grandchild.position(), 11, 0, side);
        expectVector(grandchild.worldAttributes().forward, 1, 0, 0);
        // A root's world attributes are its own.
        expectVector(root.worldAttributes().position, 10, 0, 0);
    }
}

TEST(AttributesNode, AMoveRunsTheHooksOfTheWholeSubtreeAndAFailureLeavesTheNodeMarked)
{
    CountingNode root;
    // Two children under the root and one grandchild under the first, so the walk has both breadth
    // and depth. Parents are declared first and thus destroyed last.
    CountingNode a(&root), b(&root);
    CountingNode below(&a);
    ASSERT_EQ(root.set3DAttributes(at({ 1, 0, 0 })), ZEVO_OK);
    ASSERT_EQ(root.update3DAttributes(), ZEVO_OK);
    EXPECT_EQ(root.hooks, 1);
    EXPECT_EQ(a.hooks, 1);
    EXPECT_EQ(b.hooks, 1);
    EXPECT_EQ(below.hooks, 1);
    // A node told first may take another out of the list: that one is still told in this walk, and not again.
    a.leave = &b;
    // Nothing was moved since the last update, yet the hooks run again: calling
    // update3DAttributes() is enough, whether the node is marked or not.
    ASSERT_EQ(root.update3DAttributes(), ZEVO_OK);
    EXPECT_EQ(b.hooks, 2);
    EXPECT_EQ(b.parent(), nullptr);
    ASSERT_EQ(root.update3DAttributes(), ZEVO_OK);
    EXPECT_EQ(b.hooks, 2);
    // A failing hook below stops the walk and leaves the node above marked for the next update.
    below.result = ZEVO_ERR_INTERNAL;
    ASSERT_EQ(root.set3DAttributes(at({ 2, 0, 0 })), ZEVO_OK);
    EXPECT_EQ(root.update3DAttributes(), ZEVO_ERR_INTERNAL);
    EXPECT_TRUE(root.isDirty());
    below.result = ZEVO_OK;
    // No new attributes are set before this retry; the mark kept from the failed update is cleared
    // once the hooks succeed.
    EXPECT_EQ(root.update3DAttributes(), ZEVO_OK);
    EXPECT_FALSE(root.isDirty());
}

TEST(AttributesNode, NodesUnderANodeThatGoesBecomeRoots)
{
    // Held by pointer so that the parent can be destroyed while its child lives on.
    auto parent = std::make_unique<AttributesNode>();
    ASSERT_EQ(parent->set3DAttributes(at({ 5, 0, 0 })), ZEVO_OK);
    AttributesNode child(parent.get());
    ASSERT_EQ(child.set3DAttributes(at({ 0, 0, 2 })), ZEVO_OK);
    expectVector(child.position(), 5, 0, 2);
    parent.reset();
    EXPECT_EQ(child.parent(), nullptr);
    // The stored local attributes stay as they were and now count as world attributes: (5,0,2)
    // under the parent becomes (0,0,2).
    expectVector(child.position(), 0, 0, 2);
}

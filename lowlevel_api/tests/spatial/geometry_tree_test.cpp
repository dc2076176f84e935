// The geometry tree on its own: chains of leaves that share a place, large leaves kept at internal nodes, line
// queries against a brute-force box test, bounds and moves after random edits.
#include "zevo_geometry_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <string.h>
#include <vector>

using namespace Zevo;

namespace {

// One leaf plus the internal node it donates to the tree. `node` must stay the first member: the
// random test casts a reported GeometryTreeNode pointer straight back to Item.
struct Item
{
    GeometryTreeNode node;
    GeometryTreeNode spare;
};

// Fills the box as min, max pairs per axis, the layout segmentMeetsBox reads with k * 2 and k * 2
// + 1. It only writes floats, so a leaf already in the tree needs tree.update afterwards.
void setBox(Item& item, float cx, float cy, float cz, float half)
{
    const float box[6] = { cx - half, cx + half, cy - half, cy + half, cz - half, cz + half };
    memcpy(item.node.mBox, box, sizeof(box));
}

class TreeTest : public ::testing::Test
{
protected:
    void SetUp() override { tree.setOrigin(0.0f, 0.0f, 0.0f, 1.0f / 1000.0f); }
    // Hands the tree one spare node before each leaf: a binary tree of n leaves needs at most n -
    // 1 internal nodes, so a split inside insert finds one waiting.
    Item* add(float cx, float cy, float cz, float half)
    {
        // The tree links raw node addresses; a separate allocation per item keeps them valid when
        // the vector grows.
        items.emplace_back(new Item());
        Item* item = items.back().get();
        // Must come before setBox, whose box it would otherwise wipe.
        memset(item, 0, sizeof(*item));
        setBox(*item, cx, cy, cz, half);
        tree.addSpareNode(&item->spare);
        tree.insert(&item->node);
        return item;
    }
    // Keeps the callback order and any repeats, because tests check both which leaf comes first
    // and that none comes twice.
    std::vector<GeometryTreeNode*> query(const float a[3], const float b[3])
    {
        std::vector<GeometryTreeNode*> seen;
        tree.walkSegment(
            [](GeometryTreeNode* node, void* data) {
                ((std::vector<GeometryTreeNode*>*)data)->push_back(node);
                return true;
            },
            &seen, a, b);
        return seen;
    }
    GeometryTree tree;
    std::vector<std::unique_ptr<Item>> items;
};

// True when the segment a-b meets the box (slab test).
bool segmentMeetsBox(const float a[3], const float b[3], const float box[6])
{
    // t0 to t1 is the part of the segment inside the slabs handled so far. A box that is only
    // touched gives t0 == t1 and still counts as met.
    float t0 = 0.0f, t1 = 1.0f;
    for (int k = 0; k < 3; k++) {
        const float d = b[k] - a[k];
        // Parallel to this pair of faces the division below would be by zero; the segment lies
        // between them along its whole length or nowhere.
        if (d == 0.0f) {
            if (a[k] < box[k * 2] || a[k] > box[k * 2 + 1])
                return false;
            continue;
        }
        // For x from -200 to 200 and faces at 99.5 and 100.5, d is 400 and the slab spans 0.74875
        // to 0.75125.
        float u0 = (box[k * 2] - a[k]) / d, u1 = (box[k * 2 + 1] - a[k]) / d;
        // A segment running towards lower values enters through the max face, so the two fractions
        // come out reversed.
        if (u0 > u1)
            std::swap(u0, u1);
        t0 = std::max(t0, u0);
        t1 = std::min(t1, u1);
        if (t0 > t1)
            return false;
    }
    return true;
}

TEST_F(TreeTest, EmptyTreeHasZeroBoundsAndAnswersTrue)
{
    // Filled with ones so that the zeros expected below can only come from getBounds.
    float box[6] = { 1, 1, 1, 1, 1, 1 };
    tree.getBounds(box);
    for (float v : box)
        EXPECT_EQ(v, 0.0f);
    const float a[3] = { 0, 0, 0 }, b[3] = { 1, 1, 1 };
    EXPECT_TRUE(query(a, b).empty());
}

TEST_F(TreeTest, LeavesSharingAPlaceChainAndTheSecondIsPromoted)
{
    Item* first = add(10.0f, 0.0f, 0.0f, 1.0f);
    Item* second = add(10.0f, 0.0f, 0.0f, 1.0f);
    // A leaf elsewhere puts an internal node above the shared slot, which gives slotParent child
    // links to check.
    add(-300.0f, 5.0f, 0.0f, 1.0f);
    // One slot: one of the two holds it, the other hangs on its chain.
    const bool firstHolds = first->node.mNext == &second->node;
    const bool secondHolds = second->node.mNext == &first->node;
    EXPECT_TRUE(firstHolds || secondHolds);
    Item* holder = firstHolds ? first : second;
    Item* chained = firstHolds ? second : first;
    // Read before the removal takes the holder out of the tree; the promoted leaf must take over
    // exactly this parent.
    GeometryTreeNode* slotParent = holder->node.mParent;
    tree.remove(&holder->node);
    EXPECT_FALSE(holder->node.inTree());
    EXPECT_EQ(chained->node.mParent, slotParent);
    EXPECT_TRUE(slotParent->mHigh == &chained->node || slotParent->mLow == &chained->node);
    const float a[3] = { 10.0f, 0.0f, -5.0f }, b[3] = { 10.0f, 0.0f, 5.0f };
    std::vector<GeometryTreeNode*> seen = query(a, b);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], &chained->node);
}

TEST_F(TreeTest, LargeLeafStaysAtAnInternalNodeAndIsVisitedFirst)
{
    add(100.0f, 0.0f, 0.0f, 0.5f);
    add(-100.0f, 0.0f, 0.0f, 0.5f);
    Item* big = add(0.0f, 0.0f, 0.0f, 700.0f);
    ASSERT_NE(big->node.mParent, nullptr);
    EXPECT_FALSE(big->node.mParent->isLeaf());
    // A large leaf hangs on mNext of an internal node, the same link that chains leaves sharing a
    // slot.
    EXPECT_EQ(big->node.mParent->mNext, &big->node);
    const float a[3] = { -200.0f, 0.0f, 0.0f }, b[3] = { 200.0f, 0.0f, 0.0f };
    std::vector<GeometryTreeNode*> seen = query(a, b);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], &big->node);
}

TEST_F(TreeTest, SegmentOutsideTheRootCallsOnlyTheRootChain)
{
    add(10.0f, 0.0f, 0.0f, 1.0f);
    add(20.0f, 0.0f, 0.0f, 1.0f);
    const float a[3] = { 0.0f, 50.0f, 0.0f }, b[3] = { 30.0f, 50.0f, 0.0f };
    EXPECT_TRUE(query(a, b).empty());
    // A lone root with a chain: the chain is called, the root itself is clipped away.
    GeometryTree single;
    single.setOrigin(0.0f, 0.0f, 0.0f, 1.0f / 1000.0f);
    Item x = {}, y = {};
    setBox(x, 0.0f, 0.0f, 0.0f, 1.0f);
    setBox(y, 0.0f, 0.0f, 0.0f, 1.0f);
    single.addSpareNode(&x.spare);
    single.addSpareNode(&y.spare);
    single.insert(&x.node);
    single.insert(&y.node);
    int calls = 0;
    // The ends are swapped, so this walk runs towards lower x. The comma expression bumps the
    // counter, then returns true.
    single.walkSegment([](GeometryTreeNode*, void* n) { return ++*(int*)n, true; }, &calls, b, a);
    EXPECT_EQ(calls, 1);
}

TEST_F(TreeTest, MoveWithinTheCellOnlyRefits)
{
    add(100.0f, 0.0f, 0.0f, 1.0f);
    Item* item = add(-100.0f, 0.0f, 0.0f, 1.0f);
    GeometryTreeNode* parent = item->node.mParent;
    // This is 101, from the leaf at 100, which stays put. Only the min side may change, from -101
    // to -101.001.
    const float oldMax = parent->mBox[1];
    setBox(*item, -100.001f, 0.0f, 0.0f, 1.0f);
    tree.update(&item->node);
    EXPECT_EQ(item->node.mParent, parent);
    EXPECT_EQ(parent->mBox[1], oldMax);
    EXPECT_FLOAT_EQ(parent->mBox[0], -101.001f);
    // A move across the world re-files it; queries find it at the new place only.
    setBox(*item, 300.0f, 300.0f, 0.0f, 1.0f);
    tree.update(&item->node);
    const float a[3] = { 300.0f, 300.0f, -5.0f }, b[3] = { 300.0f, 300.0f, 5.0f };
    std::vector<GeometryTreeNode*> seen = query(a, b);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], &item->node);
    const float c[3] = { -100.0f, 0.0f, -5.0f }, d[3] = { -100.0f, 0.0f, 5.0f };
    EXPECT_TRUE(query(c, d).empty());
}

TEST_F(TreeTest, FarAwayBoxesSaturateInsteadOfBreaking)
{
    // Floats near 1e9 are 64 apart, so 1e9 - 1 and 1e9 + 1 both round to 1e9 and this box has no
    // width in x and y. The query runs exactly along it, and along an edge of the huge box, so
    // touching has to count as a hit.
    Item* far = add(1.0e9f, -1.0e9f, 0.0f, 1.0f);
    Item* huge = add(0.0f, 0.0f, 0.0f, 1.0e9f);
    add(5.0f, 5.0f, 5.0f, 1.0f);
    const float a[3] = { 1.0e9f, -1.0e9f, -5.0f }, b[3] = { 1.0e9f, -1.0e9f, 5.0f };
    std::vector<GeometryTreeNode*> seen = query(a, b);
    EXPECT_NE(std::find(seen.begin(), seen.end(), &far->node), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), &huge->node), seen.end());
    tree.remove(&far->node);
    tree.remove(&huge->node);
    EXPECT_TRUE(query(a, b).empty());
}

// Random inserts, moves and removals: every leaf the segment meets is reported, bounds cover exactly the leaves,
// and the tree never needs more internal nodes than it was given.
TEST_F(TreeTest, RandomEditsKeepQueriesCompleteAgainstBruteForce)
{
    // The fixed seed makes a failing sequence of edits repeatable.
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> place(-400.0f, 400.0f);
    std::uniform_real_distribution<float> size(0.01f, 30.0f);
    for (int i = 0; i < 300; i++)
        add(place(random), place(random), place(random), size(random));
    std::set<Item*> live;
    for (auto& item : items)
        live.insert(item.get());
    for (int round = 0; round < 400; round++) {
        Item* item = items[random() % items.size()].get();
        // A live leaf is removed on 0, moved on 1 and left alone on 2. An absent one is inserted
        // on 0 or 2; on 1 only its box changes, which the next insert then uses.
        const int what = (int)(random() % 3);
        if (what == 0 && live.count(item)) {
            tree.remove(&item->node);
            live.erase(item);
        } else if (what == 1) {
            setBox(*item, place(random), place(random), place(random), size(random));
            if (live.count(item))
                tree.update(&item->node);
        } else if (!live.count(item)) {
            tree.insert(&item->node);
            live.insert(item);
        }
    }
    float bounds[6];
    tree.getBounds(bounds);
    // Starts inside out so that the first live leaf replaces all six values. The comparison can be
    // exact because bounds are copied minima and maxima, not computed sums.
    float expected[6] = { 1e30f, -1e30f, 1e30f, -1e30f, 1e30f, -1e30f };
    for (Item* item : live) {
        for (int k = 0; k < 3; k++) {
            expected[k * 2] = std::min(expected[k * 2], item->node.mBox[k * 2]);
            expected[k * 2 + 1] = std::max(expected[k * 2 + 1], item->node.mBox[k * 2 + 1]);
        }
    }
    for (int k = 0; k < 6; k++)
        EXPECT_EQ(bounds[k], expected[k]) << k;
    for (int q = 0; q < 200; q++) {
        const float a[3] = { place(random), place(random), place(random) };
        const float b[3] = { place(random), place(random), place(random) };
        std::vector<GeometryTreeNode*> seen = query(a, b);
        std::set<GeometryTreeNode*> reported(seen.begin(), seen.end());
        EXPECT_EQ(reported.size(), seen.size()) << "a leaf reported twice";
        for (Item* item : live) {
            // Checked one way only: a leaf the segment meets must be reported, while a reported
            // leaf that it misses is not counted as an error.
            if (segmentMeetsBox(a, b, item->node.mBox)) {
                ASSERT_TRUE(reported.count(&item->node)) << "query " << q << " missed a leaf";
            }
        }
        for (GeometryTreeNode* node : seen)
            EXPECT_TRUE(live.count((Item*)node)) << "a removed leaf was reported";
    }
}

} // namespace

// The path table: tree shape, packed layout, letter case, limits, path lookup into short buffers, and the
// checks run on a table read from a bank.
#include "runtime_test_support.h"

#include "zevo_radixtree.h"
#include "zevo_bankmodel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>

using namespace Zevo;
using RuntimeTest::guid;

namespace {

// Rebuilds the path in two calls: the first, without a buffer, only asks for the size, and the
// second fills a buffer of exactly that size. The size counts the closing zero, which the last
// resize drops: "bus:/a" needs 7 bytes and comes back as 6 characters. The id must be one the
// table holds, since the resize relies on a size of at least 1.
std::string pathOf(const StringTable& table, const ZEVO_GUID& id)
{
    int needed = 0;
    EXPECT_EQ(table.lookupPath(id, nullptr, 0, &needed), ZEVO_OK);
    std::string buffer((size_t)needed, '#');
    EXPECT_EQ(table.lookupPath(id, &buffer[0], needed, nullptr), ZEVO_OK);
    buffer.resize((size_t)needed - 1);
    return buffer;
}

// The length is passed explicitly because the blob has a zero after each key piece; built from the
// pointer alone, the string would end after the first piece.
std::string blobText(const StringTable& table)
{
    return std::string(table.mBlob.data(), (size_t)table.stringBlobSize());
}

} // namespace

TEST(RadixTreeTest, TwoPathsPackIntoTheDocumentedLayout)
{
    RadixTree tree;
    ASSERT_EQ(tree.insert("bus:/a", guid(1)), ZEVO_OK);
    ASSERT_EQ(tree.insert("bus:/b", guid(2)), ZEVO_OK);
    StringTable table;
    ASSERT_EQ(tree.pack(&table), ZEVO_OK);
    // The four nodes are the root, the shared piece "bus:/" and the two leaves "a" and "b".
    ASSERT_EQ(table.nodeCount(), 4);
    EXPECT_EQ(table.guidCount(), 2);
    // "bus:/" and its zero fill bytes 0 to 5, "a" starts at 6 and "b" at 8, ten bytes in all.
    // These are the key offsets checked below.
    EXPECT_EQ(blobText(table), std::string("bus:/\0a\0b\0", 10));
    // The root has no key: all 24 offset bits are set and the prefix is 0. For other nodes the
    // prefix repeats the first character of the key.
    EXPECT_EQ(table.mNodes[0].keyOffset(), 0xFFFFFFu);
    EXPECT_EQ(table.mNodes[0].keyPrefix(), 0u);
    // The children of a node lie next to each other, so a first index and a count describe them:
    // node 1 has two children from index 2, which are nodes 2 and 3.
    EXPECT_EQ(table.mNodes[0].firstChild(), 1u);
    EXPECT_EQ(table.mNodes[0].childCount(), 1u);
    EXPECT_EQ(table.mNodes[1].keyOffset(), 0u);
    EXPECT_EQ(table.mNodes[1].keyPrefix(), (uint32_t)'b');
    EXPECT_EQ(table.mNodes[1].firstChild(), 2u);
    EXPECT_EQ(table.mNodes[1].childCount(), 2u);
    EXPECT_EQ(table.mNodes[2].keyOffset(), 6u);
    EXPECT_EQ(table.mNodes[3].keyOffset(), 8u);
    // The parent of each node in node order. The root has none, marked by 0xFFFFFF; node 1 hangs
    // under the root and both leaves under node 1.
    const uint32_t parents[] = { 0xFFFFFF, 0, 1, 1 };
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(table.mParentIndices[i].get(), parents[i]) << i;
    EXPECT_EQ(table.verify(), ZEVO_OK);
    EXPECT_EQ(pathOf(table, guid(1)), "bus:/a");
    EXPECT_EQ(pathOf(table, guid(2)), "bus:/b");
}

TEST(RadixTreeTest, APathThatEndsWhereAnotherGoesOnGetsAnEmptyLeaf)
{
    RadixTree tree;
    ASSERT_EQ(tree.insert("event:/x", guid(1)), ZEVO_OK);
    ASSERT_EQ(tree.insert("event:/x/y", guid(2)), ZEVO_OK);
    // The child list is circular around its head, so the step after the head is the first child.
    // Here that is the node both paths share.
    const RadixTree::Node* internal = static_cast<const RadixTree::Node*>(tree.root().mChildren.getNext()->getData());
    ASSERT_EQ(internal->childCount(), 2);
    EXPECT_EQ(std::string(internal->mKey, (size_t)internal->mKeyLength), "event:/x");
    // The shared node gives up its id once it has children. The id of "event:/x" moves to a leaf
    // with an empty key, so ids are found on leaves only, and that leaf comes before "/y".
    EXPECT_EQ(internal->mGuid, nullptr);
    const RadixTree::Node* first = static_cast<const RadixTree::Node*>(internal->mChildren.getNext()->getData());
    const RadixTree::Node* second =
        static_cast<const RadixTree::Node*>(internal->mChildren.getNext()->getNext()->getData());
    EXPECT_EQ(first->mKeyLength, 0);
    ASSERT_NE(first->mGuid, nullptr);
    EXPECT_TRUE(*first->mGuid == guid(1));
    EXPECT_EQ(std::string(second->mKey, (size_t)second->mKeyLength), "/y");

    StringTable table;
    ASSERT_EQ(tree.pack(&table), ZEVO_OK);
    EXPECT_EQ(table.verify(), ZEVO_OK);
    EXPECT_EQ(pathOf(table, guid(1)), "event:/x");
    EXPECT_EQ(pathOf(table, guid(2)), "event:/x/y");
}

TEST(RadixTreeTest, LetterCaseIsFoldedWhenPathsMeet)
{
    ZevoTest::LogCapture capture(RuntimeTest::kAllLevels);
    RadixTree tree;
    ASSERT_EQ(tree.insert("event:/x", guid(1)), ZEVO_OK);
    // The same path in other letter case is accepted again as long as the id is the same; with
    // another id it is refused, since one path cannot stand for two ids.
    EXPECT_EQ(tree.insert("Event:/X", guid(1)), ZEVO_OK);
    EXPECT_EQ(tree.insert("EVENT:/x", guid(2)), ZEVO_ERR_INTERNAL);
    EXPECT_TRUE(capture.contains("compareGuid(results.node->guid(), &guid) == 0"));
    // Only "Zed" is new here, because "EVENT:/" meets the existing "event:/" under folding. That
    // is why the rebuilt path mixes the old lower-case start with the new capital Z.
    ASSERT_EQ(tree.insert("EVENT:/Zed", guid(3)), ZEVO_OK);
    StringTable table;
    ASSERT_EQ(tree.pack(&table), ZEVO_OK);
    // Ids 1 and 3 are in the table; the repeated insert added no second entry and the refused one
    // left nothing.
    EXPECT_EQ(table.guidCount(), 2);
    // Each piece keeps the letters of the path that created it.
    EXPECT_EQ(pathOf(table, guid(1)), "event:/x");
    EXPECT_EQ(pathOf(table, guid(3)), "event:/Zed");
    // Bytes above 0x7F are compared as they are.
    RadixTree high;
    // The two paths are the capital and the small form of the same accented letter in UTF-8, C3 89
    // and C3 A9. Folding covers only A to Z, so they part at the second byte and can have
    // different ids.
    ASSERT_EQ(high.insert("\xC3\x89t\xC3\xA9", guid(4)), ZEVO_OK);
    ASSERT_EQ(high.insert("\xC3\xA9t\xC3\xA9", guid(5)), ZEVO_OK);
    StringTable highTable;
    ASSERT_EQ(high.pack(&highTable), ZEVO_OK);
    EXPECT_EQ(pathOf(highTable, guid(4)), "\xC3\x89t\xC3\xA9");
    EXPECT_EQ(pathOf(highTable, guid(5)), "\xC3\xA9t\xC3\xA9");
}

TEST(RadixTreeTest, InsertionOrderDoesNotChangeThePackedTable)
{
    std::vector<std::pair<std::string, uint32_t>> pairs;
    for (uint32_t i = 0; i < 300; i++) {
        // The remainder by 3 picks the start and the remainder by 17 the folder, so many paths
        // share long beginnings. The item number keeps every path distinct.
        std::string path = std::string(i % 3 == 0 ? "event:/" : (i % 3 == 1 ? "bus:/" : "snapshot:/"))
                            + "folder" + std::to_string(i % 17) + "/item" + std::to_string(i);
        pairs.push_back({ path, i + 1 });
    }
    // This path ends where others go on, both at a slash ("event:/folder1/item18") and inside a
    // name ("event:/folder10/item27"), so the packed table also has an empty leaf.
    pairs.push_back({ "event:/folder1", 1000 });
    // A fixed seed repeats the same shuffles in each run, so a failure can be reproduced.
    std::mt19937 random(7);
    StringTable reference;
    for (int round = 0; round < 4; round++) {
        std::shuffle(pairs.begin(), pairs.end(), random);
        RadixTree tree;
        for (const auto& p : pairs)
            ASSERT_EQ(tree.insert(p.first.c_str(), guid(p.second)), ZEVO_OK);
        StringTable table;
        ASSERT_EQ(tree.pack(&table), ZEVO_OK);
        ASSERT_EQ(table.verify(), ZEVO_OK);
        for (const auto& p : pairs)
            EXPECT_EQ(pathOf(table, guid(p.second)), p.first);
        if (round == 0) {
            // The first round's arrays are copied because its table ends with the loop body; the
            // later rounds are compared with these copies byte for byte.
            reference.mNodes.append(table.mNodes.data(), table.nodeCount());
            reference.mBlob.append(table.mBlob.data(), table.stringBlobSize());
            reference.mGuids.append(table.mGuids.data(), table.guidCount());
            continue;
        }
        ASSERT_EQ(table.nodeCount(), reference.nodeCount());
        EXPECT_EQ(0, memcmp(table.mNodes.data(), reference.mNodes.data(), sizeof(PackedNode) * (size_t)table.nodeCount()));
        EXPECT_EQ(blobText(table), blobText(reference));
        EXPECT_EQ(0, memcmp(table.mGuids.data(), reference.mGuids.data(), 16 * (size_t)table.guidCount()));
    }
    // Ids are sorted by value (Data1, Data2, Data3, then the bytes).
    for (int i = 1; i < reference.guidCount(); i++)
        EXPECT_LT(guidCompareValue(reference.mGuids[i - 1], reference.mGuids[i]), 0);
}

TEST(RadixTreeTest, LimitsOfTheTreeAndThePackedFields)
{
    ZevoTest::LogCapture capture(RuntimeTest::kAllLevels);
    // Distinct folded first bytes allow at most 230 children (the empty key, bytes 1..255 but 'A'..'Z').
    RadixTree widest;
    uint32_t n = 0;
    // Value 0 stands for the bare path "p", which becomes the empty-key leaf. Of the other 255
    // bytes the 26 capitals are left out, since each would fold onto a small letter that has
    // another id: 255 - 26 + 1 = 230.
    for (int c = 0; c < 256; c++) {
        if (c >= 'A' && c <= 'Z')
            continue;
        std::string path = "p";
        if (c > 0)
            path += (char)c;
        ASSERT_EQ(widest.insert(path.c_str(), guid(++n)), ZEVO_OK) << c;
    }
    EXPECT_EQ(widest.insert("pZ", guid(9999)), ZEVO_ERR_INTERNAL) << "the path pz in other case, with another id";
    StringTable fits;
    ASSERT_EQ(widest.pack(&fits), ZEVO_OK);
    // Node 1 is the shared "p", the root's only child.
    EXPECT_EQ(fits.mNodes[1].childCount(), 230u);
    EXPECT_EQ(fits.verify(), ZEVO_OK);

    // A node with 256 children cannot be packed: link further leaves under the root by hand.
    RadixTree tree;
    // Inserting paths can give a node no more than 230 children, so the only way to exceed the
    // packed field is to write to the tree's root directly.
    RadixTree::Node& root = const_cast<RadixTree::Node&>(tree.root());
    // The leaves point at these characters and do not copy them, so the array is static and
    // outlives the tree. Four bytes are enough for three digits and the closing zero.
    static char keys[256][4];
    for (int i = 0; i < 256; i++) {
        snprintf(keys[i], sizeof(keys[i]), "%03d", i);
        RadixTree::Node* leaf = new (ZEVO_Memory_Alloc(sizeof(RadixTree::Node))) RadixTree::Node();
        leaf->mKey = keys[i];
        leaf->mKeyLength = 3;
        leaf->mGuid = static_cast<ZEVO_GUID*>(ZEVO_Memory_Alloc(sizeof(ZEVO_GUID)));
        *leaf->mGuid = guid(20000 + (uint32_t)i);
        root.mChildren.addTail(&leaf->mSibling);
    }
    StringTable table;
    // The child count shares a 32-bit word with the 24-bit index of the first child and has 8
    // bits, so 255 is the largest count and 256 would run over. Packing must fail here and not
    // store a shortened count.
    EXPECT_EQ(tree.pack(&table), ZEVO_ERR_INTERNAL);
    EXPECT_TRUE(capture.contains("childCount <= StringTable::ChildInfo_ChildCount_Mask"));

    RadixTree longKey;
    // The longest path accepted is 496 characters, and 497 is refused. The second insert goes into
    // the same tree, so the refusal must leave the tree usable.
    std::string tooLong(497, 'k');
    EXPECT_EQ(longKey.insert(tooLong.c_str(), guid(1)), ZEVO_ERR_INTERNAL);
    std::string longest(496, 'k');
    EXPECT_EQ(longKey.insert(longest.c_str(), guid(2)), ZEVO_OK);

    RadixTree empty;
    StringTable none;
    // A tree without paths packs into a table with no nodes at all, not into a lone root.
    EXPECT_EQ(empty.pack(&none), ZEVO_OK);
    EXPECT_EQ(none.nodeCount(), 0);
}

TEST(RadixTreeTest, LookupPathIntoShortBuffers)
{
    RadixTree tree;
    ASSERT_EQ(tree.insert("event:/music/level1", guid(1)), ZEVO_OK);
    ASSERT_EQ(tree.insert("event:/music/level2", guid(2)), ZEVO_OK);
    ASSERT_EQ(tree.insert("event:/ambience", guid(3)), ZEVO_OK);
    StringTable table;
    ASSERT_EQ(tree.pack(&table), ZEVO_OK);
    const std::string path = "event:/music/level1";
    // The path has 19 characters, so 20 bytes hold it with its closing zero.
    const int length = (int)path.size();
    struct Case
    {
        int size;
        ZEVO_RESULT result;
    };
    // Size 0 with a null buffer is a question for the needed size and succeeds. Size 19 still
    // truncates because there is no room for the zero, and 20 is the first size that fits. Sizes 5
    // and 7 cut within the first key piece.
    const Case cases[] = { { 0, ZEVO_OK }, { 1, ZEVO_ERR_TRUNCATED }, { 5, ZEVO_ERR_TRUNCATED },
                           { 7, ZEVO_ERR_TRUNCATED }, { length, ZEVO_ERR_TRUNCATED }, { length + 1, ZEVO_OK },
                           { length + 10, ZEVO_OK } };
    for (const Case& tc : cases) {
        // Four extra bytes filled with '#' lie behind the size that is passed on, so a write past
        // the end shows up in the last check of the loop.
        std::string buffer((size_t)tc.size + 4, '#');
        int needed = -1;
        EXPECT_EQ(table.lookupPath(guid(1), tc.size ? &buffer[0] : nullptr, tc.size, &needed), tc.result) << tc.size;
        // The needed size is that of the whole path even when the buffer is too short, so a caller
        // can allocate and ask again.
        EXPECT_EQ(needed, length + 1) << tc.size;
        if (tc.size > 0) {
            // One byte goes to the closing zero: size 5 keeps the four characters "even", size 1
            // leaves an empty string, and larger buffers are capped by the path itself.
            int kept = std::min(tc.size - 1, length);
            EXPECT_EQ(std::string(buffer.c_str()), path.substr(0, (size_t)kept)) << tc.size;
        }
        EXPECT_EQ(buffer[(size_t)tc.size], '#') << "nothing written past the size";
    }
    EXPECT_EQ(table.lookupPath(guid(99), nullptr, 0, nullptr), ZEVO_ERR_OBJECT_NOTFOUND);
}

TEST(RadixTreeTest, VerifyRefusesTablesThatPointOutsideTheirArrays)
{
    RadixTree tree;
    ASSERT_EQ(tree.insert("bus:/a", guid(1)), ZEVO_OK);
    ASSERT_EQ(tree.insert("bus:/b", guid(2)), ZEVO_OK);
    ASSERT_EQ(tree.insert("vca:/c", guid(3)), ZEVO_OK);
    StringTable good;
    ASSERT_EQ(tree.pack(&good), ZEVO_OK);
    ASSERT_EQ(good.verify(), ZEVO_OK);

    struct Case
    {
        const char* name;
        std::function<void(StringTable&)> damage;
    };
    // A child word has the child count in its top 8 bits and the first child in the lower 24; a
    // key word has the first character above a 24-bit offset. Each function breaks one rule. In
    // the first, node 1 names itself as its first child, though children must come after their
    // parent. In the second, two children start at the last node, so the second would lie one past
    // the end.
    const Case cases[] = {
        { "first child not after the node", [](StringTable& t) { t.mNodes[1].childInfo = (t.mNodes[1].childInfo & 0xFF000000u) | 1u; } },
        { "children past the end", [](StringTable& t) { t.mNodes[0].childInfo = (2u << 24) | (uint32_t)(t.nodeCount() - 1); } },
        { "key offset past the blob", [](StringTable& t) { t.mNodes[1].keyInfo = ('b' << 24) | 500u; } },
        { "key without prefix", [](StringTable& t) { t.mNodes[1].keyInfo &= 0xFFFFFFu; } },
        { "prefix without key", [](StringTable& t) { t.mNodes[0].keyInfo = 0xFFFFFFu | ('x' << 24); } },
        { "leaf id index past the ids", [](StringTable& t) { t.mNodes[t.nodeCount() - 1].childInfo = 77u; } },
        { "leaf index past the nodes", [](StringTable& t) { t.mLeafIndices[0].set(200); } },
        { "parent index not before the node", [](StringTable& t) { t.mParentIndices[2].set(5); } },
        { "root with a parent", [](StringTable& t) { t.mParentIndices[0].set(0); } },
        { "key piece running off the blob", [](StringTable& t) { t.mBlob[t.stringBlobSize() - 1] = 'z'; } },
        { "missing parent indices", [](StringTable& t) { t.mParentIndices.resize(t.nodeCount() - 1); } },
    };
    ZevoTest::LogCapture capture(RuntimeTest::kAllLevels);
    for (const Case& tc : cases) {
        // Each case gets its own copy of the arrays, so one damage cannot hide or cause the next.
        StringTable t;
        t.mNodes.append(good.mNodes.data(), good.nodeCount());
        t.mGuids.append(good.mGuids.data(), good.guidCount());
        t.mBlob.append(good.mBlob.data(), good.stringBlobSize());
        t.mLeafIndices.append(good.mLeafIndices.data(), good.mLeafIndices.count());
        t.mParentIndices.append(good.mParentIndices.data(), good.mParentIndices.count());
        // The copy must pass before it is damaged; otherwise the refusal afterwards could come
        // from the copying.
        ASSERT_EQ(t.verify(), ZEVO_OK) << tc.name;
        tc.damage(t);
        EXPECT_EQ(t.verify(), ZEVO_ERR_FILE_BAD) << tc.name;
    }
}

TEST(RadixTreeTest, PathWalkEndsOnACycleOfParents)
{
    RadixTree tree;
    ASSERT_EQ(tree.insert("bus:/a", guid(1)), ZEVO_OK);
    ASSERT_EQ(tree.insert("bus:/b", guid(2)), ZEVO_OK);
    StringTable t;
    ASSERT_EQ(tree.pack(&t), ZEVO_OK);
    // An unverified table whose parents form a loop: the walk stops after one step per node.
    t.mParentIndices[1].set(2);
    t.mParentIndices[2].set(1);
    char buffer[64];
    int needed = 0;
    t.lookupPath(guid(1), buffer, sizeof(buffer), &needed);
    // The result code is left open; what counts is that the call returns and that the needed size
    // stays bounded.
    EXPECT_LE(needed, 64);
}

namespace {

class LoadedPathsTest : public RuntimeTest::ModelsFixture
{
protected:
    /// A registered bank whose path table holds the pairs.
    void loadBank(uint32_t bankId, std::initializer_list<std::pair<const char*, uint32_t>> pairs)
    {
        // The ASSERT macros return from this helper only. A failure in it is recorded, but the
        // test that called it goes on.
        RuntimeBankModel* bank = nullptr;
        ASSERT_EQ(mModels->mBankModelFactory->create(&bank), ZEVO_OK);
        bank->mID = guid(bankId);
        // Without pairs the bank is registered with no path table, a state the lookup over all
        // banks has to cope with.
        if (pairs.size()) {
            RadixTree tree;
            for (const auto& p : pairs)
                ASSERT_EQ(tree.insert(p.first, guid(p.second)), ZEVO_OK);
            // The table is built in memory from the library's allocator and handed to the bank,
            // which is registered only after the table is packed.
            bank->mStringTable = new (ZEVO_Memory_Alloc(sizeof(StringTable))) StringTable();
            ASSERT_EQ(tree.pack(bank->mStringTable), ZEVO_OK);
        }
        ASSERT_EQ(mModels->mBankModelFactory->add(bank), ZEVO_OK);
    }
};

} // namespace

TEST_F(LoadedPathsTest, PathsComeFromWhicheverLoadedBankKnowsTheId)
{
    char buffer[64];
    int retrieved = 0;
    EXPECT_EQ(mModels->lookupPath(guid(1), buffer, sizeof(buffer), &retrieved), ZEVO_ERR_OBJECT_NOTFOUND);
    // The bank without a table comes first, so the lookup has to pass over it to reach the others.
    loadBank(100, {});
    loadBank(101, { { "event:/one", 1 } });
    loadBank(102, { { "bus:/two", 2 } });
    EXPECT_EQ(mModels->lookupPath(guid(2), buffer, sizeof(buffer), &retrieved), ZEVO_OK);
    EXPECT_STREQ(buffer, "bus:/two");
    // The size counts the closing zero: "bus:/two" has 8 characters and gives 9. Below,
    // "event:/one" gives 11 although only three characters fit beside the zero.
    EXPECT_EQ(retrieved, 9);
    EXPECT_EQ(mModels->lookupPath(guid(1), buffer, 4, &retrieved), ZEVO_ERR_TRUNCATED);
    EXPECT_STREQ(buffer, "eve");
    EXPECT_EQ(retrieved, 11);
    EXPECT_EQ(mModels->lookupPath(guid(3), buffer, sizeof(buffer), &retrieved), ZEVO_ERR_OBJECT_NOTFOUND);
}

namespace {

// Folds A to Z only, as the tree does when it compares paths. The result is the key under which
// the test below records which id a path must give.
std::string folded(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
    return s;
}

// Swaps the case of the plain letters and leaves bytes above 0x7F alone, since those are compared
// as they are and a change would make a different path.
std::string swappedCase(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
        else if (c >= 'a' && c <= 'z')
            c = (char)(c - 'a' + 'A');
    return s;
}

} // namespace

// Paths drawn from a small alphabet, so that they share prefixes, end where others go on and differ only in
// case; each is found by its own text, by its text in the other case and by the path the table rebuilds for
// its id; every neighbour that is no path (one byte more or less, one byte changed) gives 74.
TEST(RadixTreeTest, FindPathWalksTheTreeByThePathsCharacters)
{
    std::mt19937 random(20250);
    // The two bytes of the accented letter are drawn singly, so a path need not be valid UTF-8.
    // The space after \xa9 also ends that escape, which would otherwise take in the 0.
    const std::string alphabet = "aB/:-e\xc3\xa9 0";
    for (int round = 0; round < 40; round++) {
        RadixTree tree;
        std::map<std::string, uint32_t> expected;
        const int paths = 1 + (int)(random() % 60);
        for (int i = 0; i < paths; i++) {
            // Odd rounds put a common start before each path; even rounds let paths differ from
            // the first byte on.
            std::string path = round % 2 ? "event:/" : "";
            // The last two rounds draw up to 480 characters. With the 7 of "event:/" that makes
            // 487, still within the 496 that a tree accepts.
            const int length = 1 + (int)(random() % (round < 38 ? 12 : 480));
            for (int k = 0; k < length; k++)
                path += alphabet[random() % alphabet.size()];
            // A path that differs from an earlier one only in case would be refused, because it
            // would come with another id.
            if (expected.count(folded(path)))
                continue;
            const uint32_t n = 1000 + (uint32_t)i;
            expected[folded(path)] = n;
            ASSERT_EQ(tree.insert(path.c_str(), guid(n)), ZEVO_OK) << path;
        }
        StringTable table;
        ASSERT_EQ(tree.pack(&table), ZEVO_OK);
        ASSERT_EQ(table.verify(), ZEVO_OK);
        // The same table as a bank may hold it: each leaf's child word another number than its sorted id
        // index (the tool writes the leaves' order in the tree), indexed as a read indexes it, and not indexed.
        StringTable banked, unindexed;
        for (StringTable* copy : { &banked, &unindexed }) {
            copy->mNodes.append(table.mNodes.data(), table.mNodes.count());
            copy->mGuids.append(table.mGuids.data(), table.mGuids.count());
            copy->mBlob.append(table.mBlob.data(), table.mBlob.count());
            copy->mLeafIndices.append(table.mLeafIndices.data(), table.mLeafIndices.count());
            copy->mParentIndices.append(table.mParentIndices.data(), table.mParentIndices.count());
            // Gives the leaves numbers that no longer match their ids: with five ids they get 3,
            // 0, 2, 4, 1. The remainder keeps each number in range, which is what verify() asks,
            // so a search that took it for the id's index would return the wrong id.
            uint32_t leaf = 0;
            for (int n = 0; n < copy->nodeCount(); n++)
                if (copy->mNodes[n].childCount() == 0)
                    copy->mNodes[n].childInfo = (leaf++ * 7u + 3u) % (uint32_t)copy->guidCount();
            ASSERT_EQ(copy->verify(), ZEVO_OK);
        }
        // Only one of the two copies is indexed; the search must give the same answers with and
        // without the index.
        ASSERT_EQ(banked.indexLeaves(), ZEVO_OK);
        // Runs one search on all three tables and requires equal results. The ids start as
        // NULL_GUID, so on a failure the comparison also shows that the tables leave the same
        // value behind.
        auto find = [&](const std::string& path) {
            ZEVO_GUID id = NULL_GUID;
            const ZEVO_RESULT result = table.findPath(path.c_str(), &id);
            for (const StringTable* other : { &banked, &unindexed }) {
                ZEVO_GUID same = NULL_GUID;
                EXPECT_EQ(other->findPath(path.c_str(), &same), result) << path;
                EXPECT_TRUE(same == id) << path;
            }
            return std::make_pair(result, id);
        };
        for (int i = 0; i < table.guidCount(); i++) {
            ZEVO_GUID id;
            char rebuilt[1024];
            ASSERT_EQ(table.pathAt(i, &id, rebuilt, sizeof(rebuilt), nullptr), ZEVO_OK);
            EXPECT_EQ(find(rebuilt), std::make_pair(ZEVO_OK, id)) << rebuilt;
        }
        for (const auto& entry : expected) {
            // The map's key is the folded text, so these are the all-small and the all-capital
            // form; the text as it was inserted is covered by the rebuilt paths above.
            for (const std::string& path : { entry.first, swappedCase(entry.first) })
                EXPECT_EQ(find(path), std::make_pair(ZEVO_OK, guid(entry.second))) << path;
            std::vector<std::string> neighbours = { entry.first + "a", entry.first + "/",
                                                    entry.first.substr(0, entry.first.size() - 1) };
            std::string changed = entry.first;
            // Flipping these two bits always changes the byte, for example 'a' into 'p', and does
            // not turn a byte used here into zero, which would cut the path short.
            changed[random() % changed.size()] ^= 0x11;
            neighbours.push_back(changed);
            for (const std::string& path : neighbours) {
                // A neighbour can by chance be another drawn path, such as one path that is
                // another plus "a"; then its own id is expected.
                if (expected.count(folded(path)))
                    EXPECT_EQ(find(path), std::make_pair(ZEVO_OK, guid(expected[folded(path)]))) << path;
                else
                    EXPECT_EQ(find(path).first, ZEVO_ERR_OBJECT_NOTFOUND) << path;
            }
        }
        // Each drawn path has at least one character, so the empty path is not found, even though
        // the search starts and ends at the root.
        EXPECT_EQ(find("").first, expected.count("") ? ZEVO_OK : ZEVO_ERR_OBJECT_NOTFOUND);
    }
    StringTable empty;
    ZEVO_GUID id = NULL_GUID;
    // A table without nodes has no root to start from and must answer the same way.
    EXPECT_EQ(empty.findPath("event:/a", &id), ZEVO_ERR_OBJECT_NOTFOUND);
}

// A read table whose indices make no tree (a child below its parent, a count past the end) gives 74 and
// reads nothing outside its arrays.
TEST(RadixTreeTest, FindPathInATableThatMakesNoTree)
{
    RadixTree tree;
    ASSERT_EQ(tree.insert("event:/a", guid(1)), ZEVO_OK);
    ASSERT_EQ(tree.insert("event:/b", guid(2)), ZEVO_OK);
    // The table is packed anew in each round, so each damage is tested alone. It is not passed
    // through verify(): the search itself has to stay within the arrays.
    for (int damage = 0; damage < 3; damage++) {
        StringTable table;
        ASSERT_EQ(tree.pack(&table), ZEVO_OK);
        PackedNode& root = table.mNodes[0];
        // Damage 0 makes the root its own first child. Damage 1 claims 200 children in a table of
        // 4 nodes. Damage 2 keeps the prefix of node 1 but moves its key offset far past the end
        // of the blob, so the prefix still matches and the search gets as far as the key.
        if (damage == 0)
            root.childInfo = (root.childInfo & 0xFF000000u) | 0u;
        else if (damage == 1)
            root.childInfo = (root.childInfo & 0xFFFFFFu) | (200u << 24);
        else
            table.mNodes[1].keyInfo = (table.mNodes[1].keyInfo & 0xFF000000u) | 0xFFFFF0u;
        ZEVO_GUID id = NULL_GUID;
        EXPECT_EQ(table.findPath("event:/a", &id), ZEVO_ERR_OBJECT_NOTFOUND) << damage;
    }
}

// The path table of a bank: RadixTree, the prefix tree built from (id, path) pairs while a bank is written,
// and StringTable, its packed form that a bank stores, verifies after reading and searches by id.
#pragma once

#include "zevo_array.h"
#include "zevo_guid.h"
#include "zevo_linkedlist.h"

namespace Zevo {

/// An unsigned 24-bit little-endian value.
struct U24
{
    uint8_t b[3];
    uint32_t get() const { return (uint32_t)b[0] | ((uint32_t)b[1] << 8) | ((uint32_t)b[2] << 16); }
    void set(uint32_t v)
    {
        b[0] = (uint8_t)v;
        b[1] = (uint8_t)(v >> 8);
        b[2] = (uint8_t)(v >> 16);
    }
};

/// A packed node's key word: bits 0-23 the offset of its key piece in the string blob (0xFFFFFF: none),
/// bits 24-31 the key's first byte folded to lower case (0: no key).
typedef uint32_t KeyInfo;
/// A packed node's child word: bits 0-23 the index of its first child (of a leaf, its id index instead),
/// bits 24-31 its number of children.
typedef uint32_t ChildInfo;

/// One packed node: its key word and its child word.
struct PackedNode
{
    KeyInfo keyInfo;
    ChildInfo childInfo;
    uint32_t keyOffset() const { return keyInfo & 0xFFFFFFu; }
    uint32_t keyPrefix() const { return keyInfo >> 24; }
    uint32_t firstChild() const { return childInfo & 0xFFFFFFu; }
    uint32_t childCount() const { return childInfo >> 24; }
};

class StringTable
{
public:
    static const uint32_t KeyInfo_KeyOffset_Mask = 0xFFFFFF;
    static const uint32_t KeyInfo_KeyPrefix_Mask = 0xFF;
    static const uint32_t ChildInfo_FirstChild_Mask = 0xFFFFFF;
    static const uint32_t ChildInfo_ChildCount_Mask = 0xFF;
    static const uint32_t NO_PARENT = 0xFFFFFF;

    int nodeCount() const { return mNodes.count(); }
    int guidCount() const { return mGuids.count(); }
    int stringBlobSize() const { return mBlob.count(); }

    /// Checks a table that was read: every index and offset inside its array (13 when not).
    ZEVO_RESULT verify() const;
    /// Copies the path of `id` into `buffer`: 0, 65 when cut to fit, 74 for an unknown id; `needed` gets
    /// the path length plus one.
    ZEVO_RESULT lookupPath(const ZEVO_GUID& id, char* buffer, int size, int* needed) const;
    ZEVO_RESULT pathAt(int guidIndex, ZEVO_GUID* id, char* buffer, int size, int* needed) const;
    int findGuid(const ZEVO_GUID& id) const;
    /// The id of `path`, letter case of 'A' to 'Z' folded as the tree compares: 0, or 74 when the table
    /// has no such path. Walks the tree by the path's characters.
    ZEVO_RESULT findPath(const char* path, ZEVO_GUID* id) const;
    /// Fills `mIdOfLeaf` from the leaf indices (after `verify`, or packing).
    ZEVO_RESULT indexLeaves();
    /// The id index of leaf `node`, or -1.
    int leafId(uint32_t node) const;

    DynamicArray<PackedNode> mNodes;
    DynamicArray<ZEVO_GUID> mGuids;
    DynamicArray<char> mBlob;
    DynamicArray<U24> mLeafIndices;
    DynamicArray<U24> mParentIndices;
    /// For each node, the id index of the leaf it is (0xFFFFFF for the others): what `findPath` reads. Not
    /// stored: a bank's leaves need not hold their sorted id index in their child word (the tool's do not).
    DynamicArray<U24> mIdOfLeaf;
};

class RadixTree
{
public:
    static const int BLOCK_SIZE = 512;
    static const int BLOCK_CAPACITY = 496;

    struct Node
    {
        Node();
        LinkedListNode mSibling;
        LinkedListNode mChildren;
        const char* mKey;
        int32_t mKeyLength;
        ZEVO_GUID* mGuid;
        int32_t mIndex;
        int32_t mParentIndex;
        int32_t mFirstChildIndex;
        int32_t mKeyOffset;
        int32_t mGuidIndex;
        int childCount() const { return mChildren.count(); }
    };

    RadixTree() : mBlocks(nullptr) { }
    ~RadixTree();
    RadixTree(const RadixTree&) = delete;
    RadixTree& operator=(const RadixTree&) = delete;

    /// Adds `path` with `id`; letter case of 'A' to 'Z' is folded when paths are compared.
    ZEVO_RESULT insert(const char* path, const ZEVO_GUID& id);
    /// Packs the tree into an empty table; an empty tree leaves it empty.
    ZEVO_RESULT pack(StringTable* table);
    const Node& root() const { return mRoot; }

private:
    struct KeyBlock
    {
        KeyBlock* next;
        int used;
        int reserved;
        char data[BLOCK_CAPACITY];
    };
    struct MatchResult
    {
        Node* node;
        Node* parent;
        int matchLength;
        const char* rest;
        bool exact;
    };

    void match(const char* path, MatchResult* result);
    ZEVO_RESULT copyKey(const char* key, int length, const char** stored);
    ZEVO_RESULT split(Node* node, Node* parent, int length, Node** top);
    ZEVO_RESULT linkSorted(Node* parent, Node* node);
    ZEVO_RESULT newNode(Node** node);
    static void freeNode(Node* node);

    Node mRoot;
    KeyBlock* mBlocks;
};

} // namespace Zevo

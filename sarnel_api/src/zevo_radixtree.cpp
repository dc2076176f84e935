#include "zevo_radixtree.h"

#include "zevo_memory.h"

#include <stdlib.h>
#include <string.h>

namespace Zevo {

static inline int foldCase(int c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; }

static inline RadixTree::Node* nodeOf(LinkedListNode* n) { return static_cast<RadixTree::Node*>(n->getData()); }

/// Sibling order: signed bytes over the common length (stopping at a NUL), then the shorter first.
static int compareKeys(const RadixTree::Node* a, const RadixTree::Node* b)
{
    int common = a->mKeyLength < b->mKeyLength ? a->mKeyLength : b->mKeyLength;
    for (int i = 0; i < common; i++) {
        signed char x = (signed char)a->mKey[i];
        signed char y = (signed char)b->mKey[i];
        if (x != y)
            return x < y ? -1 : 1;
        if (x == 0)
            return 0;
    }
    return a->mKeyLength - b->mKeyLength;
}

RadixTree::Node::Node()
    : mKey(nullptr), mKeyLength(0), mGuid(nullptr), mIndex(-1), mParentIndex(-1), mFirstChildIndex(-1),
      mKeyOffset(-1), mGuidIndex(-1)
{
    mSibling.setData(this);
}

void RadixTree::freeNode(Node* node)
{
    while (!node->mChildren.isEmpty()) {
        Node* child = nodeOf(node->mChildren.getNext());
        child->mSibling.removeNode();
        freeNode(child);
        child->~Node();
        ZEVO_Memory_Free(child);
    }
    if (node->mGuid) {
        ZEVO_Memory_Free(node->mGuid);
        node->mGuid = nullptr;
    }
}

RadixTree::~RadixTree()
{
    freeNode(&mRoot);
    while (mBlocks) {
        KeyBlock* next = mBlocks->next;
        ZEVO_Memory_Free(mBlocks);
        mBlocks = next;
    }
}


static RadixTree::Node* findChild(const RadixTree::Node* node, int c)
{
    c = foldCase((unsigned char)c);
    for (LinkedListNode* n = node->mChildren.getNext(); n != &node->mChildren; n = n->getNext()) {
        RadixTree::Node* child = nodeOf(n);
        if (c == 0 ? child->mKeyLength == 0
                   : child->mKeyLength > 0 && foldCase((unsigned char)child->mKey[0]) == c)
            return child;
    }
    return nullptr;
}

void RadixTree::match(const char* path, MatchResult* result)
{
    Node* node = &mRoot;
    Node* parent = nullptr;
    int matchLength = 0;
    for (;;) {
        Node* child = findChild(node, (unsigned char)*path);
        if (!child)
            break;
        int count = 0;
        while (count < child->mKeyLength && path[count]
               && foldCase((unsigned char)child->mKey[count]) == foldCase((unsigned char)path[count]))
            count++;
        parent = node;
        matchLength = count;
        path += count;
        node = child;
        if (count < child->mKeyLength)
            break;
    }
    result->node = node;
    result->parent = parent;
    result->matchLength = matchLength;
    result->rest = path;
    result->exact = parent && node->mChildren.isEmpty() && *path == 0 && matchLength == node->mKeyLength;
}

ZEVO_RESULT RadixTree::copyKey(const char* key, int length, const char** stored)
{
    if (length == 0) {
        *stored = nullptr;
        return ZEVO_OK;
    }
    if (!ZEVO_ASSERT(length > 0 && length <= BLOCK_CAPACITY))
        return ZEVO_ERR_INTERNAL;
    if (!mBlocks || BLOCK_CAPACITY - mBlocks->used < length) {
        KeyBlock* buffer = static_cast<KeyBlock*>(ZEVO_Memory_Alloc(sizeof(KeyBlock)));
        if (!ZEVO_ASSERT(buffer))
            return ZEVO_ERR_MEMORY;
        buffer->next = mBlocks;
        buffer->used = 0;
        mBlocks = buffer;
    }
    char* target = mBlocks->data + mBlocks->used;
    memcpy(target, key, (size_t)length);
    mBlocks->used += length;
    *stored = target;
    return ZEVO_OK;
}

ZEVO_RESULT RadixTree::newNode(Node** node)
{
    void* memory = ZEVO_Memory_Alloc(sizeof(Node));
    if (!memory) {
        ZEVO_ASSERT_FAILED("_memory");
        return ZEVO_ERR_MEMORY;
    }
    *node = new (memory) Node();
    return ZEVO_OK;
}

ZEVO_RESULT RadixTree::linkSorted(Node* parent, Node* node)
{
    if (!ZEVO_ASSERT(node && !node->mSibling.isLinked()))
        return ZEVO_ERR_INTERNAL;
    LinkedListNode* current = parent->mChildren.getNext();
    while (current != &parent->mChildren && compareKeys(nodeOf(current), node) < 0)
        current = current->getNext();
    if (current != &parent->mChildren && compareKeys(nodeOf(current), node) == 0) {
        ZEVO_ASSERT_FAILED("current == &mHead || *element < *current");
        return ZEVO_ERR_INVALID_PARAM;
    }
    current->addBefore(&node->mSibling);
    return ZEVO_OK;
}

ZEVO_RESULT RadixTree::split(Node* node, Node* parent, int length, Node** top)
{
    if (!ZEVO_ASSERT(length <= node->mKeyLength))
        return ZEVO_ERR_INTERNAL;
    Node* prefix = nullptr;
    ZEVO_CHECK_RESULT(newNode(&prefix));
    prefix->mKey = length ? node->mKey : nullptr;
    prefix->mKeyLength = length;
    node->mKey = node->mKeyLength > length ? node->mKey + length : nullptr;
    node->mKeyLength -= length;
    node->mSibling.removeNode();
    prefix->mChildren.addTail(&node->mSibling);
    ZEVO_RESULT result = linkSorted(parent, prefix);
    if (result != ZEVO_OK) {
        // Put the node back as it was.
        node->mSibling.removeNode();
        node->mKey = prefix->mKey;
        node->mKeyLength += length;
        prefix->~Node();
        ZEVO_Memory_Free(prefix);
        linkSorted(parent, node);
        traceResult(result, ZEVO_SRC, __LINE__);
        return result;
    }
    *top = prefix;
    return ZEVO_OK;
}

ZEVO_RESULT RadixTree::insert(const char* path, const ZEVO_GUID& id)
{
    if (!ZEVO_ASSERT(path))
        return ZEVO_ERR_INVALID_PARAM;
    MatchResult m;
    match(path, &m);
    if (m.exact) {
        if (m.node->mGuid && guidCompareValue(*m.node->mGuid, id) == 0)
            return ZEVO_OK;
        ZEVO_ASSERT_FAILED("compareGuid(results.node->guid(), &guid) == 0");
        return ZEVO_ERR_INTERNAL;
    }
    int restLength = (int)strlen(m.rest);
    if (!ZEVO_ASSERT(restLength <= BLOCK_CAPACITY))
        return ZEVO_ERR_INTERNAL;
    Node* target = m.node;
    if (m.parent && (m.node->mChildren.isEmpty() || m.matchLength < m.node->mKeyLength))
        ZEVO_CHECK_RESULT(split(m.node, m.parent, m.matchLength, &target));
    Node* leaf = nullptr;
    ZEVO_CHECK_RESULT(newNode(&leaf));
    ZEVO_RESULT result = copyKey(m.rest, restLength, &leaf->mKey);
    if (result == ZEVO_OK) {
        leaf->mKeyLength = restLength;
        leaf->mGuid = static_cast<ZEVO_GUID*>(ZEVO_Memory_Alloc(sizeof(ZEVO_GUID)));
        if (!leaf->mGuid) {
            ZEVO_ASSERT_FAILED("_memory");
            result = ZEVO_ERR_MEMORY;
        } else {
            *leaf->mGuid = id;
            result = linkSorted(target, leaf);
        }
    }
    if (result != ZEVO_OK) {
        freeNode(leaf);
        leaf->~Node();
        ZEVO_Memory_Free(leaf);
        traceResult(result, ZEVO_SRC, __LINE__);
        return result;
    }
    return ZEVO_OK;
}

namespace {

struct PackState
{
    int nodeCount;
    int guidCount;
    int blobSize;
};

void number(RadixTree::Node* node, int index, int parentIndex, PackState* s)
{
    node->mIndex = index;
    node->mParentIndex = parentIndex;
    node->mFirstChildIndex = s->nodeCount;
    s->nodeCount += node->childCount();
    if (node->mKeyLength > 0) {
        node->mKeyOffset = s->blobSize;
        s->blobSize += node->mKeyLength + 1;
    }
    if (node->mGuid)
        node->mGuidIndex = s->guidCount++;
    int i = 0;
    for (LinkedListNode* n = node->mChildren.getNext(); n != &node->mChildren; n = n->getNext(), i++)
        number(nodeOf(n), node->mFirstChildIndex + i, index, s);
}

void collectLeaves(RadixTree::Node* node, RadixTree::Node** leaves)
{
    if (node->mGuid)
        leaves[node->mGuidIndex] = node;
    for (LinkedListNode* n = node->mChildren.getNext(); n != &node->mChildren; n = n->getNext())
        collectLeaves(nodeOf(n), leaves);
}

int compareLeaves(const void* a, const void* b)
{
    return guidCompareValue(*(*static_cast<RadixTree::Node* const*>(a))->mGuid,
                            *(*static_cast<RadixTree::Node* const*>(b))->mGuid);
}

ZEVO_RESULT writeNode(RadixTree::Node* node, StringTable* table)
{
    uint32_t keyOffset = node->mKeyLength > 0 ? (uint32_t)node->mKeyOffset : StringTable::KeyInfo_KeyOffset_Mask;
    uint32_t keyPrefix = node->mKeyLength > 0 ? (uint32_t)foldCase((unsigned char)node->mKey[0]) : 0;
    int childCount = node->childCount();
    if (!ZEVO_ASSERT(keyOffset <= StringTable::KeyInfo_KeyOffset_Mask)
        || !ZEVO_ASSERT(keyPrefix <= StringTable::KeyInfo_KeyPrefix_Mask))
        return ZEVO_ERR_INTERNAL;
    uint32_t first;
    if (childCount > 0) {
        if (!ZEVO_ASSERT(node->mFirstChildIndex >= 0
                         && (uint32_t)node->mFirstChildIndex <= StringTable::ChildInfo_FirstChild_Mask)
            || !ZEVO_ASSERT(childCount >= 0 && (uint32_t)childCount <= StringTable::ChildInfo_ChildCount_Mask))
            return ZEVO_ERR_INTERNAL;
        first = (uint32_t)node->mFirstChildIndex;
    } else {
        if (!ZEVO_ASSERT(node->mGuidIndex >= 0 && (uint32_t)node->mGuidIndex <= StringTable::ChildInfo_FirstChild_Mask))
            return ZEVO_ERR_INTERNAL;
        first = (uint32_t)node->mGuidIndex;
    }
    PackedNode& packed = table->mNodes[node->mIndex];
    packed.keyInfo = keyOffset | (keyPrefix << 24);
    packed.childInfo = first | ((uint32_t)childCount << 24);
    if (node->mKeyLength > 0) {
        memcpy(table->mBlob.data() + node->mKeyOffset, node->mKey, (size_t)node->mKeyLength);
        table->mBlob[node->mKeyOffset + node->mKeyLength] = 0;
    }
    table->mParentIndices[node->mIndex].set(node->mParentIndex < 0 ? StringTable::NO_PARENT
                                                                    : (uint32_t)node->mParentIndex);
    for (LinkedListNode* n = node->mChildren.getNext(); n != &node->mChildren; n = n->getNext())
        ZEVO_CHECK_RESULT(writeNode(nodeOf(n), table));
    return ZEVO_OK;
}

} // namespace

ZEVO_RESULT RadixTree::pack(StringTable* table)
{
    if (mRoot.mChildren.isEmpty())
        return ZEVO_OK;
    PackState state = { 1, 0, 0 };
    number(&mRoot, 0, -1, &state);
    DynamicArray<Node*> leaves;
    ZEVO_CHECK_RESULT(leaves.resize(state.guidCount));
    collectLeaves(&mRoot, leaves.data());
    qsort(leaves.data(), (size_t)state.guidCount, sizeof(Node*), compareLeaves);
    for (int i = 0; i < state.guidCount; i++)
        leaves[i]->mGuidIndex = i;
    ZEVO_CHECK_RESULT(table->mNodes.resize(state.nodeCount));
    ZEVO_CHECK_RESULT(table->mGuids.resize(state.guidCount));
    ZEVO_CHECK_RESULT(table->mLeafIndices.resize(state.guidCount));
    ZEVO_CHECK_RESULT(table->mBlob.resize(state.blobSize));
    ZEVO_CHECK_RESULT(table->mParentIndices.resize(state.nodeCount));
    ZEVO_CHECK_RESULT(writeNode(&mRoot, table));
    for (int i = 0; i < state.guidCount; i++) {
        table->mGuids[i] = *leaves[i]->mGuid;
        table->mLeafIndices[i].set((uint32_t)leaves[i]->mIndex);
    }
    return ZEVO_TRACE(table->indexLeaves());
}

/// Logs the failed check and gives the load failure.
#define ZEVO_VERIFY(cond)                                                                                    \
    do {                                                                                                     \
        if (!ZEVO_ASSERT(cond))                                                                              \
            return ZEVO_ERR_FILE_BAD;                                                                        \
    } while (0)

ZEVO_RESULT StringTable::verify() const
{
    const uint32_t count = (uint32_t)nodeCount();
    for (uint32_t i = 0; i < count; i++) {
        const PackedNode* node = &mNodes[(int)i];
        if (node->keyOffset() != KeyInfo_KeyOffset_Mask) {
            ZEVO_VERIFY(node->keyOffset() < (uint32_t)stringBlobSize());
            ZEVO_VERIFY(node->keyPrefix() > 0);
            // The key piece must end with its NUL inside the blob.
            ZEVO_VERIFY(memchr(mBlob.data() + node->keyOffset(), 0, (size_t)stringBlobSize() - node->keyOffset()));
        } else {
            ZEVO_VERIFY(node->keyPrefix() == 0);
        }
        if (node->childCount() > 0) {
            ZEVO_VERIFY(node->firstChild() + node->childCount() <= count);
            ZEVO_VERIFY(node->firstChild() > i);
        } else {
            ZEVO_VERIFY(node->firstChild() < (uint32_t)guidCount());
        }
    }
    ZEVO_VERIFY(mLeafIndices.count() == guidCount());
    ZEVO_VERIFY(mParentIndices.count() == nodeCount());
    for (int i = 0; i < mLeafIndices.count(); i++)
        ZEVO_VERIFY(mLeafIndices[i].get() < count);
    for (uint32_t i = 0; i < count; i++) {
        uint32_t parent = mParentIndices[(int)i].get();
        if (i == 0) {
            ZEVO_VERIFY(parent == NO_PARENT);
        } else {
            ZEVO_VERIFY(parent < i);
        }
    }
    return ZEVO_OK;
}

int StringTable::findGuid(const ZEVO_GUID& id) const
{
    int low = 0;
    int high = guidCount() - 1;
    while (low <= high) {
        int mid = (low + high) / 2;
        int c = guidCompareValue(id, mGuids[mid]);
        if (c == 0)
            return mid;
        if (c < 0)
            high = mid - 1;
        else
            low = mid + 1;
    }
    return -1;
}

ZEVO_RESULT StringTable::indexLeaves()
{
    ZEVO_CHECK_RESULT(mIdOfLeaf.resize(nodeCount()));
    for (int i = 0; i < nodeCount(); i++)
        mIdOfLeaf[i].set(NO_PARENT);
    for (int i = 0; i < mLeafIndices.count(); i++)
        if (mLeafIndices[i].get() < (uint32_t)nodeCount())
            mIdOfLeaf[(int)mLeafIndices[i].get()].set((uint32_t)i);
    return ZEVO_OK;
}

int StringTable::leafId(uint32_t node) const
{
    if (mIdOfLeaf.count() == nodeCount()) {
        const uint32_t index = mIdOfLeaf[(int)node].get();
        return index < (uint32_t)guidCount() ? (int)index : -1;
    }
    // A table not indexed: the child word when it names this leaf, else a search of the leaf indices.
    const uint32_t word = mNodes[(int)node].firstChild();
    if (word < (uint32_t)mLeafIndices.count() && word < (uint32_t)guidCount() && mLeafIndices[(int)word].get() == node)
        return (int)word;
    for (int i = 0; i < mLeafIndices.count() && i < guidCount(); i++)
        if (mLeafIndices[i].get() == node)
            return i;
    return -1;
}

ZEVO_RESULT StringTable::findPath(const char* path, ZEVO_GUID* id) const
{
    if (!ZEVO_ASSERT(path && id))
        return ZEVO_ERR_INVALID_PARAM;
    if (nodeCount() == 0)
        return ZEVO_ERR_OBJECT_NOTFOUND;
    const uint32_t count = (uint32_t)nodeCount();
    uint32_t node = 0;
    // Each step goes to a child, whose index is above its parent's (a verified table), so the walk ends.
    for (;;) {
        const PackedNode& current = mNodes[(int)node];
        const uint32_t first = current.firstChild();
        const uint32_t children = current.childCount();
        if (children == 0 || first + children > count || first <= node)
            return ZEVO_ERR_OBJECT_NOTFOUND;
        // A child's key starts with a distinct folded byte; the path's end is the child without a key.
        const uint32_t want = (uint32_t)foldCase((unsigned char)*path);
        uint32_t child = count;
        for (uint32_t c = first; c < first + children; c++) {
            if (mNodes[(int)c].keyPrefix() == want) {
                child = c;
                break;
            }
        }
        if (child == count)
            return ZEVO_ERR_OBJECT_NOTFOUND;
        const PackedNode& next = mNodes[(int)child];
        if (next.keyOffset() != KeyInfo_KeyOffset_Mask) {
            if (next.keyOffset() >= (uint32_t)stringBlobSize())
                return ZEVO_ERR_OBJECT_NOTFOUND;
            const char* key = mBlob.data() + next.keyOffset();
            const char* end = mBlob.data() + stringBlobSize();
            for (; key < end && *key; key++, path++)
                if (!*path || foldCase((unsigned char)*key) != foldCase((unsigned char)*path))
                    return ZEVO_ERR_OBJECT_NOTFOUND;
        }
        if (next.childCount() == 0) {
            if (*path)
                return ZEVO_ERR_OBJECT_NOTFOUND;
            const int index = leafId(child);
            if (index < 0)
                return ZEVO_ERR_OBJECT_NOTFOUND;
            *id = mGuids[index];
            return ZEVO_OK;
        }
        node = child;
    }
}

static void reverseBytes(char* begin, char* end)
{
    while (begin < end) {
        char t = *begin;
        *begin++ = *--end;
        *end = t;
    }
}

ZEVO_RESULT StringTable::pathAt(int guidIndex, ZEVO_GUID* id, char* buffer, int size, int* needed) const
{
    if (!ZEVO_ASSERT(guidIndex >= 0 && guidIndex < guidCount()))
        return ZEVO_ERR_INVALID_PARAM;
    if (!ZEVO_ASSERT(size >= 0 && (size == 0 || buffer)))
        return ZEVO_ERR_INVALID_PARAM;
    if (id)
        *id = mGuids[guidIndex];
    int length = 0;
    int w = 0;
    uint32_t node = mLeafIndices[guidIndex].get();
    // At most one step per node, whatever the stored parent indices say.
    for (int steps = 0; node != NO_PARENT && node < (uint32_t)nodeCount() && steps < nodeCount(); steps++) {
        const PackedNode& packed = mNodes[(int)node];
        if (packed.keyOffset() != KeyInfo_KeyOffset_Mask && packed.keyOffset() < (uint32_t)stringBlobSize()) {
            const char* key = mBlob.data() + packed.keyOffset();
            const void* end = memchr(key, 0, (size_t)stringBlobSize() - packed.keyOffset());
            int keyLength = end ? (int)(static_cast<const char*>(end) - key)
                                : stringBlobSize() - (int)packed.keyOffset();
            for (int j = keyLength - 1; j >= 0; j--) {
                if (size > 0) {
                    buffer[w] = key[j];
                    w = w + 1 == size ? 0 : w + 1;
                }
                length++;
            }
        }
        node = mParentIndices[(int)node].get();
    }
    ZEVO_RESULT result = ZEVO_OK;
    if (size > 0) {
        if (length < size) {
            reverseBytes(buffer, buffer + length);
            buffer[length] = 0;
        } else {
            reverseBytes(buffer, buffer + w);
            reverseBytes(buffer + w, buffer + size);
            buffer[size - 1] = 0;
            result = ZEVO_ERR_TRUNCATED;
        }
    }
    if (needed)
        *needed = length + 1;
    return result;
}

ZEVO_RESULT StringTable::lookupPath(const ZEVO_GUID& id, char* buffer, int size, int* needed) const
{
    int index = findGuid(id);
    if (index < 0)
        return ZEVO_ERR_OBJECT_NOTFOUND;
    return pathAt(index, nullptr, buffer, size, needed);
}

} // namespace Zevo

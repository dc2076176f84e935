// Hash map of the engine and runtime: nodes in one array, chained per bucket, recycled through a free list.
#pragma once

#include "zevo_array.h"

namespace Zevo {

#define INDEX_NONE (-1)

template <typename K, typename V> struct HashMapNode
{
    K mKey;
    int mNext;
    V mValue;
};

template <typename K> inline unsigned int hashKey(const K& key)
{
    unsigned long long k = (unsigned long long)(uintptr_t)key;
    return (unsigned int)((k >> 32) ^ k);
}

template <typename K, typename V> class HashMap;

template <typename K, typename V> class HashMapIterator
{
public:
    explicit HashMapIterator(HashMap<K, V>& map) : mMap(&map), mBucket(INDEX_NONE), mPrev(INDEX_NONE), mNode(INDEX_NONE)
    {
        // Start on the first node of the first non-empty bucket.
        for (int b = 0; b < map.mBuckets.count(); b++) {
            if (map.mBuckets[b] != INDEX_NONE) {
                mBucket = b;
                mNode = map.mBuckets[b];
                break;
            }
        }
    }

    bool isValid() const { return mNode != INDEX_NONE; }
    K& key() { return mMap->mNodes[mNode].mKey; }
    V& value() { return mMap->mNodes[mNode].mValue; }

    ZEVO_RESULT advance()
    {
        if (!ZEVO_ASSERT(isValid()))
            return ZEVO_ERR_INTERNAL;
        int next = mMap->mNodes[mNode].mNext;
        if (next != INDEX_NONE) {
            mPrev = mNode;
            mNode = next;
            return ZEVO_OK;
        }
        mPrev = INDEX_NONE;
        for (int b = mBucket + 1; b < mMap->mBuckets.count(); b++) {
            if (mMap->mBuckets[b] != INDEX_NONE) {
                mBucket = b;
                mNode = mMap->mBuckets[b];
                return ZEVO_OK;
            }
        }
        mBucket = INDEX_NONE;
        mNode = INDEX_NONE;
        return ZEVO_OK;
    }

private:
    friend class HashMap<K, V>;
    HashMap<K, V>* mMap;
    int mBucket;
    int mPrev;
    int mNode;
};

template <typename K, typename V> class HashMap
{
public:
    HashMap() : mFreeList(INDEX_NONE), mNodeCount(0) { }

    int count() const { return mNodeCount; }
    int bucketCount() const { return mBuckets.count(); }

    /// The stored value, or null.
    V* find(const K& key)
    {
        if (mBuckets.count() == 0)
            return nullptr;
        for (int n = mBuckets[bucketOf(key)]; n != INDEX_NONE; n = mNodes[n].mNext)
            if (mNodes[n].mKey == key)
                return &mNodes[n].mValue;
        return nullptr;
    }

    /// Sets `*existing` to the stored value when the key is there; inserts the pair otherwise.
    ZEVO_RESULT findOrInsert(const K& key, const V& value, V** existing)
    {
        if (!ZEVO_ASSERT(existing))
            return ZEVO_ERR_INTERNAL;
        *existing = nullptr;
        if (!ZEVO_ASSERT(mNodeCount != (int)INDEX_NONE) || !ZEVO_ASSERT(mNodes.capacity() == mBuckets.count()))
            return ZEVO_ERR_INTERNAL;
        if (mNodeCount == mBuckets.count()) {
            int target = mNodeCount * 2 < 64 ? 64 : mNodeCount * 2;
            ZEVO_CHECK_RESULT(rehash(target));
        }
        int bucket = bucketOf(key);
        int* link = &mBuckets[bucket];
        while (*link != INDEX_NONE) {
            if (mNodes[*link].mKey == key) {
                *existing = &mNodes[*link].mValue;
                return ZEVO_OK;
            }
            link = &mNodes[*link].mNext;
        }
        int index;
        if (mFreeList != INDEX_NONE) {
            index = mFreeList;
            mFreeList = mNodes[index].mNext;
        } else {
            if (!ZEVO_ASSERT(mNodes.count() < mNodes.capacity()))
                return ZEVO_ERR_INTERNAL;
            index = mNodes.count();
            ZEVO_CHECK_RESULT(mNodes.add(HashMapNode<K, V>()));
        }
        mNodes[index].mKey = key;
        mNodes[index].mValue = value;
        mNodes[index].mNext = INDEX_NONE;
        // Re-find the link: the node array may not have moved, but stay safe.
        link = &mBuckets[bucket];
        while (*link != INDEX_NONE)
            link = &mNodes[*link].mNext;
        *link = index;
        mNodeCount++;
        return ZEVO_OK;
    }

    /// Removes the iterator's node; the iterator moves to the next position.
    ZEVO_RESULT remove(HashMapIterator<K, V>& itr)
    {
        if (!ZEVO_ASSERT(itr.isValid()))
            return ZEVO_ERR_INTERNAL;
        HashMapIterator<K, V> next = itr;
        next.advance();
        int* link = itr.mPrev == INDEX_NONE ? &mBuckets[itr.mBucket] : &mNodes[itr.mPrev].mNext;
        if (!ZEVO_ASSERT(*link == itr.mNode))
            return ZEVO_ERR_INTERNAL;
        int removed = itr.mNode;
        *link = mNodes[removed].mNext;
        mNodes[removed].mValue = V();
        mNodes[removed].mNext = mFreeList;
        mFreeList = removed;
        mNodeCount--;
        // The previous node stays the same only while the next position is in the same bucket.
        int prev = next.mBucket == itr.mBucket ? itr.mPrev : INDEX_NONE;
        itr = next;
        itr.mPrev = prev;
        return ZEVO_OK;
    }

    /// Removes the node of `key`; a missing key is no error.
    ZEVO_RESULT erase(const K& key)
    {
        if (mBuckets.count() == 0)
            return ZEVO_OK;
        int* link = &mBuckets[bucketOf(key)];
        while (*link != INDEX_NONE) {
            int n = *link;
            if (mNodes[n].mKey == key) {
                *link = mNodes[n].mNext;
                mNodes[n].mValue = V();
                mNodes[n].mNext = mFreeList;
                mFreeList = n;
                mNodeCount--;
                return ZEVO_OK;
            }
            link = &mNodes[n].mNext;
        }
        return ZEVO_OK;
    }

    void clear()
    {
        mBuckets.clear();
        mNodes.clear();
        mFreeList = INDEX_NONE;
        mNodeCount = 0;
    }

private:
    friend class HashMapIterator<K, V>;

    int bucketOf(const K& key) const { return (int)(hashKey(key) & (unsigned int)(mBuckets.count() - 1)); }

    ZEVO_RESULT rehash(int h)
    {
        if (!ZEVO_ASSERT(h > mBuckets.count()) || !ZEVO_ASSERT(mNodes.count() == mBuckets.count())
            || !ZEVO_ASSERT(mFreeList == INDEX_NONE))
            return ZEVO_ERR_INTERNAL;
        // Both allocations happen before anything changes, so a failure leaves the map as it was (node
        // capacity equal to the bucket count, no storage gained).
        DynamicArray<int> buckets;
        ZEVO_CHECK_RESULT(buckets.resize(h));
        ZEVO_CHECK_RESULT(mNodes.reserve(h));
        mBuckets.swap(buckets);
        for (int b = 0; b < h; b++)
            mBuckets[b] = INDEX_NONE;
        // Append every node to its new chain in index order, so chains keep node-index order.
        for (int n = 0; n < mNodes.count(); n++) {
            mNodes[n].mNext = INDEX_NONE;
            int* link = &mBuckets[bucketOf(mNodes[n].mKey)];
            while (*link != INDEX_NONE)
                link = &mNodes[*link].mNext;
            *link = n;
        }
        return ZEVO_OK;
    }

    DynamicArray<int> mBuckets;
    DynamicArray<HashMapNode<K, V>> mNodes;
    int mFreeList;
    int mNodeCount;
};

} // namespace Zevo

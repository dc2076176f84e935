/*
 * A boundary-tag allocator over one region given by the caller, enlarged through a callback. Free
 * memory sits in bins sorted by size, in one designated victim (dv) kept out of the bins, or in
 * the top chunk, from which fresh blocks are cut. Freeing merges a block with its free neighbours
 * at once, so two free chunks never lie side by side, and the header updates rely on that. The
 * heap's own state occupies the first chunk of the region. Nothing here takes a lock, so calls on
 * one heap must be serialised.
 */
#include "zevo_heap.h"

#include <stdint.h>
#include <string.h>

namespace Zevo {

namespace {

const size_t PINUSE = 1;
const size_t CINUSE = 2;
const size_t INUSE_BITS = 3;
const size_t FLAG_BITS = 7;
// Room for the 16-byte header and the two list links of a free chunk.
const size_t MIN_CHUNK = 32;
// A block in use loses only 8 bytes, because its payload runs on into the prevFoot of the chunk
// after it.
const size_t CHUNK_OVERHEAD = 8;
// Two fence headers take the first 32 bytes of the foot; the segment record starts at 48 and is 32
// long, which makes 80.
const size_t TOP_FOOT = 80;
const size_t FENCEPOST = 8 | INUSE_BITS; // 11
const size_t GRANULARITY = 4096;
const unsigned MAGIC = 0x58585858u;
const uint32_t SEGMENT_EXTERNAL = 0x8;
const uint32_t HEAP_NONCONTIGUOUS = 0x4;
const int NBINS = 32;

// prevFoot holds the size of the chunk before, but only while that chunk is free; otherwise the
// bytes are its payload. The low bits of head are flags: CINUSE is about this chunk, PINUSE about
// the one before.
struct Chunk
{
    size_t prevFoot;
    size_t head;
};

struct FreeNode
{
    FreeNode* fd;
    FreeNode* bk;
};

struct Segment
{
    char* base;
    size_t size;
    uint32_t flags;
    Segment* next;
};

inline size_t chunkSize(const Chunk* c) { return c->head & ~FLAG_BITS; }
inline bool cinuse(const Chunk* c) { return (c->head & CINUSE) != 0; }
inline bool pinuse(const Chunk* c) { return (c->head & PINUSE) != 0; }
inline Chunk* chunkAt(void* p, size_t offset) { return (Chunk*)((char*)p + offset); }
inline Chunk* chunkBefore(void* p, size_t offset) { return (Chunk*)((char*)p - offset); }
inline void* chunkToMem(Chunk* c) { return (char*)c + 16; }
inline Chunk* memToChunk(const void* m) { return (Chunk*)((char*)m - 16); }
inline FreeNode* nodeOf(Chunk* c) { return (FreeNode*)((char*)c + 16); }
inline Chunk* chunkOf(FreeNode* n) { return (Chunk*)((char*)n - 16); }

// Requests of 0 to 24 bytes take 32, and 25 bytes take 48.
inline size_t padRequest(size_t n) { return n < 23 ? MIN_CHUNK : (n + CHUNK_OVERHEAD + 15) & ~(size_t)15; }

// For a chunk that has just become free: the follower's PINUSE bit is still set and must be
// cleared.
inline void setFreeWithPinuse(Chunk* p, size_t size, Chunk* next)
{
    next->head &= ~PINUSE;
    p->head = size | PINUSE;
    chunkAt(p, size)->prevFoot = size;
}

// For a chunk in memory that was free already, so the follower's PINUSE bit is clear and stays as
// it is.
inline void setSizeAndPinuseOfFree(Chunk* p, size_t size)
{
    p->head = size | PINUSE;
    chunkAt(p, size)->prevFoot = size;
}

inline void setInuseAndPinuse(Chunk* p, size_t size)
{
    p->head = size | PINUSE | CINUSE;
    chunkAt(p, size)->head |= PINUSE;
}

// Keeps the chunk's own PINUSE bit.
inline void setInuse(Chunk* p, size_t size)
{
    p->head = (p->head & PINUSE) | size | CINUSE;
    chunkAt(p, size)->head |= PINUSE;
}

// Two bins per power of two: 256 gives 0, 384 gives 1, 512 gives 2. Sizes from 16 MiB up share the
// last bin. Sizes below 256 must not get here, as k - 8 would turn negative.
int largeBinIndex(size_t size)
{
    if (size >= ((size_t)1 << 24))
        return NBINS - 1;
    int k = 63 - __builtin_clzll((unsigned long long)size); // 8..23
    return ((k - 8) << 1) + (int)((size >> (k - 1)) & 1);
}

} // namespace

// Neither dv nor top is linked in a bin, and dv is null when dvSize is 0.
struct Heap
{
    uint32_t smallMap;
    uint32_t treeMap;
    size_t dvSize;
    size_t topSize;
    char* leastAddr;
    Chunk* dv;
    Chunk* top;
    // Each bin is the sentinel of a circular list and points at itself when empty, so linking and
    // unlinking need no null tests.
    FreeNode smallBins[NBINS];
    // Large bins keep their chunks sorted by size, so the first large-enough chunk is the best fit.
    FreeNode treeBins[NBINS];
    size_t footprint;
    size_t maxFootprint;
    uint32_t flags;
    Segment seg;
    unsigned magic;
    size_t segmentStep;
    size_t granularity;
    HeapMoreCore moreCore;
    void* context;
};

namespace {

bool isSmall(size_t size) { return size < 256; }

// The header must already carry `size`, since later searches read it from there. A chunk of 48
// bytes goes to small bin 6.
void insertChunk(Heap* h, Chunk* c, size_t size)
{
    FreeNode* node = nodeOf(c);
    FreeNode* bin;
    if (isSmall(size)) {
        int idx = (int)(size >> 3);
        bin = &h->smallBins[idx];
        h->smallMap |= 1u << idx;
        // New chunks go to the front of their exact-size bin.
        node->fd = bin->fd;
        node->bk = bin;
        bin->fd->bk = node;
        bin->fd = node;
        return;
    }
    int idx = largeBinIndex(size);
    bin = &h->treeBins[idx];
    h->treeMap |= 1u << idx;
    FreeNode* pos = bin->fd;
    while (pos != bin && chunkSize(chunkOf(pos)) < size)
        pos = pos->fd;
    node->fd = pos;
    node->bk = pos->bk;
    pos->bk->fd = node;
    pos->bk = node;
}

// `size` must be the one the chunk was filed under, not a merged size, because it selects the bin
// whose map bit may have to be cleared.
void unlinkChunk(Heap* h, Chunk* c, size_t size)
{
    FreeNode* node = nodeOf(c);
    node->bk->fd = node->fd;
    node->fd->bk = node->bk;
    if (isSmall(size)) {
        int idx = (int)(size >> 3);
        if (h->smallBins[idx].fd == &h->smallBins[idx])
            h->smallMap &= ~(1u << idx);
    } else {
        int idx = largeBinIndex(size);
        if (h->treeBins[idx].fd == &h->treeBins[idx])
            h->treeMap &= ~(1u << idx);
    }
}

// Replaces the designated victim, filing the old one in its bin.
void replaceDv(Heap* h, Chunk* c, size_t size)
{
    // The old victim is in no bin, so without this its memory would be lost.
    if (h->dvSize)
        insertChunk(h, h->dv, h->dvSize);
    h->dv = c;
    h->dvSize = size;
}

// Best fit among the large bins for `nb`; null when none is large enough.
Chunk* findBestLarge(Heap* h, size_t nb)
{
    // The starting bin may hold only chunks below nb, in which case the scan goes on to the higher
    // bins, where the first chunk fits.
    int idx = isSmall(nb) ? 0 : largeBinIndex(nb);
    for (int i = idx; i < NBINS; i++) {
        if (!(h->treeMap & (1u << i)))
            continue;
        for (FreeNode* n = h->treeBins[i].fd; n != &h->treeBins[i]; n = n->fd) {
            if (chunkSize(chunkOf(n)) >= nb)
                return chunkOf(n);
        }
    }
    return nullptr;
}

// Takes `c` (already unlinked, free) for a request of nb, splitting off a remainder of MIN_CHUNK or more.
void* useFreeChunk(Heap* h, Chunk* c, size_t nb, bool remainderToDv)
{
    // A chunk of 272 for a request of 256 would leave 16, too little for a free chunk, so the
    // block keeps all 272.
    size_t size = chunkSize(c);
    size_t rsize = size - nb;
    if (rsize < MIN_CHUNK) {
        setInuseAndPinuse(c, size);
    } else {
        c->head = nb | PINUSE | CINUSE;
        Chunk* r = chunkAt(c, nb);
        setSizeAndPinuseOfFree(r, rsize);
        if (remainderToDv)
            replaceDv(h, r, rsize);
        else
            insertChunk(h, r, rsize);
    }
    return chunkToMem(c);
}

// The fences are marked in use, which stops heapFree from merging forward past the end of a
// region.
void writeTopFoot(char* footStart, bool prevInuse)
{
    Chunk* fence = (Chunk*)footStart;
    fence->head = prevInuse ? FENCEPOST : (FENCEPOST & ~PINUSE);
    Chunk* fence2 = (Chunk*)(footStart + 16);
    fence2->prevFoot = 0;
    fence2->head = FENCEPOST;
}

void initTop(Heap* h, Chunk* p, size_t size)
{
    h->top = p;
    h->topSize = size;
    p->head = size | PINUSE;
}

void* growHeap(Heap* h, size_t nb)
{
    if (!h->moreCore)
        return nullptr;
    // Rounds up to a multiple of the step that is strictly above nb: with a step of 65536, nb
    // 100000 gives 131072. Adding the foot and rounding to the granularity then gives 135168.
    size_t d = (nb / h->segmentStep + 1) * h->segmentStep;
    size_t asize = (d + TOP_FOOT + 1 + h->granularity) & ~(h->granularity - 1);
    // The callback takes its size as an int.
    if (asize > 0x7FFFFFFF)
        return nullptr;
    void* baseRaw = h->moreCore((int)asize, h->context);
    if (baseRaw == (void*)-1 || !baseRaw)
        return nullptr;
    char* base = (char*)baseRaw;
    // A call with 0 is taken to return the current end of the memory, so the region may turn out
    // longer than requested.
    char* end = (char*)h->moreCore(0, h->context);
    if (end == (char*)-1 || end <= base || (size_t)(end - base) <= d + TOP_FOOT)
        return nullptr;
    size_t len = (size_t)(end - base);
    h->footprint += len;
    if (h->footprint > h->maxFootprint)
        h->maxFootprint = h->footprint;

    // Find the segment whose end the new region continues; its record lives in its foot.
    Segment** link = &h->seg.next;
    Segment* seg = nullptr;
    if (h->seg.base + h->seg.size == base && !(h->seg.flags & SEGMENT_EXTERNAL))
        seg = &h->seg;
    while (!seg && *link) {
        if ((*link)->base + (*link)->size == base && !((*link)->flags & SEGMENT_EXTERNAL))
            seg = *link;
        else
            link = &(*link)->next;
    }
    // Extending in place also requires that top is the last chunk of that segment, directly before
    // its foot.
    if (seg && (char*)h->top + h->topSize + TOP_FOOT == base) {
        // The old foot becomes part of the top; a new foot (with the moved record) sits at the new end.
        Segment copy = *seg;
        copy.size += len;
        size_t newTop = h->topSize + len;
        initTop(h, h->top, newTop);
        writeTopFoot((char*)h->top + newTop, false);
        if (seg == &h->seg) {
            h->seg = copy;
        } else {
            Segment* rec = (Segment*)((char*)h->top + newTop + 48);
            *rec = copy;
            *link = rec;
        }
    } else {
        // The old top becomes an ordinary free chunk; its segment keeps its foot.
        Chunk* oldTop = h->top;
        size_t oldSize = h->topSize;
        if (oldSize >= MIN_CHUNK) {
            // Clears PINUSE in the first fence, so that a later free or reuse of this chunk sees
            // consistent neighbours.
            setFreeWithPinuse(oldTop, oldSize, chunkAt(oldTop, oldSize));
            insertChunk(h, oldTop, oldSize);
        } else if (oldSize) {
            // Too small to be a free chunk: leave it as a dead in-use sliver.
            setInuse(oldTop, oldSize);
        }
        // The record goes into the region's own foot, behind the fences, so no allocation is
        // needed for it.
        Segment* rec = (Segment*)(base + len - TOP_FOOT + 48);
        rec->base = base;
        rec->size = len;
        rec->flags = 0;
        rec->next = h->seg.next;
        h->seg.next = rec;
        if (base < h->leastAddr)
            h->leastAddr = base;
        // The region is used from its first byte, so blocks are 16-byte aligned only if the
        // callback returns such an address.
        Chunk* top = (Chunk*)base;
        top->prevFoot = 0;
        initTop(h, top, len - TOP_FOOT);
        writeTopFoot(base + len - TOP_FOOT, false);
    }

    if (h->topSize > nb) {
        Chunk* p = h->top;
        size_t rsize = h->topSize - nb;
        Chunk* r = chunkAt(p, nb);
        h->top = r;
        h->topSize = rsize;
        r->head = rsize | PINUSE;
        p->head = (p->head & PINUSE) | nb | CINUSE;
        return chunkToMem(p);
    }
    return nullptr;
}

// Judges by the headers alone: the chunk must say that it is in use, and the chunk after it must
// agree through its PINUSE bit. heapFree and heapRealloc ignore or refuse a pointer that does not
// pass.
bool isLiveChunk(const Heap* h, const Chunk* p)
{
    if ((const char*)p < h->leastAddr || !cinuse(p) || chunkSize(p) < MIN_CHUNK)
        return false;
    const Chunk* next = (const Chunk*)((const char*)p + chunkSize(p));
    return pinuse(next);
}

} // namespace

// Returns null when the region, after alignment, cannot hold the state, the foot and a minimal
// top. The memory stays the caller's and must outlive the heap.
Heap* heapCreate(void* base, size_t capacity, HeapMoreCore moreCore, void* context)
{
    char* start = (char*)(((uintptr_t)base + 15) & ~(uintptr_t)15);
    size_t skipped = (size_t)(start - (char*)base);
    size_t stateChunk = padRequest(sizeof(Heap));
    if (!base || capacity <= skipped + stateChunk + TOP_FOOT + MIN_CHUNK || capacity <= 1056)
        return nullptr;
    size_t len = capacity - skipped;

    Chunk* sc = (Chunk*)start;
    sc->prevFoot = 0;
    // PINUSE on the first chunk keeps merging from reaching below the region.
    sc->head = stateChunk | PINUSE | CINUSE;
    Heap* h = (Heap*)chunkToMem(sc);
    memset(h, 0, sizeof(Heap));
    for (int i = 0; i < NBINS; i++) {
        h->smallBins[i].fd = h->smallBins[i].bk = &h->smallBins[i];
        h->treeBins[i].fd = h->treeBins[i].bk = &h->treeBins[i];
    }
    h->leastAddr = start;
    h->footprint = h->maxFootprint = len;
    h->flags = HEAP_NONCONTIGUOUS;
    h->seg.base = start;
    h->seg.size = len;
    // growHeap never extends a segment with this flag, even if new memory begins right at its end.
    h->seg.flags = SEGMENT_EXTERNAL;
    h->seg.next = nullptr;
    h->magic = MAGIC;
    h->segmentStep = capacity;
    h->granularity = GRANULARITY;
    h->moreCore = moreCore;
    h->context = context;

    Chunk* top = chunkAt(sc, stateChunk);
    size_t topSize = len - stateChunk - TOP_FOOT;
    // Rounding keeps chunk sizes multiples of 16; up to 15 bytes at the end of the region go
    // unused.
    topSize &= ~(size_t)15;
    initTop(h, top, topSize);
    writeTopFoot((char*)top + topSize, false);
    return h;
}

void* heapMalloc(Heap* h, size_t bytes)
{
    // Beyond this, padding the request would wrap around to a small number.
    if (bytes >= (size_t)-128)
        return nullptr;
    size_t nb = padRequest(bytes);

    if (isSmall(nb)) {
        int idx = (int)(nb >> 3);
        uint32_t smallBits = h->smallMap >> idx;
        if (smallBits & 0x3) {
            // Exact bin, or the next one up (16 bytes larger, used whole).
            idx += (smallBits & 1) ? 0 : 2;
            Chunk* c = chunkOf(h->smallBins[idx].fd);
            size_t size = chunkSize(c);
            unlinkChunk(h, c, size);
            setInuseAndPinuse(c, size);
            return chunkToMem(c);
        }
        // The victim is preferred to splitting a larger binned chunk, so the other bins are
        // searched only when it is too small.
        if (nb > h->dvSize) {
            // For nb 240 the index is 30, and a shift by 32 would be undefined. The two shifts
            // drop the bins that are too small, and the lowest bit left is the tightest fit.
            uint32_t larger = idx + 2 < 32 ? (h->smallMap >> (idx + 2)) << (idx + 2) : 0;
            if (larger) {
                int i = __builtin_ctz(larger);
                Chunk* c = chunkOf(h->smallBins[i].fd);
                size_t size = chunkSize(c);
                unlinkChunk(h, c, size);
                return useFreeChunk(h, c, nb, true);
            }
            if (h->treeMap) {
                Chunk* c = findBestLarge(h, nb);
                if (c) {
                    size_t size = chunkSize(c);
                    unlinkChunk(h, c, size);
                    return useFreeChunk(h, c, nb, true);
                }
            }
        }
    } else if (h->treeMap) {
        Chunk* c = findBestLarge(h, nb);
        // The designated victim wins when it fits at least as well.
        if (c && !(h->dvSize >= nb && h->dvSize - nb <= chunkSize(c) - nb)) {
            size_t size = chunkSize(c);
            unlinkChunk(h, c, size);
            return useFreeChunk(h, c, nb, false);
        }
    }

    if (nb <= h->dvSize) {
        Chunk* p = h->dv;
        size_t rsize = h->dvSize - nb;
        if (rsize >= MIN_CHUNK) {
            Chunk* r = chunkAt(p, nb);
            h->dv = r;
            h->dvSize = rsize;
            setSizeAndPinuseOfFree(r, rsize);
            p->head = nb | PINUSE | CINUSE;
        } else {
            // The remainder is under 32 bytes, so the block takes the whole victim and there is
            // none until a later split leaves one.
            size_t dvs = h->dvSize;
            h->dv = nullptr;
            h->dvSize = 0;
            setInuseAndPinuse(p, dvs);
        }
        return chunkToMem(p);
    }

    // Strictly less, so that top never shrinks to nothing and keeps a valid header.
    if (nb < h->topSize) {
        Chunk* p = h->top;
        size_t rsize = h->topSize - nb;
        Chunk* r = chunkAt(p, nb);
        h->top = r;
        h->topSize = rsize;
        r->head = rsize | PINUSE;
        p->head = (p->head & PINUSE) | nb | CINUSE;
        return chunkToMem(p);
    }

    return growHeap(h, nb);
}

void heapFree(Heap* h, void* mem)
{
    if (!mem)
        return;
    Chunk* p = memToChunk(mem);
    if (!isLiveChunk(h, p))
        return;
    size_t psize = chunkSize(p);
    Chunk* next = chunkAt(p, psize);
    // Clear the in-use bit first so that a second free of the same block is ignored.
    p->head &= ~CINUSE;

    // prevFoot may be read only here, where the chunk before is known to be free.
    if (!pinuse(p)) {
        size_t prevSize = p->prevFoot;
        Chunk* prev = chunkBefore(p, prevSize);
        psize += prevSize;
        p = prev;
        // A binned neighbour has to leave its bin before its size changes. The victim is in no bin
        // and simply grows; if the chunk after is free as well, the branches below finish the
        // merge.
        if (p != h->dv) {
            unlinkChunk(h, p, prevSize);
        } else if ((next->head & INUSE_BITS) == INUSE_BITS) {
            h->dvSize = psize;
            setFreeWithPinuse(p, psize, next);
            return;
        }
    }

    if (!cinuse(next)) {
        if (next == h->top) {
            size_t tsize = (h->topSize += psize);
            h->top = p;
            p->head = tsize | PINUSE;
            // The victim was merged into top, so it must be forgotten or the same memory would be
            // handed out twice.
            if (p == h->dv) {
                h->dv = nullptr;
                h->dvSize = 0;
            }
            return;
        }
        if (next == h->dv) {
            size_t dsize = (h->dvSize += psize);
            h->dv = p;
            setSizeAndPinuseOfFree(p, dsize);
            return;
        }
        size_t nsize = chunkSize(next);
        psize += nsize;
        // Unlinked under its own size, then covered by the merged header. The chunk beyond already
        // has PINUSE clear, because `next` was free.
        unlinkChunk(h, next, nsize);
        setSizeAndPinuseOfFree(p, psize);
        if (p == h->dv) {
            h->dvSize = psize;
            return;
        }
    } else {
        setFreeWithPinuse(p, psize, next);
    }
    if (p == h->dv) {
        h->dvSize = psize;
        return;
    }
    insertChunk(h, p, psize);
}

// Shrinking and growing into top keep the address; otherwise the data moves to a new block. On
// failure the result is null and the old block stays valid. A size of 0 does not free: the block
// shrinks to the minimum.
void* heapRealloc(Heap* h, void* mem, size_t bytes)
{
    if (!mem)
        return heapMalloc(h, bytes);
    if (bytes >= (size_t)-128)
        return nullptr;
    Chunk* p = memToChunk(mem);
    if (!isLiveChunk(h, p))
        return nullptr;
    size_t oldSize = chunkSize(p);
    size_t nb = padRequest(bytes);

    if (oldSize >= nb) {
        size_t rsize = oldSize - nb;
        // A chunk of 96 cut to 40 bytes needs 48, and the other 48 are freed. For 60 bytes it
        // needs 80, and the spare 16 stay with the block.
        if (rsize >= MIN_CHUNK) {
            Chunk* r = chunkAt(p, nb);
            setInuse(p, nb);
            // Mark the tail in use so that freeing it coalesces normally.
            r->head = rsize | PINUSE | CINUSE;
            heapFree(h, chunkToMem(r));
        }
        return mem;
    }

    Chunk* next = chunkAt(p, oldSize);
    // Top has to keep at least something, as in heapMalloc, hence the strict comparison.
    if (next == h->top && oldSize + h->topSize > nb) {
        size_t newTopSize = oldSize + h->topSize - nb;
        Chunk* newTop = chunkAt(p, nb);
        p->head = (p->head & PINUSE) | nb | CINUSE;
        h->top = newTop;
        h->topSize = newTopSize;
        newTop->head = newTopSize | PINUSE;
        return mem;
    }

    void* fresh = heapMalloc(h, bytes);
    if (!fresh)
        return nullptr;
    // The payload reaches 8 bytes into the next header, so it is the chunk size less 8.
    size_t usable = oldSize - CHUNK_OVERHEAD;
    memcpy(fresh, mem, usable < bytes ? usable : bytes);
    heapFree(h, mem);
    return fresh;
}

// Includes the overhead: a request of 100 bytes reports 112, of which 104 are usable.
size_t heapChunkSize(const void* block) { return chunkSize(memToChunk(block)); }

// Counts whole regions, free or not; freeing blocks does not lower it.
size_t heapFootprint(const Heap* heap) { return heap->footprint; }

} // namespace Zevo

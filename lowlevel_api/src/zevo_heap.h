// Internal heap of private memory pools: boundary-tagged chunks, small and large bins, a designated
// victim and a top chunk, growing by segments that a callback lends. No lock of its own.
#pragma once

#include <stddef.h>

namespace Zevo {

struct Heap;

/// Segment callback: size > 0 borrows a region and returns its start; size 0 returns the end of the
/// last region; (void*)-1 on failure.
typedef void* (*HeapMoreCore)(int size, void* context);

/// Creates a heap on `base`; null when `capacity` cannot hold the heap state and its top foot.
Heap* heapCreate(void* base, size_t capacity, HeapMoreCore moreCore, void* context);
void* heapMalloc(Heap* heap, size_t size);
/// Ignores null and blocks that are not live chunks of the heap.
void heapFree(Heap* heap, void* block);
void* heapRealloc(Heap* heap, void* block, size_t size);
/// Whole chunk size of an allocated block.
size_t heapChunkSize(const void* block);
/// Bytes of all segments.
size_t heapFootprint(const Heap* heap);

} // namespace Zevo

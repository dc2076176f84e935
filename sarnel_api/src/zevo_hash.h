// 64-bit key of a text: the two 32-bit results of the lookup3 hash (hashlittle2, both seeds 0).
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace Zevo {

/// hashlittle2 over `length` bytes: `primary` and `secondary` carry the seeds in and the results out.
void hashLittle2(const void* key, size_t length, uint32_t* primary, uint32_t* secondary);

/// (secondary << 32) | primary over the text's bytes without its terminator.
uint64_t hashString64(const char* text);

} // namespace Zevo

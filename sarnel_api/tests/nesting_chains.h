// Chains of nesting events added to a built bank file: for every event of the bank but a snapshot, events of
// levels 1 to `depth`, the event of level 1 nesting the bank's event and the event of level k the one of
// level k - 1, as deep as a designer may nest them.
#pragma once

#include "zevo_common.h"

#include <stdint.h>
#include <string>
#include <vector>

namespace NestingChains {

/// The id of the event of `level` (1 to `depth`) in chain `chain` of chains `depth` levels deep.
ZEVO_GUID eventId(size_t chain, int level, int depth);

struct ChainedBank
{
    std::vector<char> bytes;
    std::vector<ZEVO_GUID> nested; // chain first + k nests nested[k]
    std::string failure; // empty when the bank was made
};

/// The bank file `file` with a chain `depth` levels deep for each of its events but a snapshot, numbered from
/// chain `first` on, in the order of the bank's event records. Each nesting event places the event below it
/// as a triggered instrument (as the tool places an event instrument) at the start of a region of
/// `regionSamples`, and plays into the bus the nested event plays into (a nested-only one: the bank's first
/// routed input). A bank lists every event its events nest, so the chains join the bank's own; what follows
/// the project list (the sample data) is kept, its offsets moved by the project's growth.
ChainedBank withChains(const std::vector<char>& file, size_t first, int depth, uint32_t regionSamples);

} // namespace NestingChains

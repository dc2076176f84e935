/*
 * Counts each encode attempt on the caller's encoder object and returns the failure without
 * reading the streams, while the process flag sits in one atomic value that all encoder objects
 * share.
 */
#include "xma_kit.h"

#include <atomic>
#include <new>

namespace Dravik {

struct KitEncoder
{
    uint32_t attempts = 0;
};

namespace {
std::atomic<bool> gProcessFlag { false };
}

KitEncoder* createKitEncoder() { return new (std::nothrow) KitEncoder; }
void releaseKitEncoder(KitEncoder* encoder) { delete encoder; }
void setKitProcessFlag(bool on) { gProcessFlag.store(on); }
bool kitProcessFlag() { return gProcessFlag.load(); }

int32_t kitEncode(KitEncoder* encoder, uint32_t, const void*, uint32_t, uint32_t, uint32_t)
{
    encoder->attempts++;
    return kUnspecifiedFailure;
}

} // namespace Dravik

// The XMA2 encoder kit behind the library: on this platform a layer that reports failure. The encoder object
// and the process-wide setting are real, so the library's own checks, retries and cleanup run as designed.
#pragma once

#include <stdint.h>

namespace Dravik {

const int32_t kUnspecifiedFailure = (int32_t)0x80004005u;

struct KitEncoder;

/// A new encoder object, or null when memory runs out.
KitEncoder* createKitEncoder();
void releaseKitEncoder(KitEncoder* encoder);
/// The kit's process-wide setting of flag bit value 8.
void setKitProcessFlag(bool on);
bool kitProcessFlag();
/// Encodes the streams at a quality: always the unspecified failure here.
int32_t kitEncode(KitEncoder* encoder, uint32_t streams, const void* descriptors, uint32_t quality, uint32_t flags,
                  uint32_t blockSize);

} // namespace Dravik

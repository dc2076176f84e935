// Writing a tool bank as a bank file: the bank's content collected from the repository, its strings as the
// path tree, its loose waveforms embedded through the encoder, its audio table, then the file itself.
#pragma once

#include "zevo_common.h"

#include <stdint.h>

namespace Zevo {

class ManagerModels;
namespace RuntimeAPI {
class EncoderInterface;
class OutputStream;
} // namespace RuntimeAPI

/// Writes the tool bank `toolBankId` of `models` to `stream` at `bankVersion` (0: the current version) with
/// `exportFlags` (bit 0: sample data, bit 1: names in the containers). Nothing is registered; everything made
/// for the write is gone when it returns. After a failure the stream holds a partial file.
ZEVO_RESULT writeToolBank(ManagerModels* models, RuntimeAPI::EncoderInterface* encoder, const ZEVO_GUID& toolBankId,
                          RuntimeAPI::OutputStream* stream, uint32_t bankVersion, uint32_t exportFlags);

/// Called with each loose waveform whose sample data a write of the tool bank would embed: its id and path.
typedef void (*SampleSourceVisitor)(void* context, const ZEVO_GUID& id, const char* path);

/// Visits, in the order a write meets them, the loose waveforms whose sample data writing the tool bank
/// `toolBankId` of `models` now would embed (those with a path; the encoder may still leave some out). Nothing
/// is registered or written.
ZEVO_RESULT visitToolBankSampleSources(ManagerModels* models, const ZEVO_GUID& toolBankId, SampleSourceVisitor visit,
                                       void* context);

} // namespace Zevo

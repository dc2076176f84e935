// The string data "STDT" (the packed path tree of a bank) and the sound table "STBL" (from version 45).
#pragma once

#include "zevo_riffstream.h"

namespace Zevo {

class RuntimeBankModel;

/// Reading attaches a new path table to the bank before filling it, then verifies it (13 when broken); an
/// unknown table type is skipped with a warning.
ZEVO_RESULT serializeStringData(RIFF::ReadStream* stream, RuntimeBankModel* bank);
ZEVO_RESULT serializeStringData(RIFF::WriteStream* stream, RuntimeBankModel* bank);
/// Type 0 is refused with 13; other unknown types are skipped with a warning.
ZEVO_RESULT serializeSoundTable(RIFF::ReadStream* stream, RuntimeBankModel* bank);
ZEVO_RESULT serializeSoundTable(RIFF::WriteStream* stream, RuntimeBankModel* bank);

} // namespace Zevo

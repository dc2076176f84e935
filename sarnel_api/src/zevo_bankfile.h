// The project list "PROJ" of a bank file: bank info, every model list in file order, the sample data header,
// the path table and the sound table.
#pragma once

#include "zevo_riffstream.h"

namespace Zevo {

class RuntimeBankModel;
class SoundBankWriter;

const uint32_t FORMID_QRX = RIFF::fourCC("QRX ");

/// Reads the project list into `bank`: models read are appended to its lists, where releasing the bank's
/// models destroys them even after a failure.
ZEVO_RESULT serializeProject(RIFF::ReadStream* stream, RuntimeBankModel* bank);
/// Writes the project list of the models listed in `bank`. With `soundBanks` the sample data header holds one
/// zero entry per sample bank, whose positions the sample banks remember; without, the bank's own offsets.
ZEVO_RESULT serializeProject(RIFF::WriteStream* stream, RuntimeBankModel* bank, SoundBankWriter* soundBanks = nullptr);

} // namespace Zevo

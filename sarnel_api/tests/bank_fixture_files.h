// Whole bank files shared by the bank tests and the fuzz corpus: a generated bank that uses every model list,
// written at any version, and the damaged copies every reader must refuse with their result.
#pragma once

#include "bank_test_support.h"

#include <vector>

namespace Zevo {
class RuntimeBankModel;
}

namespace BankTest {

/// Fills `bank` with one model in every list, wired as a small project: an event on a timeline that plays a
/// waveform, with its buses, an effect, a parameter, automation, a modulator and a snapshot.
void fillBank(Zevo::RuntimeBankModel* bank);
/// Destroys the models a bank lists that no factory holds (a bank built or read without entering them).
void destroyListed(Zevo::RuntimeBankModel* bank);
/// The bytes of `bank` written at `version` (form, project list, close); `*result` is the first failure.
Bytes writeBank(Zevo::RuntimeBankModel* bank, int version, ZEVO_RESULT* result);
/// The generated bank written at `version`; empty when it cannot be written.
Bytes generatedBank(int version);

/// A damaged bank file and the result loading it must give.
struct DamagedBank
{
    const char* name;
    Bytes file;
    ZEVO_RESULT result;
};
std::vector<DamagedBank> damagedBanks();

} // namespace BankTest

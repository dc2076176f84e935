// The one road from bytes to loaded and released models, shared by the bank tests and the fuzz target.
#pragma once

#include "zevo_common.h"

#include <stddef.h>
#include <stdint.h>

namespace Zevo {
class ManagerModels;
}

namespace BankTest {

/// Opens `data` as a bank file in a memory file, checks the version window, reads the project list, enters
/// the models into `models`' factories, then releases them and destroys the bank. Returns the first failure.
ZEVO_RESULT loadBankBytes(const uint8_t* data, size_t size, Zevo::ManagerModels* models);

} // namespace BankTest

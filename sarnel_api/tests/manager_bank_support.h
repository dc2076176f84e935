// Loading banks into a runtime manager the way the public load call does, for tests and benchmarks.
#pragma once

#include "zevo_common.h"

namespace Zevo {
class Manager;
class ShadowBank;
struct BankSource;
} // namespace Zevo

namespace BankTest {

/// Creates the bank model with a shadow bank of `handle` (state loading) and queues its load; null when
/// any step fails.
Zevo::ShadowBank* queueBank(Zevo::Manager* manager, const Zevo::BankSource& source, uint32_t handle);
/// Updates the manager until its bank loader has handled every request; false when an update fails.
bool settleBankLoads(Zevo::Manager* manager);

} // namespace BankTest

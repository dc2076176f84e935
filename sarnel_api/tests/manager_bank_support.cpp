/*
 * Loads a bank in two steps: queueBank creates the model and its shadow, links them and queues the
 * load, then settleBankLoads keeps updating the manager until the loader is idle.
 */
#include "manager_bank_support.h"

#include "zevo_bankmodel.h"
#include "zevo_runtime_manager.h"
#include "zevo_shadow_bank.h"

#include <sched.h>

namespace BankTest {

using namespace Zevo;

ShadowBank* queueBank(Manager* manager, const BankSource& source, uint32_t handle)
{
    RuntimeBankModel* bank = nullptr;
    if (manager->createBankModel(source, &bank) != ZEVO_OK)
        return nullptr;
    ShadowBank* shadow = nullptr;
    if (ShadowBank::create(manager, handle, &shadow) != ZEVO_OK) {
        manager->unloadBank(bank);
        return nullptr;
    }
    // Links and state are complete before the request is queued, so load processing never meets a
    // half-connected pair.
    shadow->mBank = bank;
    bank->setShadow(shadow);
    shadow->mLoadingState = ShadowBank::Loading;
    return manager->queueBankLoad(bank) == ZEVO_OK ? shadow : nullptr;
}

bool settleBankLoads(Manager* manager)
{
    while (manager->isBankLoaderBusy()) {
        if (manager->update() != ZEVO_OK)
            return false;
        sched_yield();
    }
    return true;
}

} // namespace BankTest

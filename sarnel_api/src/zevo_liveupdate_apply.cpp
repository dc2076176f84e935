/*
 * Destroys a model by giving back references one at a time until its factory reports it destroyed,
 * and gives live-update applies a synchronisation partner they can call without a null test. The
 * walk over the banks shares one result and one destroyed flag, so a failure or the final release
 * ends all further work.
 */
#include "zevo_liveupdate_apply.h"

namespace Zevo {

ZEVO_RESULT destroyThroughFactory(
    ModelFactory* factory, ModelBase* model, Repository<RuntimeBankModel>* banks)
{
    if (!model)
        return ZEVO_ERR_INVALID_HANDLE;
    if (!ZEVO_ASSERT(factory))
        return ZEVO_ERR_INTERNAL;
    bool destroyed = false;
    ZEVO_RESULT result = ZEVO_OK;
    if (banks)
        banks->forEach([&](RuntimeBankModel* bank) {
            // This test must come before model->type() below, because a destroyed model may no
            // longer be read.
            if (destroyed || result != ZEVO_OK)
                return;
            DynamicArray<ModelBase*>& listed = bank->mModels[model->type()];
            for (int i = 0; i < listed.count(); i++) {
                if (listed[i] != model)
                    continue;
                // Erasing first keeps the bank's list from holding a pointer to a model that the
                // release has destroyed.
                listed.erase(i);
                result = factory->release(model, &destroyed);
                break;
            }
        });
    if (result != ZEVO_OK)
        return ZEVO_TRACE(result);
    if (destroyed)
        return ZEVO_OK;
    ZEVO_CHECK_RESULT(factory->release(model, &destroyed));
    if (!destroyed)
        ZEVO_ASSERT_FAILED("wasDestroyed");
    return ZEVO_OK;
}

namespace {

/// Stands in when the lookup found no partner, so that the synchronisation commands fail with 30.
class MissingSyncManager : public LiveUpdateSyncManager
{
public:
    ZEVO_RESULT sendConnectTimeHash() override { return ZEVO_ERR_INVALID_HANDLE; }
    ZEVO_RESULT sendLoadTimeHash(RuntimeBankModel*) override { return ZEVO_ERR_INVALID_HANDLE; }
    ZEVO_RESULT blindlyAcceptLegacyModelHash(const void*) override { return ZEVO_ERR_INVALID_HANDLE; }
    ZEVO_RESULT compareConnectTimeHash(const BankHashRecord*, int) override
    {
        return ZEVO_ERR_INVALID_HANDLE;
    }
    ZEVO_RESULT compareLoadTimeHash(const BankHashRecord*) override { return ZEVO_ERR_INVALID_HANDLE; }
    ZEVO_RESULT finishSync() override { return ZEVO_ERR_INVALID_HANDLE; }
};

} // namespace

LiveUpdateSyncManager* syncManager(LiveUpdateSyncManager* found)
{
    // One stateless instance serves every caller that found no partner.
    static MissingSyncManager sMissing;
    return found ? found : &sMissing;
}

} // namespace Zevo

// What the applies of live-update commands share: model creation through a factory, model destruction
// through a factory and the loaded banks that list the model, and the synchronisation partner.
#pragma once

#include "zevo_liveupdate_command.h"

#include "zevo_bankmodel.h"
#include "zevo_factories.h"

namespace Zevo {

/// Creates a model under `id` with the factory's further arguments; the new model is not kept.
template <typename F, typename... A>
ZEVO_RESULT createThroughFactory(F* factory, const ZEVO_GUID& id, const A&... rest)
{
    if (!factory)
        return ZEVO_ERR_INVALID_HANDLE;
    return factory->create(id, rest..., nullptr);
}

/// Takes `model` out of the first loaded bank listing it and releases it there, bank after bank until it
/// is destroyed; then drops the reference its creation gave. 30 when the reference named nothing.
ZEVO_RESULT destroyThroughFactory(
    ModelFactory* factory, ModelBase* model, Repository<RuntimeBankModel>* banks);

/// The destroying commands: the factory, the model, and the loaded banks taken while measuring.
template <typename D, typename F, typename T>
class DestroyCommandOf : public CommandOf<D, SingletonProperty<F>, RefProperty<T>>
{
public:
    using Base = CommandOf<D, SingletonProperty<F>, RefProperty<T>>;
    using Base::Base;
    ZEVO_RESULT measure(ChunkFileReader* reader, uint64_t* memoryNeeded) override
    {
        mBanks = nullptr;
        if (reader->mLookup)
            if (BankModelFactory* banks = reader->mLookup->getBankModelFactory())
                mBanks = &banks->models()->template repository<RuntimeBankModel>();
        return Base::measure(reader, memoryNeeded);
    }
    ZEVO_RESULT apply() override
    {
        return destroyThroughFactory(
            this->template field<0>().value, this->template field<1>().model, mBanks);
    }

private:
    Repository<RuntimeBankModel>* mBanks = nullptr;
};

/// The receiver's synchronisation partner; 30 from every operation when the lookup found none.
LiveUpdateSyncManager* syncManager(LiveUpdateSyncManager* found);

} // namespace Zevo

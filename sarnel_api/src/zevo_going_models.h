// The models a bank being unloaded takes with it, as its unload asks of each bus and instrument instance.
#pragma once

#include "zevo_array.h"
#include "zevo_bankmodel.h"
#include "zevo_model_base.h"

#include <stdint.h>

namespace Zevo {

/// The models a bank being unloaded lists, in a table keyed by address so that each bus instance's is found in
/// constant time. Built in time linear in the bank's models, whatever order the allocator gave them: a sort of
/// the addresses cost several times more for a bank whose models filled the holes other banks left.
class GoingModels
{
public:
    explicit GoingModels(RuntimeBankModel* bank) : mBank(bank)
    {
        int total = 0;
        for (int t = 0; t < ModelType_Count; t++)
            total += bank->mModels[t].count();
        // At most half full, so that a probe ends within a few slots.
        int slots = 16;
        while (slots < total * 2)
            slots *= 2;
        // Without room for the table, each question walks the bank's list instead.
        mHashed = mSlots.resize(slots) == ZEVO_OK;
        if (!mHashed)
            return;
        for (int i = 0; i < slots; i++)
            mSlots[i] = nullptr;
        for (int t = 0; t < ModelType_Count; t++)
            for (int m = 0; m < bank->mModels[t].count(); m++)
                insert(bank->mModels[t][m]);
    }

    /// True when `model` is listed by the bank and held by no other bank: it goes with the bank.
    bool goesWith(ModelBase* model) const
    {
        if (!model || model->getRefCount() != 1)
            return false;
        if (mHashed) {
            for (int at = slotOf(model);; at = (at + 1) & (mSlots.count() - 1)) {
                if (mSlots[at] == model)
                    return true;
                if (!mSlots[at])
                    return false;
            }
        }
        const DynamicArray<ModelBase*>& models = mBank->mModels[model->type()];
        for (int m = 0; m < models.count(); m++)
            if (models[m] == model)
                return true;
        return false;
    }

private:
    int slotOf(const ModelBase* model) const
    {
        // Fibonacci hashing: the high bits of the product mix every bit of the address.
        const uint64_t mixed = (uint64_t)(uintptr_t)model * 0x9E3779B97F4A7C15ull;
        return (int)(mixed >> 32) & (mSlots.count() - 1);
    }
    void insert(ModelBase* model)
    {
        int at = slotOf(model);
        while (mSlots[at] && mSlots[at] != model)
            at = (at + 1) & (mSlots.count() - 1);
        mSlots[at] = model;
    }

    RuntimeBankModel* mBank;
    DynamicArray<ModelBase*> mSlots;
    bool mHashed = false;
};

} // namespace Zevo

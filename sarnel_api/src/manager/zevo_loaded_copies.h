// The model pointers a bank listed as read, before its models were entered into the factories: an entry
// that differs afterwards names a model another bank had brought already, which this load shared.
#pragma once

#include "zevo_array.h"
#include "zevo_model_base.h"

namespace Zevo {

class RuntimeBankModel;

class LoadedCopies
{
public:
    ZEVO_RESULT remember(RuntimeBankModel* bank);
    bool shared(RuntimeBankModel* bank, ModelType type, int index) const;

private:
    DynamicArray<ModelBase*> mCopies[ModelType_Count];
};

} // namespace Zevo

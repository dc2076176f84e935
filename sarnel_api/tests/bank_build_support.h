// Building bank models by hand in tests and benchmarks: models listed in a bank, and freeing them again.
#pragma once

#include "zevo_bankmodel.h"

#include <utility>

namespace BankTest {

/// A new model of class M listed in `bank` under `type`.
template <typename M, typename... A> M* listModel(Zevo::RuntimeBankModel* bank, Zevo::ModelType type, A&&... args)
{
    M* model = Zevo::allocModel<M>(ZEVO_SRC, __LINE__, std::forward<A>(args)...);
    bank->mModels[type].add(model);
    return model;
}

/// Destroys the bank and every model it lists (a bank whose models no factory holds).
inline void destroyBankAndModels(Zevo::RuntimeBankModel* bank)
{
    for (int t = 0; t < Zevo::ModelType_Count; t++)
        for (int i = 0; i < bank->mModels[t].count(); i++)
            Zevo::destroyModel(bank->mModels[t][i]);
    Zevo::destroyModel(bank);
}

} // namespace BankTest

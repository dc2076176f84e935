#include "MasterBank.h"

#include "Entity.h"
#include "Model/MasterBankFolder.h"
#include "Model/Runtime/RuntimeBank.h"

RuntimeBank* MasterBank::createRuntimeBank()
{
    return new RuntimeMasterBank(id(), this);
}

int MasterBank::afterBankWritten(const QDir& outputFolder)
{
    auto* twin = qobject_cast<RuntimeMasterBank*>(runtimeBank());
    if (!twin)
        return RuntimeBank::WriterUnavailable;
    QList<RuntimeBank*> covered { twin };
    if (auto* folder = qobject_cast<MasterBankFolder*>(rootItem())) {
        for (Bank* bank : folder->banks()) {
            // Plain banks only: the master bank is counted once.
            const bool plain = bank->entity() && bank->entity()->name() == QLatin1String("Bank");
            if (plain && bank->runtimeBank() && bank->runtimeBank()->isValid())
                covered.append(bank->runtimeBank());
        }
    }
    return twin->writeStringsBank(outputFolder.filePath(name() + QStringLiteral(".strings.bank")), covered);
}

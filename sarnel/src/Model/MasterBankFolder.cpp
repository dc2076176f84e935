/*
 * Filters the folder's leaf items down to banks and searches them by name, collecting them afresh
 * on each call, so no list can go stale.
 */
#include "MasterBankFolder.h"

#include "Model/Bank.h"

QList<Bank*> MasterBankFolder::banks() const
{
    QList<Bank*> result;
    for (WorkspaceItem* item : descendantLeafItems()) {
        if (auto* bank = qobject_cast<Bank*>(item))
            result.append(bank);
    }
    return result;
}

Bank* MasterBankFolder::findBank(const QString& name) const
{
    for (Bank* bank : banks()) {
        if (bank->name().compare(name, Qt::CaseInsensitive) == 0)
            return bank;
    }
    return nullptr;
}

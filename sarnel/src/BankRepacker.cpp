#include "BankRepacker.h"

#include <QDir>

BankRepacker::BankRepacker(Workspace* workspace)
    : mWorkspace(workspace)
{
}

ZEVO_RESULT BankRepacker::handleBanks(const QString& folder)
{
    mBankCount = 0;
    mAssetCount = 0;
    const QStringList banks = QDir(folder).entryList({ QStringLiteral("*.bank") }, QDir::Files);
    // Reading built banks back is not available: a folder with banks fails at the first.
    return banks.isEmpty() ? ZEVO_OK : ZEVO_ERR_UNIMPLEMENTED;
}

ZEVO_RESULT BankRepacker::extractBanksInFolder(const QString& folder)
{
    return handleBanks(folder);
}

ZEVO_RESULT BankRepacker::repackBanksInFolder(const QString& folder)
{
    return handleBanks(folder);
}

ZEVO_RESULT BankRepacker::reconstructBanksInFolder(const QString& folder)
{
    return handleBanks(folder);
}

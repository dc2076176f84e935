#pragma once

#include "zevo_common.h"

#include <QString>

class Workspace;

// Extracts, repacks and reconstructs the built bank files of a folder for a project. Each
// operation takes the folder's "*.bank" files in listing order and stops at the first failure.
//
// Stand-in: no bank file is handled yet; the first one found fails with ZEVO_ERR_UNIMPLEMENTED.
class BankRepacker
{
public:
    explicit BankRepacker(Workspace* workspace);

    ZEVO_RESULT extractBanksInFolder(const QString& folder);
    ZEVO_RESULT repackBanksInFolder(const QString& folder);
    ZEVO_RESULT reconstructBanksInFolder(const QString& folder);

    // The banks handled by the last operation, and the assets its reconstruction made.
    int bankCount() const { return mBankCount; }
    int assetCount() const { return mAssetCount; }
    Workspace* workspace() const { return mWorkspace; }

private:
    ZEVO_RESULT handleBanks(const QString& folder);

    Workspace* mWorkspace;
    int mBankCount = 0;
    int mAssetCount = 0;
};

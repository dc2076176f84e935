#pragma once

#include "Model/Folder.h"

// A folder of the banks browser.
class BankFolder : public Folder
{
    Q_OBJECT
public:
    Q_INVOKABLE BankFolder() = default;

protected:
    QString subFolderEntityName() const override { return QStringLiteral("BankFolder"); }
};

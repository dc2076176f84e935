#pragma once

#include "Model/BankFolder.h"

class Bank;

// The root of the banks browser, named "Master" when made; the bank builder finds the
// banks through it.
class MasterBankFolder : public BankFolder
{
    Q_OBJECT
public:
    Q_INVOKABLE MasterBankFolder() = default;

    // Every bank below the folder, breadth-first.
    QList<Bank*> banks() const;
    // The first bank with this name, compared without letter case; null when none.
    Bank* findBank(const QString& name) const;

    void objectCreated() override { setName(QStringLiteral("Master")); }
};

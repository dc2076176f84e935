#pragma once

#include "Model/Bank.h"

// The one bank every project has; built first, and it also writes the strings bank of every
// bank whose runtime twin is valid.
class MasterBank : public Bank
{
    Q_OBJECT
public:
    Q_INVOKABLE MasterBank() = default;

    QStringList builtFileNames() const override
    {
        return { name() + QStringLiteral(".bank"), name() + QStringLiteral(".strings.bank") };
    }

protected:
    RuntimeBank* createRuntimeBank() override;
    int afterBankWritten(const QDir& outputFolder) override;
};

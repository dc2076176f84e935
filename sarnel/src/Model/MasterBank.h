#pragma once

#include "Model/Bank.h"

// The one bank every project has; built first, and it also writes the strings bank.
class MasterBank : public Bank
{
    Q_OBJECT
public:
    Q_INVOKABLE MasterBank() = default;

    QStringList builtFileNames() const override
    {
        return { name() + QStringLiteral(".bank"), name() + QStringLiteral(".strings.bank") };
    }
};

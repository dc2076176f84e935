#pragma once

#include "Model/Folder.h"

// A folder of the events browser.
class EventFolder : public Folder
{
    Q_OBJECT
public:
    Q_INVOKABLE EventFolder() = default;

protected:
    QString subFolderEntityName() const override { return QStringLiteral("EventFolder"); }
};

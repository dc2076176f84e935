#pragma once

#include "Model/Folder.h"

// A folder of the profiler browser.
class ProfilerFolder : public Folder
{
    Q_OBJECT
public:
    Q_INVOKABLE ProfilerFolder() = default;

protected:
    QString subFolderEntityName() const override { return QStringLiteral("ProfilerFolder"); }
};

// The workspace's root folder of profiler sessions.
class ProfilerSessionFolder : public ProfilerFolder
{
    Q_OBJECT
public:
    Q_INVOKABLE ProfilerSessionFolder() = default;
};

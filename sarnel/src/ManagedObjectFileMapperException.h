#pragma once

#include "Exception.h"

// Thrown when an object file cannot be loaded: empty, unreadable or foreign, or holding
// ids that another file already holds.
class ManagedObjectFileMapperException : public Exception
{
public:
    ManagedObjectFileMapperException(const QString& message, const QString& path)
        : Exception(message)
        , mPath(path)
    {
    }

    QString path() const { return mPath; }

private:
    QString mPath;
};

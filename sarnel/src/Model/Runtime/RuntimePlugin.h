#pragma once

#include "RuntimeObject.h"

#include <QString>

// The twin of a plug-in library entry. Stand-in until effect twins exist: it keeps the session
// identifier under which the plug-in is registered with the engine, is valid while it has one,
// and makes no runtime object.
class RuntimePlugin : public RuntimeObject
{
    Q_OBJECT
public:
    using RuntimeObject::RuntimeObject;

    QString sessionIdentifier() const { return mSessionIdentifier; }
    void setSessionIdentifier(const QString& identifier)
    {
        mSessionIdentifier = identifier;
        updateValidity();
    }

protected:
    bool computeValidity() override { return !mSessionIdentifier.isEmpty() && RuntimeObject::computeValidity(); }

private:
    QString mSessionIdentifier;
};

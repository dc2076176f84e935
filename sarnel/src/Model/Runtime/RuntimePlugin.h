#pragma once

#include "RuntimeObject.h"

#include <QString>

// The twin of a plug-in record. Stand-in until effect twins exist: it keeps the session identifier
// under which the plug-in is registered with the engine, is valid only while it has one (the name
// of a loaded plug-in), and makes no runtime object.
class RuntimePlugin : public RuntimeObject
{
    Q_OBJECT
public:
    using RuntimeObject::RuntimeObject;

    QString sessionIdentifier() const { return mSessionIdentifier; }
    void setSessionIdentifier(const QString& identifier)
    {
        if (identifier == mSessionIdentifier)
            return;
        mSessionIdentifier = identifier;
        updateValidity();
    }

protected:
    bool computeValidity() override { return !mSessionIdentifier.isEmpty() && RuntimeObject::computeValidity(); }

private:
    QString mSessionIdentifier;
};

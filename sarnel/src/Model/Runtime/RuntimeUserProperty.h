#pragma once

#include "RuntimeObject.h"

#include <QString>

class RuntimeEvent;

// The twin of an event's user property: while valid (its event's twin valid and the key not
// empty) it holds the value under the key in the runtime event's user properties, as a number
// when the text reads as one and as text otherwise. The runtime finds it by key, so it keeps
// no id of its own there.
class RuntimeUserProperty : public RuntimeObject
{
    Q_OBJECT
public:
    RuntimeUserProperty(const QUuid& id, QObject* owner);

    const QString& key() const { return mKey; }
    const QString& value() const { return mValue; }
    void setKey(const QString& key);
    void setValue(const QString& value);

    RuntimeLinkTo<RuntimeEvent> mOwner;

protected:
    bool computeValidity() override;
    void createRuntime(Zevo::Manager* manager) override;
    void destroyRuntime() override;

private:
    // Writes the entry, first removing one written under another key or of the other kind.
    void write();
    void removeWritten();

    QString mKey;
    QString mValue;
    // What the runtime holds: the key and kind last written, while an entry is there.
    bool mWritten = false;
    bool mWrittenAsNumber = false;
    QByteArray mWrittenKey;
};

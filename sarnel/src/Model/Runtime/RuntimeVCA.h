#pragma once

#include "ValidMemberSet.h"
#include "RuntimeStrip.h"

#include <QList>

// A VCA's twin: a runtime VCA whose strips are the twins of its slaves that are valid while it is.
// The slaves arrive through its link set; their strips join the runtime VCA once it exists and
// leave it before it goes. A VCA has no mute of its own in the runtime.
class RuntimeVCA : public RuntimeStrip
{
    Q_OBJECT
public:
    RuntimeVCA(const QUuid& id, QObject* owner);

    ValidMemberSet& slaveLinks() { return mSlaveLinks; }
    // The slaves the runtime VCA was asked to control, in the order they arrived.
    const QList<RuntimeStrip*>& slaves() const { return mSlaves; }

    Zevo::MixerStripHandle* mixerStripHandle() override { return &mVCAHandle; }
    const Zevo::VCAHandle& vcaHandle() const { return mVCAHandle; }
    Zevo::PropertyHandle propertyHandle(const QString& propertyName) override;

public slots:
    void addValidSlave(RuntimeStrip* slave);
    void removeValidSlave(RuntimeStrip* slave);

protected:
    void createRuntime(Zevo::Manager* runtime) override;
    void destroyRuntime() override;

private:
    ValidMemberSet mSlaveLinks;
    QList<RuntimeStrip*> mSlaves;
    Zevo::VCAHandle mVCAHandle;
};

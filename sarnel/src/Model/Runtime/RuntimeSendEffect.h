#pragma once

#include "RuntimeEffect.h"

class RuntimeReturnBus;

// A send: copies the signal at its place in the chain to a return bus at a level. Valid only
// with a valid chain and a valid return bus twin (link "mixerReturn"); a new return bus
// rebuilds the runtime send connected to it.
class RuntimeSendEffect : public RuntimeEffect
{
    Q_OBJECT
public:
    RuntimeSendEffect(const QUuid& id, QObject* owner);

    const Zevo::EffectHandle& effectHandle() const override { return mSendEffectHandle; }
    // "level": the send level that automation and modulation drive.
    Zevo::PropertyHandle propertyHandle(const QString& propertyName) override;

    float level() const { return mLevel; }
    float sendLevel() const { return mLevel; }
    // Decibels; stored, pushed while valid.
    void setLevel(float level);
    void setSendLevel(float level) { setLevel(level); }
    bool isSoloed() const { return mSolo; }
    void setSolo(bool solo);

    RuntimeLinkTo<RuntimeReturnBus> mReturn;

protected:
    void createRuntime(Zevo::Manager* runtime) override;
    void destroyRuntime() override;

private:
    Zevo::SendEffectHandle mSendEffectHandle;
    float mLevel = -80.0f;
    bool mSolo = false;
};

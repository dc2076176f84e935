#pragma once

#include "Model/MixerEffect.h"

class DecibelPropertyDescriptor;
class MixerReturn;
class RuntimeSendEffect;

// An effect that taps the signal at its place in a chain and feeds a return bus at a level.
// Its "Level" descriptor is named after the return it feeds ("<no return>" once its return
// is gone). The input format its chain offers during an edit is recorded as an undoable
// property, so that undo restores the format the send had.
class MixerSend : public MixerEffect
{
    Q_OBJECT
    Q_PROPERTY(MixerEffect::ChannelFormat inputFormat READ inputChannelFormat)
    Q_PROPERTY(float level READ level WRITE setLevel NOTIFY levelChanged)
public:
    Q_INVOKABLE MixerSend() = default;

    MixerReturn* mixerReturn() const;
    void setMixerReturn(MixerReturn* mixerReturn);
    float level() const { return floatPropertyValue("level"); }
    void setLevel(float decibels) { setPropertyValue("level", decibels); }
    // The return, then the level: two undoable edits.
    void connectToReturn(MixerReturn* mixerReturn, float decibels);
    int offeredInputFormat() const { return mOfferedInputFormat; }
    // The format stored for the send's input.
    ChannelFormat inputChannelFormat() const { return ChannelFormat(intPropertyValue("inputFormat")); }
    // Offers the last offered format again (recorded when a macro is open).
    void reapplyInputFormat() { setInputFormat(mOfferedInputFormat); }
    // Monitoring state of the runtime send; not stored.
    void setMonitorSolo(bool solo);
    DecibelPropertyDescriptor* levelDescriptor() const { return mLevelDescriptor; }
    RuntimeSendEffect* runtimeSend() const;

    void setInputFormat(int format) override;
    bool isEquivalentTo(const QObject* other) const override;
    bool isMissing() const override;
    QString uiName() const override { return QStringLiteral("Send"); }

    void initialized() override;
    void propertyChanged(ManagedPropertyChangeEvent* event) override;
    void enteredGraph() override;
    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;

    static QString noReturnName();

signals:
    void levelChanged(float level);

private:
    // Links the twin to the return's and names the level after it.
    void followReturn(MixerReturn* ret);

    int mOfferedInputFormat = Unknown;
    DecibelPropertyDescriptor* mLevelDescriptor = nullptr;
};

#pragma once

#include <QMetaType>

// Which voice gives way when an event, instrument, scatterer or group bus reaches its
// voice limit. Registered with the meta-type system under its own name, with a conversion
// to the text of its value ("Oldest", "Quietest", "Virtualize", "None").
class VoiceStealingBehavior
{
    Q_GADGET
public:
    enum Behavior
    {
        Oldest = 0,
        Quietest = 1,
        Virtualize = 2,
        None = 3
    };
    Q_ENUM(Behavior)

    // The voice limit that means no limit; 64 and less are real limits.
    static constexpr int VOICES_INF = 65;

    VoiceStealingBehavior() = default;
    static VoiceStealingBehavior fromInt(int value);
    int value() const { return mValue; }
    // The runtime's polyphony-limit behaviour: Oldest 2, Quietest 3, Virtualize 1, None and
    // anything else 0.
    int toZevoPolyphonyLimitBehavior() const;
    QString toString() const;
    // Registers the type and its text conversion once.
    static int registerMetaType();

private:
    int mValue = -1;
};

Q_DECLARE_METATYPE(VoiceStealingBehavior)

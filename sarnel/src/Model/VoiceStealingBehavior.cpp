#include "VoiceStealingBehavior.h"

#include <QMetaEnum>
#include <QString>

VoiceStealingBehavior VoiceStealingBehavior::fromInt(int value)
{
    VoiceStealingBehavior behavior;
    behavior.mValue = value;
    return behavior;
}

int VoiceStealingBehavior::toZevoPolyphonyLimitBehavior() const
{
    switch (mValue) {
    case Oldest:
        return 2;
    case Quietest:
        return 3;
    case Virtualize:
        return 1;
    default:
        return 0;
    }
}

QString VoiceStealingBehavior::toString() const
{
    return QString::fromLatin1(QMetaEnum::fromType<Behavior>().valueToKey(mValue));
}

int VoiceStealingBehavior::registerMetaType()
{
    static const int id = [] {
        const int type = qRegisterMetaType<VoiceStealingBehavior>("VoiceStealingBehavior");
        QMetaType::registerConverter<VoiceStealingBehavior, QString>(&VoiceStealingBehavior::toString);
        return type;
    }();
    return id;
}

#include "PlatformEncodingSettingMatcher.h"

#include "Model/Encodable.h"
#include "Model/EncodingSetting.h"

PlatformEncodingSettingMatcher::PlatformEncodingSettingMatcher(EncodingSetting* reference)
    : mReference(reference)
{
}

QList<ManagedObject*> PlatformEncodingSettingMatcher::doMatch(const QList<ManagedObject*>& input) const
{
    // The first setting's owner stands for the whole input: the settings of one asset.
    auto* first = input.isEmpty() ? nullptr : qobject_cast<EncodingSetting*>(input.first());
    if (!first || !mReference)
        return {};
    EncodingSetting* setting = Encodable::encodingSettingForPlatform(first->encodable(), mReference->platform());
    if (!setting)
        return {};
    return { setting };
}

#include "MixerStripPlacement.h"

#include "Model/MixerInput.h"
#include "Model/MixerReturn.h"
#include "Model/MixerStrip.h"

#include <algorithm>

QList<MixerStrip*> mixerStripsOf(const QList<ManagedObject*>& objects)
{
    QList<MixerStrip*> strips;
    for (ManagedObject* object : objects) {
        if (auto* strip = qobject_cast<MixerStrip*>(object))
            strips << strip;
    }
    return strips;
}

int mixerStripInsertLimit(const QList<MixerStrip*>& strips, const MixerStrip* strip, int wanted)
{
    const auto leading = [&](auto&& isBehind) {
        int count = 0;
        while (count < strips.size() && !isBehind(strips.at(count)))
            ++count;
        return count;
    };
    const int groups = leading([](const MixerStrip* s) {
        return qobject_cast<const MixerReturn*>(s) || qobject_cast<const MixerInput*>(s);
    });
    const int beforeInputs
        = leading([](const MixerStrip* s) { return qobject_cast<const MixerInput*>(s) != nullptr; });
    if (qobject_cast<const MixerReturn*>(strip))
        return std::clamp(wanted, groups, beforeInputs);
    if (qobject_cast<const MixerInput*>(strip))
        return std::max(wanted, beforeInputs);
    return std::min(wanted, groups);
}

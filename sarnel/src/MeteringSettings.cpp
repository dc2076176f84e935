#include "MeteringSettings.h"

#include "GlobalSingleton.h"
#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "PropertyDescription.h"

namespace {

constexpr int FirstSpeakerMode = 2; // mono
constexpr int LastSpeakerMode = 7; // 7.1

// The meter bars from left to right for each speaker mode and ordering: a digit is a channel
// in the engine's order, "g" the gap between channel groups, "l" the extra gap before a
// separate LFE bar. Rows are Standard, SeparateLFE, Positional.
const char* const Layouts[][3] = {
    { "0", "0", "0" },
    { "01", "01", "01" },
    { "01g23", "01g23", "2g01g3" },
    { "01g2g34", "01g2g34", "3g021g4" },
    { "01g2g3g45", "01g2g45l3", "4g021g5l3" },
    { "01g2g3g45g67", "01g2g45g67l3", "64g021g57l3" },
};

} // namespace

MeteringSettings* MeteringSettings::instance()
{
    return singletonInstance<MeteringSettings>();
}

QString MeteringSettings::orderingText(int ordering)
{
    switch (ordering) {
    case StandardOrdering:
        return QStringLiteral("Standard (L, R, C, LFE, LS, RS, LSR, RSR)");
    case SeparateLFEOrdering:
        return QStringLiteral("Separate LFE (L, R, C, LS, RS, LSR, RSR, LFE)");
    case PositionalOrdering:
        return QStringLiteral("Positional (LSR, LS, L, C, R, RS, RSR, LFE)");
    default:
        return QString();
    }
}

QList<int> MeteringSettings::meterChannelOffsets(int speakerMode, int w, int g, int l, int* width) const
{
    if (speakerMode < FirstSpeakerMode || speakerMode > LastSpeakerMode)
        return {};
    int ordering = meterChannelOrdering();
    // Mono and stereo look the same in every ordering.
    if (speakerMode < 4)
        ordering = StandardOrdering;
    else if (ordering < StandardOrdering || ordering > PositionalOrdering)
        return {};

    const char* layout = Layouts[speakerMode - FirstSpeakerMode][ordering];
    QList<int> offsets;
    int x = 0;
    for (const char* token = layout; *token; ++token) {
        if (*token == 'g') {
            x += g;
        } else if (*token == 'l') {
            x += l;
        } else {
            const int channel = *token - '0';
            while (offsets.size() <= channel)
                offsets.append(0);
            offsets[channel] = x;
            x += w;
        }
    }
    if (width)
        *width = x;
    return offsets;
}

void MeteringSettings::propertyChanged(ManagedPropertyChangeEvent* event)
{
    if (event->property()->description()->name == "meterChannelOrdering")
        emit meterChannelOrderingChanged(MeterChannelOrdering(event->value().toInt()));
    ManagedObject::propertyChanged(event);
}

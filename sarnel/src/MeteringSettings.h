#pragma once

#include "ManagedObject.h"

#include <QList>

// The channel order of multichannel meters: a global object of the current schema model, kept
// in the per-user settings file.
class MeteringSettings : public ManagedObject
{
    Q_OBJECT
public:
    enum MeterChannelOrdering {
        StandardOrdering = 0, // L, R, C, LFE, LS, RS, LSR, RSR
        SeparateLFEOrdering = 1, // L, R, C, LS, RS, LSR, RSR, LFE
        PositionalOrdering = 2, // LSR, LS, L, C, R, RS, RSR, LFE
    };
    Q_ENUM(MeterChannelOrdering)

    Q_INVOKABLE MeteringSettings() = default;

    static MeteringSettings* instance();
    // The text the preferences show for an ordering; empty for an unknown one.
    static QString orderingText(int ordering);

    int meterChannelOrdering() const { return intPropertyValue("meterChannelOrdering"); }
    void setMeterChannelOrdering(int ordering) { setPropertyValue("meterChannelOrdering", ordering); }

    // The x offset of each meter bar, in the engine's channel order, for an engine speaker mode
    // (2 mono to 7 7.1), bar width w, gap g between channel groups and extra gap l before a
    // separate LFE bar. The total width goes to *width. Empty, width untouched, for a mode or
    // ordering it does not know.
    QList<int> meterChannelOffsets(int speakerMode, int w, int g, int l, int* width) const;

    void propertyChanged(ManagedPropertyChangeEvent* event) override;

signals:
    void meterChannelOrderingChanged(MeteringSettings::MeterChannelOrdering ordering);
};

#pragma once

#include "Deck/DeckPanel.h"

#include <QPointer>

class MixerBus;
class MultichannelMeter;

// The "In" or "Out" levels of the bus whose chain the effects rack shows; its bars follow the
// bus's format, the meter ordering and the output's speaker mode.
class BusMeterPanel : public DeckPanel
{
    Q_OBJECT
public:
    explicit BusMeterPanel(bool outputSide);
    ~BusMeterPanel() override;

    void setBus(MixerBus* bus);
    MixerBus* bus() const { return mBus; }
    MultichannelMeter* meter() const { return mMeter; }
    bool isOutputSide() const { return mOutputSide; }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

public slots:
    void createMeter(int format);
    void createMeterForOrderingChanged();
    void redrawMeters();

private:
    int busFormat() const;

    const int mOutputSide;
    MixerBus* mBus = nullptr;
    MultichannelMeter* mMeter = nullptr;
    QMetaObject::Connection mSpeakerConnection;
};

#pragma once

#include "Deck/DeckPanel.h"

class DeckDialControl;
class LFEControl;
class MixerBusPanner;
class SurroundPanControl;

// The "Panner" panel of a bus whose panner works in stereo: one pan dial. The deck makes it
// beside the surround panel for every bus; it shows itself only in stereo pan mode, never on
// the master bus.
class StereoPannerPanel : public DeckPanel
{
    Q_OBJECT
public:
    explicit StereoPannerPanel(MixerBusPanner* panner, QGraphicsItem* parent = nullptr);
    ~StereoPannerPanel() override;

    QObject* targetObject() const override;
    DeckDialControl* panDial() const { return mDial; }

public slots:
    // 0 mono, 1 stereo, 2 surround.
    void updatePanelForPanModeChange(int mode);

private:
    MixerBusPanner* mPanner;
    DeckDialControl* mDial = nullptr;
};

// The "Panner" panel of a bus whose panner works in surround: the circular pan control and the
// LFE control beside it, shown only in surround pan mode and never on the master bus.
class SurroundPannerPanel : public DeckPanel
{
    Q_OBJECT
public:
    explicit SurroundPannerPanel(MixerBusPanner* panner, QGraphicsItem* parent = nullptr);
    ~SurroundPannerPanel() override;

    SurroundPanControl* panControl() const { return mPanControl; }
    LFEControl* lfeControl() const { return mLFEControl; }

public slots:
    void updatePanelForPanModeChange(int mode);

private:
    SurroundPanControl* mPanControl;
    LFEControl* mLFEControl;
    MixerBusPanner* mPanner;
};

// Whether a panner's panel of the pan mode shows: never on the master bus.
bool showsPannerPanel(const MixerBusPanner* panner, int mode, int panelMode);

/*
 * Builds the two alternative pan panels of a bus, one with a single dial and one with the surround
 * and LFE controls. Both hold a reference to the same kind of panner from constructor to
 * destructor, and both listen to its panModeChanged signal. showsPannerPanel() decides for each
 * whether it is visible, so at most one of a bus's two panels shows at a time.
 */
#include "Panels/PannerPanels.h"

#include "Deck/DialControl.h"
#include "Framework/SelectionTint.h"
#include "Model/MixerBusPanner.h"
#include "Model/MixerMaster.h"
#include "Panels/LFEControl.h"
#include "Panels/SurroundPanControl.h"

#include <QGraphicsLinearLayout>

bool showsPannerPanel(const MixerBusPanner* panner, int mode, int panelMode)
{
    // Panel modes are 1 for stereo and 2 for surround. Mode 0, mono, matches neither, so both
    // panels hide; a null panner hides them as well.
    return panner && !qobject_cast<MixerMaster*>(panner->bus()) && mode == panelMode;
}

StereoPannerPanel::StereoPannerPanel(MixerBusPanner* panner, QGraphicsItem* parent)
    : DeckPanel(tr("Panner"), parent)
    , mPanner(panner)
{
    // Paired with the release() in the destructor, so the panner stays referenced as long as the
    // panel uses it.
    if (mPanner)
        mPanner->retain();
    auto* layout = new QGraphicsLinearLayout(Qt::Vertical);
    layout->setContentsMargins(6, 0, 6, 0);
    layout->setSpacing(0);
    layout->addStretch();
    if (mPanner) {
        mDial = addDialControl(mPanner, "stereoPan", styleColor(QStringLiteral("MixerDialBezel.GainParameterColor")),
            DeckDialControl::Large);
        layout->addItem(mDial);
        connect(mPanner, &MixerBusPanner::panModeChanged, this, &StereoPannerPanel::updatePanelForPanModeChange);
    }
    layout->addStretch();
    setLayout(layout);
    // The signal reports only later changes, so the first visibility comes from the panner's
    // present mode.
    setVisible(showsPannerPanel(mPanner, mPanner ? mPanner->computePanMode() : 0, 1));
}

StereoPannerPanel::~StereoPannerPanel()
{
    if (mPanner)
        mPanner->release();
}

QObject* StereoPannerPanel::targetObject() const
{
    return mPanner;
}

void StereoPannerPanel::updatePanelForPanModeChange(int mode)
{
    // Uses the mode carried by the signal instead of computing it again.
    setVisible(showsPannerPanel(mPanner, mode, 1));
}

SurroundPannerPanel::SurroundPannerPanel(MixerBusPanner* panner, QGraphicsItem* parent)
    : DeckPanel(tr("Panner"), parent)
    , mPanControl(new SurroundPanControl)
    , mLFEControl(new LFEControl)
    , mPanner(panner)
{
    if (mPanner)
        mPanner->retain();
    auto* layout = new QGraphicsLinearLayout(Qt::Vertical);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* row = new QGraphicsLinearLayout(Qt::Horizontal);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The stretches above and below keep the row of the two controls vertically centred.
    layout->addStretch();
    layout->addItem(row);
    layout->addStretch();
    addChild(mPanControl);
    mPanControl->setPanner(mPanner);
    row->addItem(mPanControl);
    addChild(mLFEControl);
    mLFEControl->setTrackInsets(6.5, 24, 6.5, 8);
    mLFEControl->setFaderColor(styleColor(QStringLiteral("Deck.SurroundPanner.Circle.Color")));
    mLFEControl->setPanner(mPanner);
    row->addItem(mLFEControl);
    setLayout(layout);
    // Same rule as in the stereo panel, with 2 as the panel's mode: a change from 1 to 2 hides
    // that one and shows this one.
    setVisible(showsPannerPanel(mPanner, mPanner ? mPanner->computePanMode() : 0, 2));
    if (mPanner)
        connect(mPanner, &MixerBusPanner::panModeChanged, this, &SurroundPannerPanel::updatePanelForPanModeChange);
}

SurroundPannerPanel::~SurroundPannerPanel()
{
    if (mPanner)
        mPanner->release();
}

void SurroundPannerPanel::updatePanelForPanModeChange(int mode)
{
    setVisible(showsPannerPanel(mPanner, mode, 2));
}

#pragma once

#include "Controls/ControlContext.h"
#include "Deck/DialControl.h"
#include "ManagedObjectPtr.h"

#include <QGraphicsWidget>
#include <QList>

class ButtonControl;
class DeckCaptionLabel;
class MixerBus;
class MixerEffect;
class MixerStrip;
class QGraphicsLinearLayout;
class SimpleLabelGraphicsItem;
class TwoColumnGraphicsLayout;

// The shaded band between a strip's header and its fader that holds the bus's quick effect
// controls; master and VCA strips show it empty so that all strips line up.
class MacroControlsGraphicsWidget : public QGraphicsWidget
{
    Q_OBJECT
public:
    explicit MacroControlsGraphicsWidget(QGraphicsItem* parent = nullptr);

    QGraphicsLinearLayout* contentLayout() const { return mContentLayout; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QGraphicsLinearLayout* mContentLayout;
};

// A small captioned dial of the macro band; it greys out while its effect is bypassed.
class MacroDialControl : public DialControl
{
    Q_OBJECT
public:
    explicit MacroDialControl(QGraphicsItem* parent = nullptr);
    ~MacroDialControl() override;

    DialGraphicsWidget* dialGraphicsWidget() const override { return mDial; }
    SimpleLabelGraphicsItem* captionLabel() const { return mCaption; }
    PropertyAccessor* bypassAccessor() const { return mBypass; }
    // Binds the dial and follows the bound effect's bypass; none unbinds.
    void setPropertyAccessor(PropertyAccessor* accessor) override;

public slots:
    void updateDisplayName(const QString& name);
    void updateControlForBypassed(const QVariant& value);
    void updateCaptionLabelPosition();

private:
    DialGraphicsWidget* mDial;
    QGraphicsWidget* mSpacer;
    SimpleLabelGraphicsItem* mCaption;
    PropertyAccessor* mBypass = nullptr;
};

// One level dial per send of the bus, under the title "Sends" while it has any.
class MacroSendsGraphicsWidget : public QGraphicsWidget, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    explicit MacroSendsGraphicsWidget(MixerBus* bus, QGraphicsItem* parent = nullptr);
    ~MacroSendsGraphicsWidget() override;

    DeckCaptionLabel* titleLabel() const { return mTitle; }
    QList<MacroDialControl*> sendDials() const { return mDials; }

public slots:
    void addSend(MixerEffect* send);
    void removeSend(MixerEffect* send);

private:
    ManagedObjectPtr mBus;
    TwoColumnGraphicsLayout* mGrid;
    DeckCaptionLabel* mTitle;
    QList<MacroDialControl*> mDials;
};

// The gains and power switch of the bus's 3-band equaliser; hidden while none is bound. Most
// buses have none: the controls are made when the first 3-EQ is bound (none before).
class MacroThreeEQGraphicsWidget : public QGraphicsWidget, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    explicit MacroThreeEQGraphicsWidget(MixerBus* bus, QGraphicsItem* parent = nullptr);
    ~MacroThreeEQGraphicsWidget() override;

    ButtonControl* powerButton() const { return mPower; }
    MacroDialControl* highDial() const { return mHigh; }
    MacroDialControl* lowDial() const { return mLow; }
    MacroDialControl* midDial() const { return mMid; }

public slots:
    void addEffect(MixerEffect* effect);
    void removeEffect(MixerEffect* effect);

private:
    void buildControls();

    ManagedObjectPtr mBus;
    ButtonControl* mPower = nullptr;
    MacroDialControl* mHigh = nullptr;
    MacroDialControl* mLow = nullptr;
    MacroDialControl* mMid = nullptr;
};

// The solo and mute buttons of a strip, bound to its "isSoloed" and "isMuted"; not offered
// while a snapshot is followed.
class MonitorControlsGraphicsWidget : public QGraphicsWidget, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    explicit MonitorControlsGraphicsWidget(MixerStrip* strip, QGraphicsItem* parent = nullptr);

    ButtonControl* soloButton() const { return mSolo; }
    ButtonControl* muteButton() const { return mMute; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    void updateSnapshot(Snapshot* snapshot) override;

private:
    ManagedObjectPtr mStrip;
    ButtonControl* mSolo;
    ButtonControl* mMute;
};

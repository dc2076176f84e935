#pragma once

#include "Controls/ControlContext.h"
#include "ManagedObjectPtr.h"

#include <QGraphicsWidget>

class MixerStrip;
class QGraphicsLinearLayout;
class SimpleButtonGraphicsWidget;

// The shaded band between a strip's header and its fader that holds the bus's quick effect
// controls. Stand-in until the macro controls exist: the band only, with its content layout.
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

// The solo and mute buttons of a strip, which switch the desk's listening state of the strip.
// Stand-in until the macro controls exist: two plain buttons.
class MonitorControlsGraphicsWidget : public QGraphicsWidget, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    explicit MonitorControlsGraphicsWidget(MixerStrip* strip, QGraphicsItem* parent = nullptr);

    SimpleButtonGraphicsWidget* soloButton() const { return mSolo; }
    SimpleButtonGraphicsWidget* muteButton() const { return mMute; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    ManagedObjectPtr mStrip;
    SimpleButtonGraphicsWidget* mSolo;
    SimpleButtonGraphicsWidget* mMute;
};

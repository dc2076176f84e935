#pragma once

#include "Controls/ControlContext.h"
#include "ManagedObjectPtr.h"

#include <QGraphicsWidget>

class ButtonControl;
class ItemFrameGraphicsWidget;
class Module;

// The "Async" and "Cut" switches of an instrument, each shown only where it means something:
// "Async" for a sound on a timeline, "Cut" wherever the instrument plays asynchronously.
class SoundTriggerControls : public QGraphicsWidget, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    explicit SoundTriggerControls(QGraphicsItem* parent = nullptr);

    void setModule(Module* module);
    ButtonControl* asyncButton() const { return mAsync; }
    ButtonControl* cutButton() const { return mCut; }
    bool isAsyncShown() const;
    bool isCutShown() const;

public slots:
    void updateCutoffButtonVisiblity();

private:
    ManagedObjectPtr mModule;
    ButtonControl* mAsync;
    ButtonControl* mCut;
    ItemFrameGraphicsWidget* mAsyncFrame;
    ItemFrameGraphicsWidget* mCutFrame;
};

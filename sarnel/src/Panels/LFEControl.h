#pragma once

#include "Controls/MultiplePropertyControlGraphicsWidget.h"
#include "Controls/SimpleButtonGraphicsWidget.h"
#include "Deck/DeckFaderControl.h"

class FaderBase;
class ManagedObject;
class MixerBusPanner;
class SpatialiserEffect;

// The LFE level handle: its property menu holds the property commands and "Flip To Faders".
class LFEHandle : public LFEFaderHandle
{
public:
    using LFEFaderHandle::LFEFaderHandle;
    void addContextMenuActions(QMenu* menu, PropertyAccessor* accessor) override;
};

// The LFE on/off button: full strength while on, faint while off.
class LFEToggleButton : public SimpleButtonGraphicsWidget
{
public:
    explicit LFEToggleButton(QGraphicsItem* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
};

// A small vertical fader for the LFE level with the LFE switch under it. For an input that
// carries an LFE channel the switch turns the LFE speaker of the enabled speakers on and off,
// for any other input the LFE upmix; it shows only while the output runs a surround layout.
class LFEControl : public MultiplePropertyControlGraphicsWidget
{
    Q_OBJECT
public:
    explicit LFEControl(QGraphicsItem* parent = nullptr);
    ~LFEControl() override;

    void setPanner(MixerBusPanner* panner);
    void setSpatialiser(SpatialiserEffect* spatialiser);
    void setFaderColor(const QColor& color);
    void setHandleColor(const QColor& color);
    void setTrackInsets(double left, double top, double right, double bottom);

    ManagedObject* boundObject() const { return mObject; }
    FaderBase* fader() const { return mFader; }
    LFEHandle* handle() const { return mHandle; }
    LFEToggleButton* button() const { return mButton; }
    // Whether the bound object's input carries an LFE channel layout on this output.
    bool isInputSurround() const;
    bool isOutputSurround() const;

public slots:
    void updateLFEEnabled();
    void toggleLFEEnabled(bool checked);

protected:
    void addContextMenuExtras(QMenu* menu) override;

private:
    void bind(ManagedObject* object, const char* levelProperty);
    void connectSources();
    void disconnectSources();

    FaderBase* mFader;
    LFEHandle* mHandle;
    LFEToggleButton* mButton;
    ManagedObject* mObject = nullptr;
    PropertyAccessor* mUpmixAccessor = nullptr;
    PropertyAccessor* mSpeakersAccessor = nullptr;
};

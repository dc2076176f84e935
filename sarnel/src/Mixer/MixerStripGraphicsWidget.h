#pragma once

#include "Controls/ControlContext.h"
#include "Editor/BirdsEyeGraphicsView.h"
#include "ManagedObjectPtr.h"

#include <QColor>
#include <QEvent>
#include <QGraphicsWidget>
#include <QHash>
#include <QPointer>

#include <array>
#include <memory>

class AutomatableObject;
class BirdsEyeMeterDelegate;
class CurveStrategy;
class CompactMeter;
class EditableSimpleLabelGraphicsItem;
class FadingGraphicsItem;
class MacroControlsGraphicsWidget;
class MixerBus;
class MixerEffect;
class MixerFaderGraphicsWidget;
class MixerStrip;
class MixerStripPropertyFlipLogic;
class MixerVCA;
class MonitorControlsGraphicsWidget;
class PropertyAccessor;
class QGraphicsSceneMouseEvent;
class QGraphicsLinearLayout;
class SelectionGraphicsItem;
class SimpleLabelGraphicsItem;
class Snapshot;

using CurveStrategyPointer = std::shared_ptr<CurveStrategy>;

// A strip's notices to its desk, sent synchronously to the strip's scene. Each type number is
// registered on first use.
class MixerStripSceneEvent : public QEvent
{
public:
    MixerStripSceneEvent(QEvent::Type type, QGraphicsItem* item)
        : QEvent(type)
        , mItem(item)
    {
    }
    QGraphicsItem* item() const { return mItem; }

private:
    QGraphicsItem* mItem;
};

// The strip (or none) whose object becomes the current object.
class MixerStripCurrentEvent : public MixerStripSceneEvent
{
public:
    explicit MixerStripCurrentEvent(QGraphicsItem* item)
        : MixerStripSceneEvent(eventType(), item)
    {
    }
    static QEvent::Type eventType();
};

// A plain press: where a range selection starts.
class MixerStripAnchorEvent : public MixerStripSceneEvent
{
public:
    explicit MixerStripAnchorEvent(QGraphicsItem* item)
        : MixerStripSceneEvent(eventType(), item)
    {
    }
    static QEvent::Type eventType();
};

// A Shift press: select from the anchor to this strip.
class MixerStripRangeSelectEvent : public MixerStripSceneEvent
{
public:
    explicit MixerStripRangeSelectEvent(QGraphicsItem* item)
        : MixerStripSceneEvent(eventType(), item)
    {
    }
    static QEvent::Type eventType();
};

// The overview miniature of a strip's fader value.
class BirdsEyeVolumePainter
{
public:
    virtual ~BirdsEyeVolumePainter() = default;
    virtual void paintBirdsEyeVolume(QPainter* painter) = 0;
};
Q_DECLARE_INTERFACE(BirdsEyeVolumePainter, "BirdsEyeVolumePainter")

// The overview miniature of a bus strip's levels.
class BirdsEyeMeterPainter
{
public:
    virtual ~BirdsEyeMeterPainter() = default;
    virtual void paintBirdsEyeMeter(QPainter* painter) = 0;
};
Q_DECLARE_INTERFACE(BirdsEyeMeterPainter, "BirdsEyeMeterPainter")

// The header of a strip: kind label, name edited in place, colour bar and snapshot-scope dot.
class MixerStripHeaderGraphicsWidget : public QGraphicsWidget, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    explicit MixerStripHeaderGraphicsWidget(MixerStrip* strip, QGraphicsItem* parent = nullptr);

    static QString kindText(const QObject* object);
    // The colour a strip's "color" names; invalid for any other name.
    static QColor stripColor(const QString& name);
    bool isInScope() const { return mInScope; }
    SimpleLabelGraphicsItem* kindLabel() const { return mKindLabel; }
    EditableSimpleLabelGraphicsItem* nameLabel() const { return mNameLabel; }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    void updateSnapshot(Snapshot* snapshot) override;

public slots:
    void update();
    void updateScopeIndicator();

private:
    ManagedObjectPtr mStrip;
    EditableSimpleLabelGraphicsItem* mNameLabel;
    SimpleLabelGraphicsItem* mKindLabel;
    QPointer<Snapshot> mWatchedSnapshot;
    bool mInScope = false;
};

// The size hints of complete strips, by the shape of their parts and the strip width: a strip
// whose parts are not built yet answers with those of a built strip of its shape.
struct MixerStripShapeHints
{
    QHash<QString, std::array<QSizeF, 3>> hints;
};

// The base of every strip but the master's: the strip kind, its selection outline and dimming
// overlays, the notices it sends its desk, the property its fader shows (the volume, or the
// property flipped to the faders), its width and its overview miniature.
//
// A strip made with `BuildPartsOnDemand` is at first only its outline, overlays and width; its
// parts are built by `complete()`, which every accessor of a part calls, so that a strip asked for
// is always complete. Until then it takes the size of a built strip of its shape.
class MixerStripGraphicsWidget : public QGraphicsWidget,
                                 public ControlContext,
                                 public BirdsEyePainter,
                                 public BirdsEyeVolumePainter
{
    Q_OBJECT
    Q_INTERFACES(ControlContext BirdsEyePainter BirdsEyeVolumePainter)
public:
    enum PartsBuilding
    {
        BuildPartsNow,
        BuildPartsOnDemand,
    };

    ~MixerStripGraphicsWidget() override;

    // Builds the parts once; nothing when they are built.
    void complete();
    bool isComplete() const { return mComplete; }
    // What decides the parts' sizes, besides the strip width; empty where their content does.
    virtual QString partsShape() const = 0;
    // Shared with the other strips of a desk; a strip of a shape it holds no hints for is completed.
    void setShapeHints(const std::shared_ptr<MixerStripShapeHints>& hints);
    bool hasShapeHints() const;

    MixerStrip* object() const;
    virtual MixerStripHeaderGraphicsWidget* header() const = 0;
    virtual MacroControlsGraphicsWidget* macroControls() const = 0;
    virtual MixerFaderGraphicsWidget* fader() const = 0;

    bool isCurrent() const { return mCurrent; }
    void setIsCurrent(bool current) { mCurrent = current; }
    void releaseCurrent();
    void setFaderPropertyAccessor(PropertyAccessor* accessor);
    // The object whose volume the fader moves: the event's master bus for an event input.
    AutomatableObject* volumeObject() const;
    int faderHandleKind() const;
    QColor kindColor() const;
    bool showsFlippedProperty() const;
    bool isHiddenInBirdsEye() const { return mHiddenInBirdsEye; }
    FadingGraphicsItem* fadeOverlay() const { return mFadeOverlay; }
    FadingGraphicsItem* usabilityOverlay() const { return mUsabilityOverlay; }
    SelectionGraphicsItem* selectionOutline() const { return mSelectionOutline; }
    MixerStripPropertyFlipLogic* flipLogic() const;

    void updatePropertyFlipLogic(MixerStripPropertyFlipLogic* logic) override;
    // Makes what the overview shows of a strip whose parts are not built yet. Called as the strip
    // joins its desk: binding reads the model, which may load files and must not run in a paint.
    virtual void prepareOverview();
    void paintBirdsEye(QPainter* painter) override;
    void paintBirdsEyeVolume(QPainter* painter) override;

    // A press on one of the strip's parts (header, macro controls, fader, or anything in them):
    // makes the strip current and tells the desk; true when the part must not see the press.
    bool filterPartPress(QGraphicsSceneMouseEvent* press);
    // The strip whose part holds the item, or none.
    static MixerStripGraphicsWidget* stripOfPart(QGraphicsItem* item);

    static int handleKindFor(const QObject* object);
    static QColor kindColorFor(const QObject* object);

public slots:
    virtual void updateStripWidth(int width);
    void setCurrent();
    void resizeSelectionRect();
    void updatePropertyAccessor();
    void updateFaderState();
    void connectObjectToFlippedStateUpdate(AutomatableObject* object);
    void disconnectObjectFromFlippedStateUpdate(AutomatableObject* object);
    void connectEffectToFlippedStateUpdate(MixerEffect* effect);
    void disconnectEffectFromFlippedStateUpdate(MixerEffect* effect);

protected:
    MixerStripGraphicsWidget(MixerStrip* strip, QGraphicsItem* parent);

    // Builds the parts and returns their column, not yet set as the strip's layout.
    virtual QGraphicsLinearLayout* buildParts() = 0;
    void ensureComplete() const;
    // The fader if its parts are built, without building them.
    virtual MixerFaderGraphicsWidget* builtFader() const = 0;
    QSizeF sizeHint(Qt::SizeHint which, const QSizeF& constraint = QSizeF()) const override;
    int stripWidth() const { return mStripWidth; }
    // The value curve of the fader's volume, built or not.
    CurveStrategyPointer volumeCurve() const;

    // Takes the width the editor settings give strips, now and whenever they change; a strip
    // gets its width as it is made, so that the desk lays it out once.
    void followStripWidth();
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    bool sceneEventFilter(QGraphicsItem* watched, QEvent* event) override;
    void sendSceneEvent(QEvent* event);
    void updateFlipConnections(AutomatableObject* object, bool connecting);
    // Binds the fader to what the flip logic shows on this strip.
    void showFlipLogicAccessor();
    // The column of a strip's parts down to the fader (which the caller adds once bound); the
    // parts follow the strip's context, and a press on the fader's handle makes the strip current.
    QGraphicsLinearLayout* buildColumn(MixerStripHeaderGraphicsWidget* header, MacroControlsGraphicsWidget* macros,
        MonitorControlsGraphicsWidget* monitors, MixerFaderGraphicsWidget* fader);

private:
    QString shapeKey() const;
    void recordShapeHints();
    // The volume the overview shows while the fader is not built, made once asked for.
    PropertyAccessor* overviewVolume() const;
    static CurveStrategyPointer valueCurveOf(const PropertyAccessor* accessor);

    ManagedObjectPtr mObject;
    QPointer<MixerStripPropertyFlipLogic> mFlipLogic;
    std::shared_ptr<MixerStripShapeHints> mShapeHints;
    FadingGraphicsItem* mFadeOverlay;
    FadingGraphicsItem* mUsabilityOverlay;
    SelectionGraphicsItem* mSelectionOutline;
    bool mCurrent = false;
    bool mHiddenInBirdsEye = false;
    bool mGuard = false;
    bool mKeepSameBinding = false;
    bool mComplete = false;
    int mStripWidth = 0;
    mutable QString mShapeKey;
    mutable PropertyAccessor* mOverviewVolume = nullptr;
    mutable bool mShapeKeyKnown = false;
};

// The strip of a group bus, a return bus or an event's input bus.
class MixerBusGraphicsWidget : public MixerStripGraphicsWidget, public BirdsEyeMeterPainter
{
    Q_OBJECT
    Q_INTERFACES(BirdsEyeMeterPainter)
public:
    explicit MixerBusGraphicsWidget(MixerBus* bus, QGraphicsItem* parent = nullptr, PartsBuilding building = BuildPartsNow);
    ~MixerBusGraphicsWidget() override;

    MixerStripHeaderGraphicsWidget* header() const override { ensureComplete(); return mHeader; }
    MacroControlsGraphicsWidget* macroControls() const override { ensureComplete(); return mMacroControls; }
    MixerFaderGraphicsWidget* fader() const override { ensureComplete(); return mFader; }
    MonitorControlsGraphicsWidget* monitorControls() const { ensureComplete(); return mMonitorControls; }
    CompactMeter* compactMeter() const { ensureComplete(); return mCompactMeter; }
    QString partsShape() const override;

    void prepareOverview() override;
    void paintBirdsEye(QPainter* painter) override;
    void paintBirdsEyeMeter(QPainter* painter) override;

public slots:
    void updateStripWidth(int width) override;

protected:
    QGraphicsLinearLayout* buildParts() override;
    MixerFaderGraphicsWidget* builtFader() const override { return mFader; }

private:
    BirdsEyeMeterDelegate* overviewMeter();

    MixerStripHeaderGraphicsWidget* mHeader = nullptr;
    MacroControlsGraphicsWidget* mMacroControls = nullptr;
    MonitorControlsGraphicsWidget* mMonitorControls = nullptr;
    MixerFaderGraphicsWidget* mFader = nullptr;
    CompactMeter* mCompactMeter = nullptr;
    BirdsEyeMeterDelegate* mBirdsEyeMeter = nullptr;
};

// The strip of a VCA: no meters, an empty band so that its fader stands level with the buses'.
class MixerVCAGraphicsWidget : public MixerStripGraphicsWidget
{
    Q_OBJECT
public:
    explicit MixerVCAGraphicsWidget(MixerVCA* vca, QGraphicsItem* parent = nullptr, PartsBuilding building = BuildPartsNow);

    MixerStripHeaderGraphicsWidget* header() const override { ensureComplete(); return mHeader; }
    MacroControlsGraphicsWidget* macroControls() const override { ensureComplete(); return mMacroControls; }
    MixerFaderGraphicsWidget* fader() const override { ensureComplete(); return mFader; }
    MonitorControlsGraphicsWidget* monitorControls() const { ensureComplete(); return mMonitorControls; }
    QString partsShape() const override;

protected:
    QGraphicsLinearLayout* buildParts() override;
    MixerFaderGraphicsWidget* builtFader() const override { return mFader; }

private:
    MixerStripHeaderGraphicsWidget* mHeader = nullptr;
    MacroControlsGraphicsWidget* mMacroControls = nullptr;
    MonitorControlsGraphicsWidget* mMonitorControls = nullptr;
    MixerFaderGraphicsWidget* mFader = nullptr;
};

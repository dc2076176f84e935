#pragma once

#include "Controls/MultiplePropertyControlGraphicsWidget.h"
#include "Controls/SinglePropertyControlGraphicsWidget.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QSet>

class ManagedObject;
class MixerBusPanner;
class SpatialiserEffect;
class SurroundSpeakerControl;

enum class SurroundPanHandle : int { None = 0, Pan = 1, StereoLeft = 2, StereoRight = 3 };

// The circular surround panner: a pan point whose angle is the direction and whose distance
// from the centre stands for the extent (360 degrees in the middle, 0 on the rim), the extent
// arc, one speaker symbol per output speaker, and for a stereo input panned "L / R" an axis
// point with a left and a right point on the rim. It edits a bus panner or a spatialiser's pan
// override only through accessors, so every drag is an undoable edit.
class SurroundPanControl : public MultiplePropertyControlGraphicsWidget
{
    Q_OBJECT
public:
    static constexpr double Radius = 45.0;

    explicit SurroundPanControl(QGraphicsItem* parent = nullptr);
    ~SurroundPanControl() override;

    void setPanner(MixerBusPanner* panner);
    void setSpatialiser(SpatialiserEffect* spatialiser);
    ManagedObject* boundObject() const { return mObject; }
    void setCircleFillColor(const QColor& color);
    void setCircleRingColor(const QColor& color);
    QColor circleFillColor() const { return mFillColor; }
    QColor circleRingColor() const { return mRingColor; }

    bool isStereoDiscrete() const;
    QPointF centre() const { return rect().center(); }
    // The point at the angle whose distance from the centre stands for the extent.
    QPointF pointForAngle(float angle, float extent) const;
    QPointF handlePosition(SurroundPanHandle handle) const;
    SurroundPanHandle handleAt(const QPointF& point) const;
    SurroundPanHandle nearestHandle(const QPointF& point) const;
    QList<float> snapAngles(SurroundPanHandle handle, Qt::KeyboardModifiers modifiers) const;
    QList<SurroundSpeakerControl*> speakerControls() const;

    float direction() const { return mDirection; }
    float extent() const { return mExtent; }
    float separation() const { return mSeparation; }
    float axis() const { return mAxis; }

    // The angle of a point seen from the centre, in (-180, 180].
    static float angleOfPoint(const QPointF& centre, const QPointF& point);
    // The extent at a distance from the centre, and the whole-pixel distance of an extent.
    static float extentForDistance(double distance);
    static int distanceForExtent(float extent);
    // The first angle of the list nearer than 5.5 degrees, else the angle itself.
    static float snapAngle(float angle, const QList<float>& angles);

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    void addContextMenuActions(QMenu* menu, PropertyAccessor* accessor) override;

signals:
    void hoverEnter();
    void hoverLeave();

public slots:
    void updatePanPosition();
    void updatePan();
    void setStereoDistributedMode();
    void setStereoDiscreteMode();
    void recreateSpeakerWidgets();

protected:
    void updateControlForScopeChanged(bool allScopedIn) override;
    void updateControlForAnalogousValuesChanged() override;
    void addContextMenuExtras(QMenu* menu) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void resizeEvent(QGraphicsSceneResizeEvent* event) override;

private:
    void bind(ManagedObject* object);
    void connectSources();
    void disconnectSources();
    void clearSpeakerControls();
    void applyDrag(const QPointF& point, Qt::KeyboardModifiers modifiers);
    void setStereoSeparation(float separation);
    void setMode(int mode);
    int inputFormat() const;

    ManagedObject* mObject = nullptr;
    PropertyAccessor* mModeAccessor = nullptr;
    PropertyAccessor* mDirectionAccessor = nullptr;
    PropertyAccessor* mExtentAccessor = nullptr;
    PropertyAccessor* mSeparationAccessor = nullptr;
    PropertyAccessor* mAxisAccessor = nullptr;
    PropertyAccessor* mSpeakersAccessor = nullptr;
    SurroundPanHandle mDragHandle = SurroundPanHandle::None;
    QPointF mDragOffset;
    float mDirection = 0.0f;
    float mExtent = 360.0f;
    float mSeparation = 60.0f;
    float mAxis = 0.0f;
    QColor mFillColor;
    QColor mRingColor;
    bool mDragGuard = false;
    QSet<SurroundSpeakerControl*> mSpeakers;
};

// One speaker symbol around the surround pan circle; a press switches its speaker on or off
// in the panner's enabled speakers. Unbound (a spatialiser) it only shows where the speaker is.
class SurroundSpeakerControl : public SinglePropertyControlGraphicsWidget
{
public:
    SurroundSpeakerControl(int flag, float angle, QGraphicsItem* parent = nullptr);

    int speakerFlag() const { return mFlag; }
    float angle() const { return mAngle; }
    QColor color() const { return mColor; }
    void setCentrePoint(const QPointF& centre) { mCentre = centre; }
    void setDistance(double distance) { mDistance = distance; }
    // Places the item's centre at the distance from the centre point, at its angle.
    void updatePosition();
    // Whether the bound value has this speaker on; true unbound.
    bool isSpeakerOn() const;

    QPainterPath shape() const override;
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    static QPainterPath speakerIconPath();

protected:
    void updateControlValue(const QVariant& value) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void polishEvent() override;

private:
    int mFlag;
    float mAngle;
    QColor mColor;
    QPointF mCentre;
    double mDistance = 0.0;
};

// A flags or integer value as an int (flag types do not convert by themselves).
int variantToInt(const QVariant& value);
// The enabled-speakers value with only the eight speaker bits: a file may hold others, which the
// descriptor would turn into "every speaker on" when written back.
int speakerBitsOf(const QVariant& value);
